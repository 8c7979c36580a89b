// App/BackgroundCalls.cpp: the worker loop of the background desktop calls.
#include "App/BackgroundCalls.h"

#include <optional>
#include <utility>

namespace vantrel {

BackgroundCalls::BackgroundCalls(std::shared_ptr<GuiLink> link)
    : m_link(std::move(link)) {}

BackgroundCalls::~BackgroundCalls() {
    // The thread's token reaches the running call through its stop callback; the queued ones never run.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void BackgroundCalls::run(Call call, std::stop_token stop) {
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back({std::move(call), std::move(stop)});
    }
    m_wake.notify_one();
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token threadStop) { work(threadStop); });
}

void BackgroundCalls::work(const std::stop_token& threadStop) {
    for (;;) {
        std::optional<Queued> next;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, threadStop, [this] { return !m_calls.empty(); })) return;
            next = std::move(m_calls.front());
            m_calls.pop_front();
        }
        std::stop_source callStop;
        const auto stopCall = [&callStop] { callStop.request_stop(); };
        const std::stop_callback byCaller(next->stop, stopCall);
        const std::stop_callback byOwner(threadStop, stopCall);
        std::function<void()> then;
        try {
            then = next->call(callStop.get_token());
        } catch (...) { // the worker's entry point: a failed call applies nothing
        }
        if (then && !threadStop.stop_requested()) m_link->async(std::move(then));
    }
}

} // namespace vantrel
