// Runner/RunTimer.cpp: deadlines of step budgets served by one thread.
#include "VantrelCore/Runner/RunTimer.h"

#include <algorithm>

namespace vantrel {

namespace {
// Beyond this a budget is as good as endless; keeping deadlines below it keeps clock arithmetic safe.
constexpr std::int64_t kLongestBudgetMs = std::int64_t{100} * 365 * 24 * 3600 * 1000;
} // namespace

RunTimer::RunTimer()
    : m_thread([this](std::stop_token stop) { serve(stop); }) {}

RunTimer::~RunTimer() {
    m_thread.request_stop();
    // The jthread joins on destruction; its stop token wakes the wait.
}

RunTimer::Clock::time_point RunTimer::deadlineAfter(std::int64_t milliseconds) {
    const std::int64_t bounded = std::clamp<std::int64_t>(milliseconds, 0, kLongestBudgetMs);
    return Clock::now() + std::chrono::milliseconds(bounded);
}

RunTimer::Id RunTimer::add(Clock::time_point deadline, std::stop_source source) {
    std::lock_guard lock(m_mutex);
    const Id id = m_nextId++;
    m_entries.push_back({id, deadline, std::move(source)});
    if (deadline < m_waitingUntil) {
        m_changed = true;
        m_wake.notify_one();
    }
    return id;
}

bool RunTimer::remove(Id id) {
    std::lock_guard lock(m_mutex);
    // Budgets nest, so the entry to remove is nearly always the last one.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->id == id) {
            m_entries.erase(std::next(entry).base());
            return true;
        }
    }
    return false;
}

void RunTimer::serve(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    std::vector<std::stop_source> due;
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        auto earliest = Clock::time_point::max();
        for (auto entry = m_entries.begin(); entry != m_entries.end();) {
            if (entry->deadline <= now) {
                due.push_back(std::move(entry->source));
                entry = m_entries.erase(entry);
            } else {
                earliest = std::min(earliest, entry->deadline);
                ++entry;
            }
        }
        if (!due.empty()) {
            // Stop callbacks run inside request_stop; never run them under our lock.
            lock.unlock();
            for (auto& source : due)
                source.request_stop();
            due.clear();
            lock.lock();
            continue;
        }
        m_waitingUntil = earliest;
        m_changed = false;
        if (earliest == Clock::time_point::max()) {
            m_wake.wait(lock, stop, [this] { return m_changed; });
        } else {
            m_wake.wait_until(lock, stop, earliest, [this] { return m_changed; });
        }
    }
}

} // namespace vantrel
