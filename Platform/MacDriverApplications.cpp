// Platform/MacDriverApplications.cpp: activating, opening and closing applications, windows, URLs, the
// clipboard and the message box.
#include "Platform/Clipboard.h"
#include "Platform/MacDriver.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vantrel {

namespace {

using namespace std::chrono_literals;

constexpr auto kActivationPause = 50ms;
constexpr int kActivationPauses = 20;
constexpr auto kLaunchPause = 100ms;
constexpr int kLaunchPauses = 100;
constexpr auto kQuitPause = 100ms;
constexpr int kQuitPauses = 50;
constexpr auto kURLSettlePause = 500ms;
constexpr double kMinimumWindowSide = 50;

} // namespace

bool MacDriver::activate(const std::optional<std::string>& bundleId,
                         const std::optional<std::string>& appName, std::stop_token stop) {
    if (!bundleId && !appName) return false;
    std::optional<RunningApplication> target;
    for (RunningApplication& application : m_desktop.workspace.runningApplications()) {
        const bool matches = bundleId ? application.bundleId == *bundleId : application.name == *appName;
        if (matches) {
            target = std::move(application);
            break;
        }
    }
    if (!target) return false;
    return activateApplication(*target, std::nullopt, stop);
}

bool MacDriver::activateApplication(const RunningApplication& target, const std::optional<AXElement>& window,
                                    std::stop_token stop) {
    const auto isActive = [&] {
        const auto now = runningApplication(target.pid);
        if (!now || !now->isActive) return false;
        if (!window) return true;
        const auto main = m_inspector.attribute(*window, kAXMain);
        const auto* flag = main ? std::get_if<bool>(&*main) : nullptr;
        return flag != nullptr && *flag;
    };
    if (isActive()) return true;
    if (target.isHidden) m_desktop.workspace.unhide(target.pid);
    (void)m_desktop.workspace.activate(target.pid);
    for (int pause = 0; pause < kActivationPauses; ++pause) {
        if (isActive()) return true;
        // Activation is short and its answer matters to the caller, so a stop only ends the pauses.
        try {
            wait(kActivationPause, stop);
        } catch (const Cancelled&) {
        }
    }
    return isActive();
}

std::optional<std::string> MacDriver::applicationURL(std::string_view application) {
    const std::string expanded = expandTilde(application);
    std::error_code error;
    if (expanded.starts_with('/') && std::filesystem::exists(expanded, error)) return expanded;
    if (auto location = m_desktop.workspace.applicationLocation(application)) return location;
    if (auto location = m_desktop.workspace.applicationLocationNamed(application)) return location;
    // A program name on the search path stands in for an application folder; paths are not searched.
    if (!application.empty() && application.find('/') == std::string_view::npos)
        return ProcessTools::find(application);
    return std::nullopt;
}

void MacDriver::openApplication(std::string_view application, const std::vector<std::string>& arguments,
                                std::stop_token stop) {
    throwIfStopped(stop);
    const auto location = applicationURL(application);
    if (!location) throw StepFailure("Could not find the app \u201C" + std::string(application) + "\u201D.");
    const std::optional<RunningApplication> started =
        m_desktop.workspace.openApplication(*location, arguments, true);
    // Named as the user wrote it: the location found for a name ("Text Editor") is not what they asked for.
    if (!started)
        throw StepFailure("The application \u201C" + std::string(application) + "\u201D cannot be opened.");
    const RunningApplication& launched = *started;
    const auto isReady = [&] {
        const auto now = runningApplication(launched.pid);
        return now && now->isFinishedLaunching && !m_inspector.windows(*now).empty();
    };
    // An application without windows is not a failure: after the last pause it is taken as ready.
    for (int pause = 0; pause < kLaunchPauses && !isReady(); ++pause) {
        throwIfStopped(stop);
        wait(kLaunchPause, stop);
    }
    const RunningApplication current = runningApplication(launched.pid).value_or(launched);
    (void)activate(current.bundleId, current.name, stop);
}

