// Tests of the main window and its headers offscreen: which header and workspace show, the notice
// bars, the theme memory, the footer, the window hand-off, every disabled state while running and
// recording, the project-name rules with the draft that belongs to its own project, the switch, the
// theme and hover-help buttons, the pill and the project menu.
#include "App/AppModel.h"
#include "App/Settings.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/Activity.h"
#include "Views/Editor/EditorView.h"
#include "Views/Home/HomeView.h"
#include "Views/Settings/SettingsDialog.h"
#include "Views/Shell/EditorHeader.h"
#include "Views/Shell/HeaderControls.h"
#include "Views/Shell/HomeHeader.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/NoticeBar.h"
#include "Views/Shell/ShellLogic.h"
#include "Views/Shell/StatusFooter.h"
#include "Views/Shell/ViewContext.h"
#include "Views/Shell/WorkspaceSwitch.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vantrel {
namespace {

using testsupport::ViewTestKit;

// A project with `steps` comment steps, created in the kit's store; its id.
std::string createTask(ViewTestKit& kit, const std::string& name, int steps) {
    std::vector<Activity> activities;
    for (int i = 0; i < steps; ++i)
        activities.emplace_back("comment", "Note " + std::to_string(i), JSONObject{});
    const std::optional<VantrelTask> task = kit.store().create(Workflow(name, std::move(activities)));
    EXPECT_TRUE(task.has_value());
    return task ? task->id : std::string();
}

std::string storedName(ViewTestKit& kit, const std::string& id) {
    for (const VantrelTask& task : kit.store().tasks()) {
        if (task.id == id) return task.workflow.name();
    }
    return {};
}

// The line edit inside the header's name field, typed into as a user would: replacing the text.
void typeName(EditorHeader& header, const QString& text) {
    auto* line = qobject_cast<QLineEdit*>(header.nameField()->editor());
    ASSERT_NE(line, nullptr);
    line->setText(text);
}

void pressReturn(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

class ShellWidgetsTest : public testing::Test {
protected:
    MainWindow& window() {
        if (!m_window)
            m_window = std::make_unique<MainWindow>(kit.model(), kit.ui(), kit.desktop(), kit.context());
        return *m_window;
    }
    void destroyWindow() { m_window.reset(); }
    void TearDown() override { destroyWindow(); }

    ViewTestKit kit;

private:
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ShellWidgetsTest, HomeHeaderAndHomeShowWhenNoProjectIsSelected) {
    AppModel& model = kit.model();
    model.select("no such project");
    model.setMode(VantrelMode::lite);
    MainWindow& shell = window();
    EXPECT_NE(qobject_cast<HomeHeader*>(shell.header()), nullptr);
    EXPECT_NE(qobject_cast<HomeView*>(shell.workspace()), nullptr);
    EXPECT_EQ(model.mode(), VantrelMode::lite) << "the mode stays as it is";
}

TEST_F(ShellWidgetsTest, EachSelectedProjectGetsAFreshEditorUnderOneHeader) {
    const std::string first = createTask(kit, "First", 1);
    const std::string second = createTask(kit, "Second", 0);
    MainWindow& shell = window();
    ASSERT_NE(qobject_cast<HomeView*>(shell.workspace()), nullptr);
    kit.model().open(first);
    auto* header = qobject_cast<EditorHeader*>(shell.header());
    ASSERT_NE(header, nullptr);
    auto* firstEditor = qobject_cast<EditorView*>(shell.workspace());
    ASSERT_NE(firstEditor, nullptr);
    EXPECT_EQ(firstEditor->taskId(), first);
    EXPECT_EQ(shell.editorTaskId(), first);
    EXPECT_EQ(header->nameField()->text(), QStringLiteral("First"));

    kit.model().select(second);
    EXPECT_EQ(shell.header(), header) << "the editor header keeps its identity";
    auto* secondEditor = qobject_cast<EditorView*>(shell.workspace());
    ASSERT_NE(secondEditor, nullptr);
    EXPECT_NE(secondEditor, firstEditor) << "another project gets a fresh editor";
    EXPECT_EQ(secondEditor->taskId(), second);
    EXPECT_EQ(shell.editorTaskId(), second);
    // The same project again (a rename, another workspace) keeps its editor.
    kit.model().setMode(VantrelMode::pro);
    kit.model().update(second, [](Workflow& workflow) { workflow.setName("Second renamed"); });
    EXPECT_EQ(shell.workspace(), secondEditor);
    EXPECT_EQ(header->nameField()->text(), QStringLiteral("Second renamed"));

    kit.model().setMode(VantrelMode::home);
    EXPECT_NE(qobject_cast<HomeHeader*>(shell.header()), nullptr);
    EXPECT_NE(qobject_cast<HomeView*>(shell.workspace()), nullptr);
}

TEST_F(ShellWidgetsTest, ThemeChangeKeepsTheEditorOfTheSameProject) {
    const std::string id = createTask(kit, "Themed", 1);
    MainWindow& shell = window();
    kit.model().open(id);
    QWidget* before = shell.workspace();
    kit.context().setTheme("mist");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* after = qobject_cast<EditorView*>(shell.workspace());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after, before) << "recoloured in place";
    EXPECT_EQ(after->taskId(), id);
    EXPECT_EQ(shell.editorTaskId(), id);
}

TEST_F(ShellWidgetsTest, InformationBarStandsAboveTheErrorBarAndEachDismissesAlone) {
    MainWindow& shell = window();
    EXPECT_TRUE(shell.infoBar()->isHidden());
    EXPECT_TRUE(shell.errorBar()->isHidden());
    kit.model().setNotice("Group imported.");
    kit.store().setLastError("Could not save \u201CA\u201D: disk full");
    ASSERT_FALSE(shell.infoBar()->isHidden());
    ASSERT_FALSE(shell.errorBar()->isHidden());
    EXPECT_EQ(shell.infoBar()->text(), QStringLiteral("Group imported."));
    EXPECT_FALSE(shell.infoBar()->isError());
    EXPECT_TRUE(shell.errorBar()->isError());
    auto* stack = qobject_cast<QVBoxLayout*>(shell.centralWidget()->layout());
    ASSERT_NE(stack, nullptr);
    EXPECT_LT(stack->indexOf(shell.infoBar()), stack->indexOf(shell.errorBar()));
    EXPECT_LT(stack->indexOf(shell.header()), stack->indexOf(shell.infoBar()));
    EXPECT_LT(stack->indexOf(shell.errorBar()), stack->indexOf(shell.workspace()));

    kit.model().setNotice("Replaced in place.");
    EXPECT_EQ(shell.infoBar()->text(), QStringLiteral("Replaced in place."));

    shell.infoBar()->closeButton()->click();
    EXPECT_FALSE(kit.model().notice().has_value());
    EXPECT_TRUE(shell.infoBar()->isHidden());
    EXPECT_FALSE(shell.errorBar()->isHidden());
    shell.errorBar()->closeButton()->click();
    EXPECT_FALSE(kit.store().lastError().has_value());
    EXPECT_TRUE(shell.errorBar()->isHidden());
}

// The colour a tint of `alpha` over `base` paints.
QColor over(const QColor& base, const QColor& tint, double alpha) {
    const auto mix = [alpha](int a, int b) {
        return static_cast<int>(std::lround(a * (1 - alpha) + b * alpha));
    };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                  mix(base.blue(), tint.blue()));
}

