// tests/PlatformX11/ControlFrame.h: a test application's control found on the desktop as a recorded step
// names it, and the keyboard focus waited for, so that clicks and typing go where the test means.
#pragma once

#include "Platform/AXInspector.h"
#include "Platform/Desktop.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/Geometry.h"

#include "FixtureApplication.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::testsupport {

/// The frame of the control with the role and title in the window of the process, looked up once as a
/// recorded step names it (the process's application, the window's title); none when it is not there.
inline std::optional<Rect> controlFrame(const Desktop& desktop, std::int32_t pid, std::string window,
                                        std::string role, std::string title) {
    ElementSnapshot snapshot;
    for (const RunningApplication& running : desktop.workspace.runningApplications()) {
        if (running.pid != pid) continue;
        snapshot.bundleId = running.bundleId;
        snapshot.appName = running.name;
    }
    if (!snapshot.bundleId && !snapshot.appName) return std::nullopt;
    snapshot.windowTitle = std::move(window);
    snapshot.role = std::move(role);
    snapshot.title = std::move(title);
    const auto found = AXInspector(desktop).find(snapshot);
    if (!found) return std::nullopt;
    return found->frame;
}

/// Waits until the focused element has the title; whether it came to have it.
inline bool focusReaches(const Desktop& desktop, const std::string& title) {
    return eventually([&] {
        const auto focused = AXInspector(desktop).focusedElement();
        return focused && focused->title == title;
    });
}

} // namespace vantrel::testsupport
