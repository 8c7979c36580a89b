// Platform/Qt/PickerHitTester.cpp: the worker loop of the picker's hit tests.
#include "Platform/Qt/PickerHitTester.h"

#include "VantrelCore/Support/MainQueue.h"

#include <utility>

namespace vantrel {

PickerHitTester::PickerHitTester(HitTest hitTest, MainQueue& mainQueue, Answer answer)
    : m_hitTest(std::move(hitTest))
    , m_mainQueue(mainQueue)
    , m_answer(std::move(answer))
    , m_worker([this](std::stop_token stop) { run(std::move(stop)); }) {}

PickerHitTester::~PickerHitTester() {
    m_worker.request_stop();
    m_worker.join();
}

void PickerHitTester::request(std::uint64_t pick, Point at) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending = Request{pick, at};
    }
    m_wake.notify_one();
}

void PickerHitTester::run(std::stop_token stop) {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [this] { return m_pending.has_value(); })) return;
            request = *std::exchange(m_pending, std::nullopt);
        }
        std::optional<ElementSnapshot> hit;
        try {
            hit = m_hitTest(request.at);
        } catch (...) {
            // The inspector reports failures as absent; anything else thrown counts as no element.
            hit.reset();
        }
        if (stop.stop_requested()) return;
        // The destructor joins this thread before the queue can go away, so the post is safe.
        m_mainQueue.async(
            [answer = m_answer, pick = request.pick, hit = std::move(hit)] { answer(pick, hit); });
    }
}

} // namespace vantrel
