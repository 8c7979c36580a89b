// Platform/EscapeWatcher.cpp: a key-down tap that queues the callback for Esc.
#include "Platform/EscapeWatcher.h"

#include "VantrelCore/Support/MainQueue.h"

#include <cstdint>
#include <utility>

namespace vantrel {

namespace {

constexpr std::uint16_t kEscapeKeyCode = 53;

} // namespace

EscapeWatcher::EscapeWatcher(InputSource& source, MainQueue& mainQueue)
    : m_source(source)
    , m_mainQueue(mainQueue) {}

EscapeWatcher::~EscapeWatcher() {
    stop();
}

void EscapeWatcher::start(std::function<void()> onEscape) {
    stop();
    auto tap = std::make_unique<EventTap>(
        m_source, std::initializer_list<ObservedInput::Kind>{ObservedInput::Kind::keyDown},
        [queue = &m_mainQueue, onEscape = std::move(onEscape)](const ObservedInput& input) {
            if (input.keyCode == kEscapeKeyCode && onEscape) queue->async(onEscape);
        });
    if (tap->start()) m_tap = std::move(tap);
}

void EscapeWatcher::stop() {
    m_tap.reset();
}

} // namespace vantrel
