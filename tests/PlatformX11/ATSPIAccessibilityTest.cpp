// tests/PlatformX11/ATSPIAccessibilityTest.cpp: the program's own windows are never asked: the hit test
// over one of them and the focus while it has it answer without a request (the GUI thread that would
// have to answer is the one asking).
#include "Platform/AXInspector.h"
#include "Platform/Workspace.h"

#include "FixtureApplication.h"
#include "X11TestDesktop.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLineEdit>
#include <QWidget>

namespace vantrel {
namespace {

using testsupport::eventually;

TEST(ATSPIAccessibilityTest, OwnWindowsGiveTheProcessOnly) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    testsupport::X11TestDesktop desktop;
    QWidget window;
    window.setWindowTitle("Own Window");
    window.setGeometry(1500, 700, 240, 120);
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 30);
    window.show();
    window.activateWindow();
    field->setFocus();
    const Point inside{1600, 760};
    ASSERT_TRUE(eventually([&] { return desktop.desktop().workspace.processAt(inside) == getpid(); }));

    const AXInspector inspector(desktop.desktop());
    const auto hit = inspector.snapshot(inside);
    ASSERT_TRUE(hit);
    ElementSnapshot pidOnly;
    pidOnly.pid = getpid();
    EXPECT_EQ(*hit, pidOnly);
    EXPECT_EQ(desktop.desktop().accessibility.elementAt(inside), std::nullopt);
    ASSERT_TRUE(eventually([&] { return desktop.desktop().workspace.focusedProcess() == getpid(); }));
    EXPECT_EQ(inspector.focusedElement(), std::nullopt);
}

} // namespace
} // namespace vantrel
