// Platform/EventTap.h: one listen to the user's input, leaving out the program's own events.
#pragma once

#include "Platform/InputSource.h"

#include <functional>
#include <initializer_list>
#include <memory>

namespace vantrel {

/// Listens to the kinds of input it is made for through the desktop's input source, and hands every
/// such event that the program did not post itself (no `vantrelEventMarker`) to its handler, on the
/// source's listening thread. The listen never holds up or changes the user's input. Thread: its
/// owner's (the GUI thread) for `start` and `stop`; the handler runs on the listening thread.
class EventTap {
public:
    using Handler = std::function<void(const ObservedInput&)>;

    /// A tap that is not yet running.
    EventTap(InputSource& source, std::initializer_list<ObservedInput::Kind> kinds, Handler handler);
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;
    /// Stops the tap.
    ~EventTap();

    /// Starts listening; false when the desktop does not allow it or its listening thread could not
    /// attach, and then nothing is left running. Starting a running tap does nothing and gives true.
    [[nodiscard]] bool start();
    /// Ends the listen and waits until a handler call in progress has returned, so that no handler
    /// call happens after it. Safe when not running.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_listening != nullptr; }

private:
    InputSource& m_source;
    unsigned m_kinds = 0; // bit n for `ObservedInput::Kind` n
    Handler m_handler;
    std::unique_ptr<InputListening> m_listening;
};

} // namespace vantrel
