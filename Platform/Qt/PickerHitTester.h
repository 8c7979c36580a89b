// Platform/Qt/PickerHitTester.h: the picker's hit tests on a worker thread of their own.
#pragma once

#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/Geometry.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vantrel {

class MainQueue;

/// Runs the element-at-a-point query of the picker on its own thread, so the GUI thread never waits
/// for another application's accessibility answer. At most one query runs; a request made meanwhile
/// waits in a single slot, and a newer request replaces it (only the latest pointer position matters).
/// Each answer is handed to the GUI thread through the main queue, with the number of the pick that
/// asked; none is handed over after destruction. Destruction waits for a query under way, which the
/// accessibility services bound by their request time-outs. Thread: requests from the GUI thread; the
/// query runs on the worker.
class PickerHitTester {
public:
    using HitTest = std::function<std::optional<ElementSnapshot>(Point)>;
    using Answer = std::function<void(std::uint64_t pick, std::optional<ElementSnapshot> hit)>;

    /// `hitTest` runs on the worker; `answer` on the GUI thread.
    PickerHitTester(HitTest hitTest, MainQueue& mainQueue, Answer answer);
    ~PickerHitTester();
    PickerHitTester(const PickerHitTester&) = delete;
    PickerHitTester& operator=(const PickerHitTester&) = delete;

    /// Asks for the element at the point for pick `pick`; returns at once.
    void request(std::uint64_t pick, Point at);

private:
    struct Request {
        std::uint64_t pick = 0;
        Point at;
    };
    void run(std::stop_token stop);

    HitTest m_hitTest;
    MainQueue& m_mainQueue;
    Answer m_answer;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::optional<Request> m_pending; // guarded by `m_mutex`
    std::jthread m_worker;            // last: starts after everything it uses
};

} // namespace vantrel
