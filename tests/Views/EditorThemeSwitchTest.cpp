// Tests of a theme switch while a project is open in the editor: the shell keeps the same editor with
// its view state (expanded card, scroll position, typed text, the logs' selection) and every pane is
// painted in the new palette.
#include "App/AppModel.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/Activity.h"
#include "Views/Editor/EditorLayoutLogic.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/InspectorPane.h"
#include "Views/Editor/LogsPane.h"
#include "Views/Editor/StepCard.h"
#include "Views/Editor/StepEditor.h"
#include "Views/Editor/StepListView.h"
#include "Views/Editor/WorkflowPane.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QPointer>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::argbText;
using testsupport::closeColors;
using testsupport::ViewTestKit;

// How many pixels of the area are within `tolerance` of the colour in every channel.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += closeColors(QColor::fromRgb(image.pixel(x, y)), color, tolerance);
    }
    return count;
}

class EditorThemeSwitchTest : public testing::Test {
protected:
    void SetUp() override {
        std::vector<Activity> steps;
        for (int i = 0; i < 30; ++i)
            steps.emplace_back("log", "Log " + std::to_string(i),
                               JSONObject{{"message", JSONValue("line " + std::to_string(i))}});
        const std::optional<VantrelTask> task = kit.store().create(Workflow("Long", std::move(steps)));
        ASSERT_TRUE(task.has_value());
        taskId = task->id;
        for (const Activity& step : task->workflow.activities)
            stepIds.push_back(step.id());
        window = std::make_unique<MainWindow>(kit.model(), kit.ui(), kit.desktop(), kit.context());
        window->resize(1400, 900);
        window->show();
        kit.model().open(taskId);
        kit.model().setMode(VantrelMode::pro);
        kit.model().selectStep(stepIds[1], taskId, Qt::NoModifier);
        for (int i = 0; i < 12; ++i)
            kit.model().appendLog(
                {"line-" + std::to_string(i),
                 std::chrono::system_clock::time_point(std::chrono::seconds(1772629509 + i)),
                 "Message " + std::to_string(i), i % 3 == 0 ? LogLevel::error : LogLevel::info});
        QApplication::processEvents();
        editor = qobject_cast<EditorView*>(window->workspace());
        ASSERT_NE(editor, nullptr);
        editor->logsPane()->synchronize();
    }

    void TearDown() override { window.reset(); }

    [[nodiscard]] StepListView* stepList() const { return editor->workflowPane()->stepList(); }

    void switchTheme(std::string_view key) {
        kit.context().setTheme(key);
        QApplication::processEvents();
        // Whatever a theme switch discarded is gone now, so a kept pointer shows what was kept.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ViewTestKit kit;
    std::string taskId;
    std::vector<std::string> stepIds;
    std::unique_ptr<MainWindow> window;
    QPointer<EditorView> editor;
};

TEST_F(EditorThemeSwitchTest, TheSameEditorKeepsItsViewState) {
    StepCard* card = stepList()->cardOf(stepIds[2]);
    ASSERT_NE(card, nullptr);
    card->toggleExpanded();
    QApplication::processEvents();
    ASSERT_NE(card->editor(), nullptr);
    QPointer<QLineEdit> line =
        card->editor()->findChild<VantrelTextField*>("message")->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    line->setFocus(Qt::OtherFocusReason);
    line->setCursorPosition(4);
    line->insert(QStringLiteral("XY"));
    QPointer<StepEditor> inspectorEditor = editor->inspectorPane()->editor();
    ASSERT_TRUE(inspectorEditor);

    QScrollBar* scroll = editor->workflowPane()->scrollArea()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 200) << "the steps overflow the pane";
    scroll->setValue(200);
    QPlainTextEdit* log = editor->logsPane()->view();
    QTextCursor selection(log->document());
    selection.setPosition(3);
    selection.setPosition(40, QTextCursor::KeepAnchor);
    log->setTextCursor(selection);

    for (const char* theme : {"mist", "midnight"}) {
        SCOPED_TRACE(theme);
        switchTheme(theme);
        ASSERT_EQ(window->workspace(), editor.data()) << "the editor was not made again";
        ASSERT_TRUE(editor);
        EXPECT_EQ(stepList()->cardOf(stepIds[2]), card);
        EXPECT_TRUE(card->look().expanded);
        ASSERT_TRUE(line) << "the expanded card's field was rebuilt";
        EXPECT_EQ(line->text(), QStringLiteral("lineXY 2"));
        EXPECT_EQ(line->cursorPosition(), 6);
        EXPECT_EQ(editor->inspectorPane()->editor(), inspectorEditor.data());
        EXPECT_EQ(scroll->value(), 200);
        EXPECT_EQ(log->textCursor().anchor(), 3);
        EXPECT_EQ(log->textCursor().position(), 40);
    }
}