TEST_F(ShellWidgetsTest, NoticeBarsAreTintedByKind) {
    MainWindow& shell = window();
    shell.resize(1000, 700);
    kit.model().setNotice("Saved.");
    kit.store().setLastError("Could not save.");
    shell.show();
    QApplication::processEvents();
    const Palette& palette = kit.context().palette();
    for (NoticeBar* bar : {shell.infoBar(), shell.errorBar()}) {
        SCOPED_TRACE(bar->isError() ? "error" : "information");
        const QImage image =
            testsupport::grabScreen(*bar, bar->isError() ? "shell-error-bar" : "shell-info-bar");
        const QColor expected = bar->isError() ? over(palette.background, dangerColor(), 0.12)
                                               : over(palette.background, palette.accent, 0.1);
        const QColor shown = image.pixelColor(bar->width() / 2, 2);
        EXPECT_TRUE(testsupport::closeColors(shown, expected))
            << testsupport::argbText(shown) << " instead of " << testsupport::argbText(expected);
        EXPECT_EQ(image.pixelColor(bar->width() / 2, bar->height() - 1), palette.border) << "the bottom rule";
        EXPECT_EQ(bar->closeButton()->toolTip(), QStringLiteral("Dismiss"));
    }
    shell.close();
}

TEST_F(ShellWidgetsTest, ThemeIsRememberedAtFirstShowAndAtEveryChange) {
    Settings& settings = kit.settings();
    settings.setDarkTheme("midnight"); // an earlier session's
    MainWindow& shell = window();
    shell.show();
    EXPECT_EQ(settings.darkTheme(), "dark") << "the theme of the first show is remembered";
    kit.context().setTheme("midnight");
    EXPECT_EQ(settings.darkTheme(), "midnight");
    kit.context().setTheme("mist");
    EXPECT_EQ(settings.lightTheme(), "mist");
    EXPECT_EQ(settings.darkTheme(), "midnight");
    EXPECT_EQ(shell.palette().color(QPalette::Window), paletteNamed("mist").background);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), paletteNamed("mist").background)
        << "menus and popups follow through the application's palette";
    shell.close();
}

