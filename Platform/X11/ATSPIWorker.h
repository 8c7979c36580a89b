// Platform/X11/ATSPIWorker.h: the one thread that talks to the accessibility bus, owning its GLib main
// context; other threads hand it work and wait for the answer.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace vantrel {

/// libatspi keeps process-wide state (its connection, caches, event listeners) and is not thread-safe,
/// so all of it lives on this thread: it initialises libatspi with a 1 s time-out per request, points
/// it at its own main context and runs that context's loop, which also delivers the accessibility
/// events. Work handed to it runs in order. Thread: any; the work runs on the worker.
class ATSPIWorker {
public:
    /// When queued work runs: as soon as the worker is free, or only once libatspi has handed the
    /// accessibility events received so far to their listeners (it does so from an idle callback).
    enum class Order { next, afterEvents };

    /// How long one request to an application may take before it counts as failed: libatspi's own, and
    /// that of the requests sent on its connections here.
    static constexpr int kRequestTimeoutMs = 1000;

    /// The process's worker, started on first use (libatspi can be initialised once per process).
    [[nodiscard]] static std::shared_ptr<ATSPIWorker> shared();

    ATSPIWorker(const ATSPIWorker&) = delete;
    ATSPIWorker& operator=(const ATSPIWorker&) = delete;
    ~ATSPIWorker();

    /// Runs the work on the worker and gives its result; nothing when it did not finish within the
    /// bound, the stop token was stopped first (the work is then dropped if it has not started, and
    /// its late result discarded if it has; work that reads much asks `abandoned()` and ends early), or
    /// the work threw. On the worker itself the work runs at once. The work must own everything it
    /// uses: it may run after the caller gave up.
    template <typename Work>
    [[nodiscard]] auto call(Work work, std::chrono::milliseconds bound, std::stop_token stop = {},
                            Order order = Order::next) -> std::optional<decltype(work())> {
        using Result = decltype(work());
        struct Shared {
            std::mutex mutex;
            std::condition_variable_any done;
            std::optional<Result> result;
            bool finished = false;
            std::atomic<bool> abandoned = false;
        };
        m_calls.fetch_add(1, std::memory_order_relaxed);
        if (stop.stop_requested()) return std::nullopt;
        auto shared = std::make_shared<Shared>();
        post(
            [shared, work = std::move(work)]() mutable {
                if (shared->abandoned) return;
                std::optional<Result> result;
                {
                    const Running running(shared->abandoned);
                    // An exception must not unwind through GLib's frames; the caller sees no answer.
                    try {
                        result.emplace(work());
                    } catch (...) {
                    }
                }
                std::lock_guard lock(shared->mutex);
                shared->result = std::move(result);
                shared->finished = true;
                shared->done.notify_all();
            },
            order);
        std::unique_lock lock(shared->mutex);
        shared->done.wait_for(lock, stop, bound, [&] { return shared->finished; });
        if (!shared->finished) {
            shared->abandoned = true;
            return std::nullopt;
        }
        return std::move(shared->result);
    }

    /// Whether the caller of the work running now on the worker gave up waiting for it. Thread: the
    /// worker.
    [[nodiscard]] static bool abandoned();

    /// Runs the work on the worker some time later (at once on the worker itself).
    void post(std::function<void()> work, Order order = Order::next);
    /// How many calls (`call`) have been made so far, from any thread: each is a hand-over between
    /// threads, which a loaded machine makes slow.
    [[nodiscard]] std::uint64_t callCount() const { return m_calls.load(std::memory_order_relaxed); }
    /// Whether the calling thread is the worker.
    [[nodiscard]] bool isWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    // Marks the worker as running one call's work, for `abandoned()`.
    class Running {
    public:
        explicit Running(const std::atomic<bool>& abandoned);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        const std::atomic<bool>* m_outer;
    };

    ATSPIWorker();
    void runLoop();

    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    std::atomic<std::uint64_t> m_calls = 0;
};

} // namespace vantrel
