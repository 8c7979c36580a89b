// Smoke tests of the main window on the real X11 platform plugin, inside the desktop test session: its
// size, the seeded examples on Home, the sun/moon theme switch read back from the screen (screenshots
// kept under build/test-screens/), the settings dialog opened and cancelled, a project opened in
// both workspaces, and the window put away and brought back (as around a run) where the user left it.
#include "App/AppModel.h"
#include "App/Settings.h"
#include "Entry/QtUiServices.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/TestPaths.h"
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Support/ProcessSetup.h"
#include "Views/Editor/EditorView.h"
#include "Views/Home/HomeView.h"
#include "Views/Settings/SettingsDialog.h"
#include "Views/Shell/EditorHeader.h"
#include "Views/Shell/HeaderControls.h"
#include "Views/Shell/HomeHeader.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellLogic.h"
#include "Views/Shell/StatusFooter.h"
#include "Views/Shell/ViewContext.h"
#include "Views/Shell/WorkspaceSwitch.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {
namespace {

using testsupport::argbText;
using testsupport::closeColors;
using testsupport::ViewTestKit;

// Processes events until the condition holds or five seconds have passed; whether it held.
bool waitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the X server shows of the window now.
QImage screenOf(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

void keepScreenshot(const QImage& image, const std::string& name) {
    const std::filesystem::path folder = testsupport::kTestScreens;
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((folder / (name + ".png")).string()), "PNG");
}

// Points of the window where only the header's and footer's own colours show: the header's middle
// near its top, its bottom rule, the footer's top rule and its far end.
struct ChromePoints {
    QPoint header;
    QPoint headerRule;
    QPoint footerRule;
    QPoint footer;
};

ChromePoints chromePoints(MainWindow& window) {
    QWidget* header = window.header();
    QWidget* footer = window.footer();
    return {header->mapTo(&window, QPoint(header->width() / 2, 3)),
            header->mapTo(&window, QPoint(header->width() / 2, header->height() - 1)),
            footer->mapTo(&window, QPoint(footer->width() / 2, 0)),
            footer->mapTo(&window, QPoint(footer->width() - 3, footer->height() / 2))};
}

// Waits until the screen shows the palette's chrome colours at the computed points and keeps the
// screenshot; fails naming the first point that differs.
void expectChrome(MainWindow& window, const Palette& palette, const std::string& screenshot) {
    const ChromePoints points = chromePoints(window);
    const struct {
        const char* name;
        QPoint point;
        QColor color;
    } checks[] = {{"header", points.header, palette.surface},
                  {"header rule", points.headerRule, palette.border},
                  {"footer rule", points.footerRule, palette.border},
                  {"footer", points.footer, palette.surface}};
    QImage image;
    const bool shown = waitUntil([&] {
        image = screenOf(window);
        for (const auto& check : checks) {
            if (!closeColors(image.pixelColor(check.point), check.color)) return false;
        }
        return true;
    });
    keepScreenshot(image, screenshot);
    if (shown) return;
    for (const auto& check : checks) {
        EXPECT_TRUE(closeColors(image.pixelColor(check.point), check.color))
            << check.name << " at " << check.point.x() << "," << check.point.y() << ": "
            << argbText(image.pixelColor(check.point)) << " instead of " << argbText(check.color);
    }
}

// Runs xdotool with the arguments and gives its output; the test fails when it does not succeed.
QString xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    EXPECT_TRUE(process.waitForFinished(10000)) << "xdotool did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Where the X server has the window now, as a person checking it with a tool would read it.
std::optional<QPoint> serverPosition(const QWidget& window) {
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
    const QRegularExpressionMatch match =
        position.match(xdotool({"getwindowgeometry", QString::number(window.winId())}));
    if (!match.hasMatch()) return std::nullopt;
    return QPoint(match.captured(1).toInt(), match.captured(2).toInt());
}

class MainWindowX11Test : public testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<MainWindow>(kit.model(), kit.ui(), kit.desktop(), kit.context());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override { m_window.reset(); }
    MainWindow& window() { return *m_window; }

    ViewTestKit kit;

private:
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowX11Test, OpensAtItsDefaultSizeWithTheSeededExamplesOnHome) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_EQ(window().size(), defaultWindowSize(window().screen()->availableSize()));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Orvo Vantrel"));
    auto* home = qobject_cast<HomeView*>(window().workspace());
    ASSERT_NE(home, nullptr);
    ASSERT_FALSE(kit.store().tasks().empty());
    EXPECT_EQ(home->shownProjects().size(), kit.store().tasks().size());
    EXPECT_TRUE(waitUntil([&] { return kit.ui().mainWindow() == &window(); }));
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
}

TEST_F(MainWindowX11Test, SunAndMoonSwitchTheWholeWindowsTheme) {
    expectChrome(window(), darkPalette(), "shell-home-dark");
    auto* header = qobject_cast<HomeHeader*>(window().header());
    ASSERT_NE(header, nullptr);
    ThemeButton* theme = header->findChild<ThemeButton*>();
    ASSERT_NE(theme, nullptr);
    QTest::mouseClick(theme, Qt::LeftButton);
    EXPECT_EQ(kit.settings().theme(), "light");
    expectChrome(window(), lightPalette(), "shell-home-light");
    QTest::mouseClick(theme, Qt::LeftButton);
    EXPECT_EQ(kit.settings().theme(), "dark");
    expectChrome(window(), darkPalette(), "shell-home-dark-again");
}