TEST_F(ShellWidgetsTest, WindowIsHandedOverAfterShowingWithNoFieldFocused) {
    MainWindow& shell = window();
    EXPECT_EQ(kit.ui().mainWindow(), nullptr);
    shell.show();
    EXPECT_EQ(kit.ui().mainWindow(), nullptr) << "handed over after the current turn";
    QApplication::processEvents();
    EXPECT_EQ(kit.ui().mainWindow(), &shell);
    EXPECT_EQ(qobject_cast<QLineEdit*>(shell.focusWidget()), nullptr);
    EXPECT_EQ(shell.windowTitle(), QStringLiteral("Orvo Vantrel"));
    shell.close();
    destroyWindow();
    EXPECT_EQ(kit.ui().mainWindow(), nullptr) << "held weakly: gone with the window";
}

TEST_F(ShellWidgetsTest, FooterStaysOneLineAndTwentyFourHigh) {
    MainWindow& shell = window();
    shell.resize(1000, 700);
    shell.show();
    QApplication::processEvents();
    EXPECT_EQ(shell.footer()->height(), kStatusFooterHeight);
    EXPECT_EQ(shell.footer()->fullText(), QStringLiteral("Execution: Idle"));
    const std::string longStep(400, 'x');
    kit.model().setRunState(true, std::nullopt, longStep, std::nullopt);
    EXPECT_EQ(shell.footer()->fullText().toStdString(), "Execution: Running \u00B7 " + longStep);
    EXPECT_TRUE(shell.footer()->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(shell.footer()->height(), kStatusFooterHeight);
    kit.model().setRunState(false, std::nullopt, {}, RunOutcome::failed("s", "Click", "Line one\nline two"));
    EXPECT_FALSE(shell.footer()->shownText().contains(QLatin1Char('\n')));
    shell.close();
}

TEST_F(ShellWidgetsTest, SettingsDialogFollowsShowSettings) {
    MainWindow& shell = window();
    shell.show();
    EXPECT_EQ(shell.settingsDialog(), nullptr);
    kit.model().setShowSettings(true);
    SettingsDialog* dialog = shell.settingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // Fixed, 460 wide, and no higher than the screen's work area (800 × 600 here) leaves it.
    EXPECT_EQ(dialog->width(), 460);
    EXPECT_LE(dialog->frameGeometry().height(), dialog->screen()->availableGeometry().height());
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    EXPECT_FALSE(kit.model().showSettings());
    QApplication::processEvents();
    EXPECT_EQ(shell.settingsDialog(), nullptr);
    // The model closing it closes the dialog too.
    kit.model().setShowSettings(true);
    ASSERT_NE(shell.settingsDialog(), nullptr);
    kit.model().setShowSettings(false);
    QApplication::processEvents();
    EXPECT_EQ(shell.settingsDialog(), nullptr);
    shell.close();
}

class EditorHeaderTest : public ShellWidgetsTest {
protected:
    EditorHeader& openHeader(const std::string& taskId) {
        kit.model().open(taskId);
        auto* header = qobject_cast<EditorHeader*>(window().header());
        EXPECT_NE(header, nullptr);
        return *header;
    }
};

TEST_F(EditorHeaderTest, EveryControlFollowsRunningAndRecording) {
    const std::string id = createTask(kit, "Steps", 2);
    kit.model().update(id, [](Workflow& workflow) { workflow.setName("Renamed"); });
    EditorHeader& header = openHeader(id);
    const auto expect = [&](const char* name, bool home, bool undo, bool runShown, bool run, bool stopShown) {
        SCOPED_TRACE(name);
        EXPECT_EQ(header.homeButton()->isEnabled(), home);
        EXPECT_EQ(header.recordButton()->isEnabled(), home);
        EXPECT_EQ(header.undoButton()->isEnabled(), undo);
        EXPECT_FALSE(header.redoButton()->isEnabled());
        EXPECT_EQ(header.workspaceSwitch()->isEnabled(), home);
        EXPECT_EQ(header.menu()->isEnabled(), home);
        EXPECT_EQ(!header.runButton()->isHidden(), runShown);
        EXPECT_EQ(header.runButton()->isEnabled(), run);
        EXPECT_EQ(!header.stopButton()->isHidden(), stopShown);
        EXPECT_TRUE(header.stopButton()->isEnabled());
        EXPECT_TRUE(header.nameField()->isEnabled());
    };
    expect("Idle", true, true, true, true, false);
    kit.model().setRunState(true, id, "Note 0", std::nullopt);
    expect("Running", false, false, false, false, true);
    kit.model().setRunState(false, std::nullopt, {}, RunOutcome::completed());
    kit.model().setRecording(true, 0);
    expect("Recording", false, false, true, false, false);
    kit.model().setRecording(false, 0);
    expect("IdleAgain", true, true, true, true, false);
}

TEST_F(EditorHeaderTest, RunAndStopGoThroughTheRunRoad) {
    const std::string id = createTask(kit, "Comments", 3);
    EditorHeader& header = openHeader(id);
    header.runButton()->click();
    ASSERT_TRUE(kit.model().isRunning());
    EXPECT_TRUE(header.runButton()->isHidden());
    EXPECT_FALSE(header.stopButton()->isHidden());
    EXPECT_FALSE(header.homeButton()->isEnabled());
    header.stopButton()->click();
    QDeadlineTimer deadline(10000);
    while (kit.model().isRunning() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(kit.model().isRunning());
    EXPECT_FALSE(header.runButton()->isHidden());
    EXPECT_TRUE(header.runButton()->isEnabled());
    EXPECT_TRUE(header.homeButton()->isEnabled());
    ASSERT_TRUE(kit.model().lastOutcome().has_value());
}

TEST_F(EditorHeaderTest, RunNeedsATopLevelStep) {
    const std::string id = createTask(kit, "Empty", 0);
    EditorHeader& header = openHeader(id);
    EXPECT_FALSE(header.runButton()->isEnabled());
    kit.model().update(
        id, [](Workflow& workflow) { workflow.activities.emplace_back("comment", "N", JSONObject{}); });
    EXPECT_TRUE(header.runButton()->isEnabled());
    EXPECT_EQ(header.runButton()->toolTip(), QStringLiteral("Run the task (Ctrl+R). Press Esc to stop."));
}

TEST_F(EditorHeaderTest, RenameRules) {
    const std::string id = createTask(kit, "Invoices", 1);
    EditorHeader& header = openHeader(id);
    struct Case {
        const char* name;
        const char* typed;
        const char* stored;
        std::size_t undoDepth;
    };
    const Case cases[] = {
        {"TrimmedOnStore", "  Monthly invoices\t", "Monthly invoices", 1},
        {"BlankRestores", "   ", "Monthly invoices", 1},
        {"EmptyRestores", "", "Monthly invoices", 1},
        {"UnchangedStoresNothing", " Monthly invoices ", "Monthly invoices", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeName(header, QString::fromUtf8(c.typed));
        pressReturn(*header.nameField()->editor());
        EXPECT_EQ(storedName(kit, id), c.stored);
        EXPECT_EQ(header.nameField()->text().toStdString(), c.stored);
        EXPECT_EQ(kit.model().undoDepth(id), c.undoDepth);
    }
    // An undo that restores the older name shows it.
    kit.model().undo(id);
    EXPECT_EQ(header.nameField()->text(), QStringLiteral("Invoices"));
}

TEST_F(EditorHeaderTest, DraftIsCommittedToTheProjectItWasTypedFor) {
    const std::string first = createTask(kit, "Alpha", 1);
    const std::string second = createTask(kit, "Beta", 1);
    EditorHeader& header = openHeader(first);
    typeName(header, QStringLiteral("Typed for Alpha"));
    // Another project is selected while the header stays; then the field loses focus.
    kit.model().select(second);
    ASSERT_EQ(window().header(), &header);
    EXPECT_EQ(header.taskId(), second);
    header.commitName();
    EXPECT_EQ(storedName(kit, first), "Typed for Alpha");
    EXPECT_EQ(storedName(kit, second), "Beta") << "typing for one project never renames another";
    EXPECT_EQ(header.nameField()->text(), QStringLiteral("Beta"));
    EXPECT_EQ(kit.model().undoDepth(first), 1u) << "the rename is the first project's undo step";
    EXPECT_EQ(kit.model().undoDepth(second), 0u);
}

TEST_F(EditorHeaderTest, SameNamedProjectsStillKeepTheirOwnDrafts) {
    // With equal names the field's text would otherwise simply stay, draft and all.
    const std::string first = createTask(kit, "Report", 1);
    const std::string second = createTask(kit, "Report", 1);
    EditorHeader& header = openHeader(first);
    typeName(header, QStringLiteral("Weekly report"));
    kit.model().select(second);
    header.commitName();
    EXPECT_EQ(storedName(kit, first), "Weekly report");
    EXPECT_EQ(storedName(kit, second), "Report");
}

TEST_F(EditorHeaderTest, WorkspaceSwitchMovesTheKnobAndChangesTheMode) {
    const std::string id = createTask(kit, "Switch", 1);
    EditorHeader& header = openHeader(id);
    auto* workspaceSwitch = qobject_cast<WorkspaceSwitch*>(header.workspaceSwitch());
    ASSERT_NE(workspaceSwitch, nullptr);
    WorkspaceToggle* toggle = workspaceSwitch->toggle();
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Switch to Advanced"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Switch between Lite and Advanced"));
    EXPECT_EQ(toggle->progress(), 0);
    toggle->click();
    EXPECT_EQ(kit.model().mode(), VantrelMode::pro);
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Switch to Lite"));
    EXPECT_EQ(toggle->animation().duration(), 150);
    EXPECT_EQ(toggle->animation().easingCurve().type(), QEasingCurve::OutQuad);
    EXPECT_EQ(toggle->animation().endValue().toDouble(), 1.0);
    toggle->animation().setCurrentTime(150);
    EXPECT_EQ(toggle->progress(), 1.0);
    toggle->click();
    EXPECT_EQ(kit.model().mode(), VantrelMode::lite);
    kit.model().setRecording(true, 0);
    EXPECT_FALSE(workspaceSwitch->isEnabled());
}

TEST_F(EditorHeaderTest, ProjectMenuItemsAndSettings) {
    const std::string id = createTask(kit, "Menu", 1);
    EditorHeader& header = openHeader(id);
    EXPECT_EQ(header.menu()->toolTip(), QStringLiteral("Project commands and Settings"));
    QStringList titles;
    for (QAction* action : header.menu()->commands()->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"New project", "Record new task", "Record in existing project",
                                   "Duplicate project", "-", "Open workflow\u2026", "Import group\u2026",
                                   "Save workflow\u2026", "-", "Settings\u2026"}));
    header.menu()->commands()->actions().last()->trigger();
    EXPECT_TRUE(kit.model().showSettings());
    kit.model().setShowSettings(false);
    const std::size_t before = kit.store().tasks().size();
    header.menu()->commands()->actions()[3]->trigger();
    EXPECT_EQ(kit.store().tasks().size(), before + 1) << "Duplicate project";
}