TEST_F(EditorThemeSwitchTest, EveryPaneIsPaintedInTheNewPalette) {
    StepCard* expanded = stepList()->cardOf(stepIds[0]);
    ASSERT_NE(expanded, nullptr);
    expanded->toggleExpanded();
    QApplication::processEvents();

    // A place in one pane, in that pane's coordinates, and the palette colour it shows there. A fill is
    // one pixel; a text is some pixels of its area that its glyphs cover whole (the blends at a glyph's
    // edges could pass for another theme's colour).
    struct Sample {
        std::string name;
        std::function<QWidget*()> widget;
        std::function<QRect(const QWidget&)> area;
        QColor Palette::*role;
        bool text = false;
    };
    const auto point = [](int x, int y) { return [x, y](const QWidget&) { return QRect(x, y, 1, 1); }; };
    const std::vector<Sample> samples = {
        {"editor header", [&] { return window->header(); }, point(20, 6), &Palette::surface},
        {"editor header rule", [&] { return window->header(); },
         [](const QWidget& w) { return QRect(20, w.height() - 1, 1, 1); }, &Palette::border},
        {"activity palette", [&] { return editor->activityPalette(); }, point(4, 4), &Palette::background},
        {"workflow pane", [&] { return static_cast<QWidget*>(editor->workflowPane()); }, point(4, 4),
         &Palette::background},
        {"pane rule", [&] { return editor->panesRow(); },
         [](const QWidget& w) {
             return QRect(layoutEditorPanes(w.size(), true).rightRule.center(), QSize(1, 1));
         },
         &Palette::border},
        {"step card", [&] { return static_cast<QWidget*>(stepList()->cardOf(stepIds[1])); },
         [](const QWidget& w) { return QRect(w.width() / 2, 3, 1, 1); }, &Palette::surface},
        {"step card outline", [&] { return static_cast<QWidget*>(stepList()->cardOf(stepIds[3])); },
         [](const QWidget& w) { return QRect(w.width() / 2, 0, 1, 1); }, &Palette::border},
        {"selected step card outline", [&] { return static_cast<QWidget*>(stepList()->cardOf(stepIds[1])); },
         [](const QWidget& w) { return QRect(w.width() / 2, 0, 1, 1); }, &Palette::accent},
        {"expanded card's field", [&] { return expanded->editor()->findChild<VantrelTextField*>("message"); },
         [](const QWidget& w) { return QRect(4, w.height() / 2, 1, 1); }, &Palette::background},
        {"inspector", [&] { return editor->inspectorPane()->viewport(); }, point(4, 4), &Palette::background},
        {"inspector title", [&] { return static_cast<QWidget*>(editor->inspectorPane()->titleLabel()); },
         [](const QWidget& w) { return w.rect(); }, &Palette::text, true},
        {"logs", [&] { return editor->logsPane()->view()->viewport(); }, point(200, 180),
         &Palette::background},
        {"log time column", [&] { return static_cast<QWidget*>(editor->logsPane()->view()); },
         [](const QWidget& w) {
             const auto& view = static_cast<const QPlainTextEdit&>(w);
             return QRect(QPoint(view.contentsRect().left(), view.viewport()->y()),
                          QPoint(view.viewport()->x() - 1, view.viewport()->geometry().bottom()));
         },
         &Palette::muted, true},
    };

    for (const char* theme : {"mist", "ember", "light"}) {
        SCOPED_TRACE(theme);
        switchTheme(theme);
        const Palette& palette = kit.context().palette();
        const QImage image = testsupport::grabScreen(*window, std::string("editor-theme-") + theme);
        for (const Sample& sample : samples) {
            SCOPED_TRACE(sample.name);
            QWidget* widget = sample.widget();
            ASSERT_NE(widget, nullptr);
            const QRect local = sample.area(*widget);
            const QRect area(widget->mapTo(window.get(), local.topLeft()), local.size());
            const QColor expected = palette.*sample.role;
            if (sample.text) {
                EXPECT_GT(pixelsNear(image, area, expected, 4), 0) << "no text in " << argbText(expected);
            } else {
                const QColor shown = QColor::fromRgb(image.pixel(area.topLeft()));
                EXPECT_TRUE(closeColors(shown, expected)) << argbText(shown) << " for " << argbText(expected);
            }
        }
    }
}

// The whole editor, not only the sampled places: whatever a pane missed shows as a difference from an
// editor of the same project made in the theme.
TEST_F(EditorThemeSwitchTest, ASwitchedEditorLooksLikeOneMadeInTheTheme) {
    for (const char* theme : {"sage", "graphite"}) {
        SCOPED_TRACE(theme);
        switchTheme(theme);
        const QImage switched = testsupport::grabScreen(*editor, std::string("editor-switched-") + theme);
        MainWindow fresh(kit.model(), kit.ui(), kit.desktop(), kit.context());
        fresh.resize(window->size());
        fresh.show();
        QApplication::processEvents();
        auto* freshEditor = qobject_cast<EditorView*>(fresh.workspace());
        ASSERT_NE(freshEditor, nullptr);
        freshEditor->logsPane()->synchronize();
        const QImage made = testsupport::grabScreen(*freshEditor, std::string("editor-made-") + theme);
        ASSERT_EQ(switched.size(), made.size());
        int differing = 0;
        QPoint first;
        for (int y = 0; y < made.height(); ++y) {
            for (int x = 0; x < made.width(); ++x) {
                if (closeColors(switched.pixelColor(x, y), made.pixelColor(x, y))) continue;
                if (differing++ == 0) first = QPoint(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": "
                                << argbText(switched.pixelColor(first)) << " instead of "
                                << argbText(made.pixelColor(first));
    }
}

} // namespace
} // namespace vantrel
