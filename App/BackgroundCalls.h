// App/BackgroundCalls.h: blocking desktop calls run one after another off the GUI thread.
#pragma once

#include "App/GuiLink.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vantrel {

/// Runs desktop calls that may block for seconds (an element search over accessibility, activating an
/// application, typing) on one thread of its own, in the order they were queued, so the GUI thread
/// never waits on them. Each call returns the work that applies its result, which goes to the GUI
/// thread through the link. The thread starts with the first call.
///
/// Thread: `run` and the destructor on the GUI thread; the calls on the worker; `m_mutex` guards
/// `m_calls`.
class BackgroundCalls {
public:
    /// A call: runs on the worker with a stop token; the function it returns (when not empty) runs on
    /// the GUI thread afterwards. What it throws is dropped.
    using Call = std::function<std::function<void()>(std::stop_token)>;

    explicit BackgroundCalls(std::shared_ptr<GuiLink> link);
    /// Stops the running and the queued calls and waits for the running one to return.
    ~BackgroundCalls();
    BackgroundCalls(const BackgroundCalls&) = delete;
    BackgroundCalls& operator=(const BackgroundCalls&) = delete;

    /// Queues the call. Its token is stopped when `stop` is, or when this object goes.
    void run(Call call, std::stop_token stop = {});

private:
    struct Queued {
        Call call;
        std::stop_token stop;
    };
    void work(const std::stop_token& threadStop);

    std::shared_ptr<GuiLink> m_link;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Queued> m_calls; // guarded by m_mutex
    std::jthread m_thread;      // last: stopped and joined before the rest goes
};

} // namespace vantrel