TEST_F(ShellWidgetsTest, ThemeButtonSwitchesToTheRememberedOtherTheme) {
    window().show();
    auto* header = qobject_cast<HomeHeader*>(window().header());
    ASSERT_NE(header, nullptr);
    ThemeButton* button = header->findChild<ThemeButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->icon(), iconForSymbolOrPuzzle("sun.max"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Switch to light theme"));
    button->click();
    EXPECT_EQ(kit.settings().theme(), "light") << "first time: the default light theme";
    EXPECT_EQ(button->icon(), iconForSymbolOrPuzzle("moon"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Switch to dark theme"));
    kit.context().setTheme("midnight");
    kit.context().setTheme("mist");
    button->click();
    EXPECT_EQ(kit.settings().theme(), "midnight");
    button->click();
    EXPECT_EQ(kit.settings().theme(), "mist");
    window().close();
}

TEST_F(ShellWidgetsTest, HoverHelpButtonSwitchesHoverHelpButNotPlatformTooltips) {
    auto* header = qobject_cast<HomeHeader*>(window().header());
    ASSERT_NE(header, nullptr);
    HoverHelpButton* button = header->findChild<HoverHelpButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Hover help"));
    EXPECT_EQ(button->fillColor(), kit.context().palette().surface);
    button->click();
    EXPECT_TRUE(kit.settings().hoverHelp());
    EXPECT_TRUE(kit.context().hoverHelp().isOn());
    EXPECT_EQ(button->fillColor(), kit.context().palette().accent);
    EXPECT_EQ(header->settingsButton()->toolTip(), QStringLiteral("Settings"));
    button->click();
    EXPECT_FALSE(kit.settings().hoverHelp());
    EXPECT_EQ(header->settingsButton()->toolTip(), QStringLiteral("Settings"));
}

TEST_F(ShellWidgetsTest, ReadinessPillOpensSettingsOnlyWhilePermissionsAreMissing) {
    auto* header = qobject_cast<HomeHeader*>(window().header());
    ASSERT_NE(header, nullptr);
    ReadinessPill* pill = header->pill();
    EXPECT_EQ(pill->text(), QStringLiteral("Permissions needed"));
    EXPECT_EQ(pill->dotColor(), attentionColor());
    EXPECT_EQ(pill->toolTip(), QStringLiteral("Allow Accessibility and Input Monitoring in Settings."));
    pill->click();
    EXPECT_TRUE(kit.model().showSettings());
    kit.model().setShowSettings(false);
    QApplication::processEvents();

    kit.desktop().accessibility = true;
    kit.desktop().inputMonitoring = true;
    kit.model().refreshPermissions();
    EXPECT_EQ(pill->text(), QStringLiteral("Vantrel is ready"));
    EXPECT_EQ(pill->dotColor(), readyColor());
    EXPECT_EQ(pill->toolTip(), QStringLiteral("Recording and running are allowed."));
    pill->click();
    EXPECT_FALSE(kit.model().showSettings());
}

} // namespace
} // namespace vantrel
