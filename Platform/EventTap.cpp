// Platform/EventTap.cpp: the listen and its filter of kinds and of the program's own events.
#include "Platform/EventTap.h"

#include <utility>

namespace vantrel {

namespace {

[[nodiscard]] unsigned kindBit(ObservedInput::Kind kind) {
    return 1U << static_cast<unsigned>(kind);
}

} // namespace

EventTap::EventTap(InputSource& source, std::initializer_list<ObservedInput::Kind> kinds, Handler handler)
    : m_source(source)
    , m_handler(std::move(handler)) {
    for (const ObservedInput::Kind kind : kinds)
        m_kinds |= kindBit(kind);
}

EventTap::~EventTap() {
    stop();
}

bool EventTap::start() {
    if (m_listening) return true;
    // The listening thread gets copies: it never reaches back into the tap.
    m_listening = m_source.listen([kinds = m_kinds, handler = m_handler](const ObservedInput& input) {
        if (input.marker == vantrelEventMarker) return;
        if ((kinds & kindBit(input.kind)) == 0) return;
        handler(input);
    });
    return m_listening != nullptr;
}

void EventTap::stop() {
    // Ending the listen joins its thread, so a handler call under way has returned afterwards.
    m_listening.reset();
}

} // namespace vantrel
