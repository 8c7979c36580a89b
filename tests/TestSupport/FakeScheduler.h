// tests/TestSupport/FakeScheduler.h: timers that fire only when a test moves their clock (header only:
// only the application's tests, which link Qt, include it).
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vantrel::testsupport {

/// Stands in for `QTimer::singleShot`: `function()` keeps each piece of work with its due time, and
/// `advance` runs the due ones in order of due time (then of scheduling), each only while its context
/// object still lives, as a timer with a context does. Work scheduled while advancing runs too when it
/// falls due within the step. Thread: the test's.
class FakeScheduler {
public:
    using Delay = std::chrono::milliseconds;

    /// A scheduler function for the code under test; the scheduler must outlive it.
    [[nodiscard]] auto function() {
        return [this](Delay delay, QObject* context, std::function<void()> work) {
            m_timers.push_back({m_now + delay, m_sequence++, QPointer<QObject>(context), std::move(work)});
        };
    }

    /// Moves the clock by `step`, running every piece of work that falls due.
    void advance(Delay step) {
        const Delay target = m_now + step;
        for (;;) {
            const auto next =
                std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
                });
            if (next == m_timers.end() || next->due > target) break;
            Timer timer = std::move(*next);
            m_timers.erase(next);
            m_now = timer.due;
            if (timer.context) timer.work();
        }
        m_now = target;
    }

    /// Work not yet run.
    [[nodiscard]] std::size_t pending() const { return m_timers.size(); }

private:
    struct Timer {
        Delay due;
        std::uint64_t sequence;
        QPointer<QObject> context;
        std::function<void()> work;
    };

    Delay m_now{0};
    std::uint64_t m_sequence = 0;
    std::vector<Timer> m_timers;
};

} // namespace vantrel::testsupport