TEST_F(MainWindowX11Test, SettingsDialogOpensAndCancels) {
    auto* header = qobject_cast<HomeHeader*>(window().header());
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header->settingsButton(), Qt::LeftButton);
    SettingsDialog* dialog = window().settingsDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // As high as its form and buttons where the work area has room, Save and Cancel in view.
    EXPECT_EQ(dialog->width(), 460);
    EXPECT_LE(dialog->height(), dialog->screen()->availableGeometry().height());
    for (QWidget* button :
         {static_cast<QWidget*>(dialog->saveButton()), static_cast<QWidget*>(dialog->cancelButton())})
        EXPECT_EQ(button->visibleRegion(), QRegion(button->rect()));
    keepScreenshot(screenOf(*dialog), "shell-settings");
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return window().settingsDialog() == nullptr; }));
    EXPECT_FALSE(kit.model().showSettings());
    EXPECT_EQ(kit.settings().theme(), "dark");
}

TEST_F(MainWindowX11Test, OpensAProjectInBothWorkspaces) {
    const std::string id = kit.store().tasks().front().id;
    kit.model().open(id);
    auto* header = qobject_cast<EditorHeader*>(window().header());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(window().editorTaskId(), id);
    auto* editor = qobject_cast<EditorView*>(window().workspace());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->taskId(), id);
    EXPECT_EQ(kit.model().mode(), VantrelMode::lite);
    expectChrome(window(), darkPalette(), "shell-editor-lite");
    auto* workspaceSwitch = qobject_cast<WorkspaceSwitch*>(header->workspaceSwitch());
    ASSERT_NE(workspaceSwitch, nullptr);
    QTest::mouseClick(workspaceSwitch->toggle(), Qt::LeftButton);
    EXPECT_EQ(kit.model().mode(), VantrelMode::pro);
    EXPECT_EQ(window().header(), header);
    EXPECT_EQ(window().workspace(), editor) << "the same project keeps its editor";
    EXPECT_TRUE(waitUntil([&] { return workspaceSwitch->toggle()->progress() == 1.0; }));
    expectChrome(window(), darkPalette(), "shell-editor-advanced");
    ThemeButton* theme = header->findChild<ThemeButton*>();
    ASSERT_NE(theme, nullptr);
    QTest::mouseClick(theme, Qt::LeftButton);
    EXPECT_EQ(window().workspace(), editor) << "the theme switch keeps the editor";
    expectChrome(window(), lightPalette(), "shell-editor-advanced-light");
    QTest::mouseClick(header->homeButton(), Qt::LeftButton);
    EXPECT_EQ(kit.model().mode(), VantrelMode::home);
    EXPECT_NE(qobject_cast<HomeView*>(window().workspace()), nullptr);
}

// Moves the window the way a person does, through the window manager, which moves its frame: the
// window manager's move request as a pager or the user sends it (source 2), for the window's own
// reference point.
void moveLikeAPerson(const QWidget& window, QPoint to) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    static constexpr char kMoveResize[] = "_NET_MOVERESIZE_WINDOW";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kMoveResize - 1, kMoveResize),
                              nullptr),
        &std::free);
    ASSERT_TRUE(atom);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(window.winId());
    request.type = atom->atom;
    request.data.data32[0] = (1u << 8) | (1u << 9) | (2u << 12); // x and y given, by the user
    request.data.data32[1] = static_cast<std::uint32_t>(to.x());
    request.data.data32[2] = static_cast<std::uint32_t>(to.y());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}

// Where the window stands once the window manager leaves it there.
std::optional<QPoint> settledPosition(const QWidget& window) {
    std::optional<QPoint> placed;
    const bool settled = waitUntil([&] {
        const std::optional<QPoint> before = placed;
        QApplication::processEvents(QEventLoop::AllEvents, 100);
        placed = serverPosition(window);
        return placed && placed == before;
    });
    return settled ? placed : std::nullopt;
}

// Each time the application puts its window away for a run or a recording and brings it back, it comes
// back where the user left it, at its size, instead of where the window manager would place a new
// window.
TEST_F(MainWindowX11Test, ComesBackWhereTheUserLeftItAfterBeingPutAway) {
    QtUiServices ui;
    ui.setMainWindow(&window());
    const QSize size = window().size();
    std::optional<QPoint> before = settledPosition(window());
    ASSERT_TRUE(before) << "the window never settled";
    const QRect available = window().screen()->availableGeometry();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Somewhere the window manager would not place it by itself, a little further each round.
        const QPoint wanted(available.left() + 37 + 53 * round, available.top() + 29 + 41 * round);
        moveLikeAPerson(window(), wanted);
        std::optional<QPoint> placed;
        ASSERT_TRUE(waitUntil([&] {
            placed = settledPosition(window());
            return placed && placed != before;
        })) << "the window manager did not move the window";
        ui.hideMainWindow();
        ASSERT_TRUE(waitUntil([&] { return !window().isVisible(); }));
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        ui.showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        std::optional<QPoint> now;
        // The window manager may move a window once more after mapping it; the place it settles at counts.
        EXPECT_TRUE(waitUntil([&] {
            now = serverPosition(window());
            return now == placed;
        })) << "at "
            << (now ? now->x() : -1) << "," << (now ? now->y() : -1) << " instead of " << placed->x() << ","
            << placed->y();
        EXPECT_EQ(window().size(), size);
        before = placed;
    }
}

} // namespace
} // namespace vantrel

int main(int argc, char** argv) {
    vantrel::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display.
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
