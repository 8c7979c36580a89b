// The "Add step here" picker opened by the real pointer (xdotool through XTest) from a card near the top
// of the test session's screen: it opens below its button, wholly inside the screen's available area,
// where the X server shows it too, so its first entries are never cut off.
#include "Views/Editor/ActivityPicker.h"
#include "Views/StepListViewFixture.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QScreen>
#include <QtTest/QTest>

namespace vantrel::viewtest {
namespace {

using PopoverOnScreenTest = StepListViewFixture;

QString xdotoolAnswer(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    EXPECT_TRUE(process.waitForFinished(10000)) << "xdotool did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window's rectangle as the X server has it.
QRect serverGeometry(const QWidget& window) {
    static const QRegularExpression pattern(
        QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match =
        pattern.match(xdotoolAnswer({"getwindowgeometry", QString::number(window.winId())}));
    if (!match.hasMatch()) return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
            match.captured(4).toInt()};
}

TEST_F(PopoverOnScreenTest, AddStepHerePickerNearTheTopOpensBelowItsButtonOnScreen) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the X display of the test session";
    open(R"({"name":"Flow","activities":[{"id":"IF","type":"if","name":"Check"}]})");
    QWidget& window = *list;
    window.resize(640, 480);
    window.move(300, 0); // as high as the window manager lets it go
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(0);

    StepCard& container = card("IF");
    QWidget* button = container.addButton("thenBranch");
    ASSERT_NE(button, nullptr);
    const QRect available = window.screen()->availableGeometry();
    const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    ASSERT_LT(buttonRect.top() - available.top(), 420)
        << "the button must sit too high for the picker above it";

    const QPoint centre = buttonRect.center();
    xdotoolAnswer(
        {"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return container.picker() != nullptr; }, 10000)) << "no picker opened";
    QWidget* popup = container.picker()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));

    const QRect shown = popup->frameGeometry();
    EXPECT_EQ(shown.size(), QSize(320, 420));
    EXPECT_TRUE(available.contains(shown)) << "picker at " << shown.x() << "," << shown.y();
    EXPECT_GE(shown.top(), buttonRect.bottom()) << "no room above, so it opens below its button";
    EXPECT_EQ(serverGeometry(*popup), shown) << "the X server shows it where Qt put it";
    popup->close();
}

} // namespace
} // namespace vantrel::viewtest
