// Platform/MacDriver.cpp: the driver's shared helpers.
#include "Platform/MacDriver.h"

namespace vantrel {

MacDriver::MacDriver(const Desktop& desktop)
    : m_desktop(desktop)
    , m_inspector(desktop) {}

void MacDriver::wait(Clock::Duration duration, const std::stop_token& stop) {
    m_desktop.clock.sleep(duration, stop);
}

std::optional<RunningApplication> MacDriver::runningApplication(std::int32_t pid) {
    auto application = m_desktop.workspace.application(pid);
    if (!application || application->isTerminated) return std::nullopt;
    return application;
}

} // namespace vantrel
