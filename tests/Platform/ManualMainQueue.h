// tests/Platform/ManualMainQueue.h: a main queue whose work the test runs when it chooses.
#pragma once

#include "VantrelCore/Support/MainQueue.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace vantrel::platformtest {

/// Keeps the queued work until `runAll`, which runs it on the test's thread in order. Thread: any.
class ManualMainQueue final : public MainQueue {
public:
    void async(std::function<void()> work) override {
        const std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    /// Runs the work queued so far (and work that it queues); gives how many ran.
    std::size_t runAll() {
        std::size_t ran = 0;
        for (;;) {
            std::vector<std::function<void()>> work;
            {
                const std::lock_guard lock(m_mutex);
                work.swap(m_work);
            }
            if (work.empty()) return ran;
            for (auto& each : work)
                each();
            ran += work.size();
        }
    }
    [[nodiscard]] std::size_t pending() {
        const std::lock_guard lock(m_mutex);
        return m_work.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_work;
};

} // namespace vantrel::platformtest
