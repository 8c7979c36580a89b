// tests/Platform/DesktopFixture.h: a fake desktop with the inspector and the driver over it.
#pragma once

#include "Platform/AXInspector.h"
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/MacDriver.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

namespace vantrel::platformtest {

using namespace std::chrono_literals;

/// A running regular application record.
inline RunningApplication application(std::int32_t pid, std::string bundleId, std::string name,
                                      bool isRegular = true) {
    RunningApplication info;
    info.pid = pid;
    info.bundleId = std::move(bundleId);
    info.name = std::move(name);
    info.executableName = *info.name;
    info.isRegular = isRegular;
    info.isFinishedLaunching = true;
    return info;
}

/// The message of the `StepFailure` that the call throws; fails the test when it throws nothing.
inline std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const StepFailure& failure) {
        return failure.message();
    }
    ADD_FAILURE() << "no StepFailure";
    return {};
}

/// A fake desktop with one editor application (pid 101) and its "Doc" window, the inspector and the
/// driver over it, and a stop source for the run.
class DesktopTest : public testing::Test {
protected:
    static constexpr std::int32_t kEditorPid = 101;

    DesktopTest()
        : editor(fake.addApplication(application(kEditorPid, "org.example.editor", "Editor")))
        , document(editor.addWindow("Doc", Rect{0, 40, 800, 600})) {}

    /// A button with the title and frame in the parent.
    static FakeElement& button(FakeElement& parent, std::string_view title, const Rect& frame) {
        return parent.addChild("AXButton").title(title).frame(frame);
    }

    /// A snapshot of the editor's element with the role and title.
    static ElementSnapshot target(std::string role, std::optional<std::string> title) {
        ElementSnapshot snapshot;
        snapshot.bundleId = "org.example.editor";
        snapshot.appName = "Editor";
        snapshot.role = std::move(role);
        snapshot.title = std::move(title);
        return snapshot;
    }

    /// Requests a stop when the desktop logs the line; the operation's next check or wait sees it.
    void stopWhenLogged(std::string line) {
        fake.onLog = [this, line = std::move(line)](const FakeLogEntry& entry) {
            if (FakeDesktop::line(entry) == line) stopSource.request_stop();
        };
    }

    [[nodiscard]] std::stop_token stop() const { return stopSource.get_token(); }

    FakeDesktop fake;
    FakeApplication& editor;
    FakeElement& document;
    AXInspector inspector{fake.desktop()};
    MacDriver driver{fake.desktop()};
    std::stop_source stopSource;
};

} // namespace vantrel::platformtest
