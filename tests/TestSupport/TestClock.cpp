// tests/TestSupport/TestClock.cpp: virtual time for runs under test.
#include "TestSupport/TestClock.h"

#include "TestSupport/FakeDriver.h"
#include "VantrelCore/Support/Cancellation.h"

#include <string>

namespace vantrel::testsupport {

RunClock::TimePoint TestClock::now() const {
    std::lock_guard lock(m_mutex);
    return TimePoint(m_elapsed);
}

void TestClock::sleep(std::chrono::milliseconds delay, const std::stop_token& stop) {
    throwIfStopped(stop);
    if (m_log != nullptr) m_log->appendCall("sleep(" + std::to_string(delay.count()) + ")");
    if (delay > std::chrono::milliseconds::zero()) advance(delay);
}

void TestClock::advance(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_elapsed += delay;
}

std::chrono::milliseconds TestClock::elapsed() const {
    std::lock_guard lock(m_mutex);
    return m_elapsed;
}

} // namespace vantrel::testsupport
