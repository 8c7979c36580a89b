// Platform/MacDriver.cpp: the driver's shared helpers, and the operations that are not built yet.
#include "Platform/MacDriver.h"

#include "VantrelCore/Support/StepFailure.h"

namespace vantrel {

MacDriver::MacDriver(const Desktop& desktop)
    : m_desktop(desktop)
    , m_inspector(desktop) {}

void MacDriver::wait(Clock::Duration duration, const std::stop_token& stop) {
    m_desktop.clock.sleep(duration, stop);
}

bool MacDriver::activate(const std::optional<std::string>&, const std::optional<std::string>&,
                         std::stop_token) {
    throw StepFailure("Activating applications is not available here.");
}

void MacDriver::openApplication(std::string_view, const std::vector<std::string>&, std::stop_token) {
    throw StepFailure("Opening applications is not available here.");
}

void MacDriver::closeApplication(const std::optional<std::string>&, const std::optional<std::string>&, bool,
                                 std::stop_token) {
    throw StepFailure("Closing applications is not available here.");
}

bool MacDriver::activateWindow(std::string_view, std::string_view, std::stop_token) {
    throw StepFailure("Activating windows is not available here.");
}

bool MacDriver::windowExists(std::string_view, std::string_view, std::stop_token) {
    throw StepFailure("Finding windows is not available here.");
}

void MacDriver::openURL(std::string_view, std::stop_token) {
    throw StepFailure("Opening URLs is not available here.");
}

std::string MacDriver::clipboardText() {
    throw StepFailure("The clipboard is not available here.");
}

void MacDriver::setClipboardText(std::string_view) {
    throw StepFailure("The clipboard is not available here.");
}

void MacDriver::showMessage(std::string_view, std::string_view, std::stop_token) {
    throw StepFailure("Messages are not available here.");
}

} // namespace vantrel