void MacDriver::closeApplication(const std::optional<std::string>& processName,
                                 const std::optional<std::string>& windowTitle, bool force,
                                 std::stop_token stop) {
    throwIfStopped(stop);
    std::vector<std::int32_t> targets;
    if (processName) {
        const std::string lowerName = lowercased(*processName);
        for (const RunningApplication& application : m_desktop.workspace.runningApplications()) {
            const bool byName = application.name && lowercased(*application.name) == lowerName;
            const bool byBundle = application.bundleId == *processName;
            const bool byExecutable =
                application.executableName && lowercased(*application.executableName) == lowerName;
            if (byName || byBundle || byExecutable) targets.push_back(application.pid);
        }
    } else if (windowTitle) {
        for (const WindowMatch& match : m_inspector.windowsMatching(*windowTitle, "contains"))
            targets.push_back(match.application.pid);
    }
    // Never the program itself, nor init or a process id that stands for a group of processes.
    const std::int32_t own = m_desktop.workspace.ownProcessId();
    std::erase_if(targets, [own](std::int32_t pid) { return pid == own || pid <= 1; });
    if (targets.empty()) {
        throw StepFailure("No running app matches \u201C" + processName.value_or(windowTitle.value_or("")) +
                          "\u201D.");
    }
    for (const std::int32_t pid : targets) {
        if (force) {
            (void)m_desktop.workspace.forceTerminate(pid);
        } else {
            (void)m_desktop.workspace.terminate(pid);
        }
    }
    const auto allEnded = [&] {
        return std::none_of(targets.begin(), targets.end(),
                            [&](std::int32_t pid) { return runningApplication(pid).has_value(); });
    };
    // An application that asks the user to save keeps running; the step does not wait for the user.
    for (int pause = 0; pause < kQuitPauses && !allEnded(); ++pause) {
        throwIfStopped(stop);
        wait(kQuitPause, stop);
    }
}

bool MacDriver::activateWindow(std::string_view title, std::string_view match, std::stop_token stop) {
    const auto windows = m_inspector.windowsMatching(title, match);
    if (windows.empty()) return false;
    const WindowMatch& found = windows.front();
    m_inspector.raise(found.window);
    return activateApplication(found.application, found.window, stop);
}

bool MacDriver::windowExists(std::string_view title, std::string_view match, std::stop_token) {
    return !m_inspector.windowsMatching(title, match).empty();
}

void MacDriver::windowAction(std::string_view title, std::string_view action, const Rect& frame,
                             std::stop_token stop) {
    throwIfStopped(stop);
    const auto windows = m_inspector.windowsMatching(title, "contains");
    if (windows.empty()) throw StepFailure("No window matching \u201C" + std::string(title) + "\u201D.");
    const AXElement& window = windows.front().window;
    AccessibilityTree& tree = m_desktop.accessibility;
    // Windows that refuse to move or change size are left as they are; the step does not fail.
    if (action == "minimize") {
        (void)tree.setAttribute(window, kAXMinimized, true);
    } else if (action == "restore") {
        (void)tree.setAttribute(window, kAXMinimized, false);
        m_inspector.raise(window);
        (void)activateApplication(windows.front().application, window, stop);
    } else if (action == "maximize") {
        // Screen frames are already global top-left points, so the usable area is taken as it is.
        Rect target;
        if (const auto main = m_desktop.screens.mainScreen()) {
            target = main->visibleFrame;
        } else if (const auto all = m_desktop.screens.screens(); !all.empty()) {
            target = all.front().visibleFrame;
        }
        (void)tree.setAttribute(window, kAXPosition, Point{target.x, target.y});
        (void)tree.setAttribute(window, kAXSize, Size{target.width, target.height});
    } else if (action == "move") {
        (void)tree.setAttribute(window, kAXPosition, Point{frame.x, frame.y});
    } else if (action == "resize") {
        (void)tree.setAttribute(
            window, kAXSize,
            Size{std::max(kMinimumWindowSide, frame.width), std::max(kMinimumWindowSide, frame.height)});
    } else {
        throw StepFailure("Unknown window action.");
    }
}

void MacDriver::openURL(std::string_view url, std::stop_token stop) {
    throwIfStopped(stop);
    if (!m_desktop.workspace.openURL(url)) throw StepFailure("Could not open " + std::string(url) + ".");
    throwIfStopped(stop);
    wait(kURLSettlePause, stop);
}

std::string MacDriver::clipboardText() {
    return m_desktop.clipboard.text().value_or("");
}

void MacDriver::setClipboardText(std::string_view text) {
    m_desktop.clipboard.setText(text);
}

void MacDriver::showMessage(std::string_view title, std::string_view message, std::stop_token stop) {
    Alert alert;
    alert.title = std::string(title);
    alert.message = std::string(message);
    alert.buttons = {"OK"};
    m_desktop.dialogs.activateProgram();
    (void)m_desktop.dialogs.runAlert(alert, stop);
}

} // namespace vantrel
