// tests/PlatformX11/SurfacesFixture.h: a fixture application on the real X11 desktop, active, with
// the frames of its controls as the accessibility tree gives them, for the tests of the floating
// surfaces.
#pragma once

#include "Platform/AXInspector.h"
#include "Platform/Workspace.h"

#include "FixtureApplication.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <QtCore/QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace vantrel::testsupport {

/// Starts a fixture (the Qt one unless `toolkit` says otherwise), waits until its button is in the
/// accessibility tree and activates its window.
class SurfacesFixture : public testing::Test {
protected:
    [[nodiscard]] virtual Toolkit toolkit() const { return Toolkit::qt; }
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        fixture = std::make_unique<FixtureApplication>(toolkit());
        ASSERT_TRUE(fixture->started());
        desktop = std::make_unique<X11TestDesktop>();
        ASSERT_TRUE(eventually([&] { return frameOf("AXButton", "Press Me").has_value(); }))
            << "the fixture's button never showed in the accessibility tree";
        button = *frameOf("AXButton", "Press Me");
        ASSERT_TRUE(activateWindow(QString::fromStdString(fixture->title())));
    }
    void TearDown() override {
        if (fixture) fixture->stop();
    }

    AXInspector inspector() { return AXInspector(desktop->desktop()); }
    /// The screen frame of the fixture's control with the role and title.
    std::optional<QRect> frameOf(const std::string& role, const std::string& title) {
        ElementSnapshot target;
        for (const RunningApplication& running : desktop->desktop().workspace.runningApplications()) {
            if (running.pid != fixture->pid()) continue;
            target.bundleId = running.bundleId;
            target.appName = running.name;
        }
        target.windowTitle = fixture->title();
        target.role = role;
        target.title = title;
        const auto found = inspector().find(target);
        if (!found) return std::nullopt;
        return QRect(static_cast<int>(found->frame.x), static_cast<int>(found->frame.y),
                     static_cast<int>(found->frame.width), static_cast<int>(found->frame.height));
    }
    /// Whether the fixture printed the line since it started.
    bool printed(const std::string& line) { return timesPrinted(line) > 0; }
    /// How often the fixture printed the line since it started.
    std::ptrdiff_t timesPrinted(const std::string& line) {
        const auto lines = fixture->lines();
        return std::count(lines.begin(), lines.end(), line);
    }

    std::unique_ptr<FixtureApplication> fixture;
    std::unique_ptr<X11TestDesktop> desktop;
    QRect button;
};

} // namespace vantrel::testsupport
