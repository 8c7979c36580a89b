// Platform/X11/FocusEvent.h: a focus event read from a message of the accessibility bus.
#pragma once

#include <optional>
#include <string>

typedef struct _GDBusMessage GDBusMessage;

namespace vantrel {

/// One `object:state-changed:focused` event as an application sends it on the accessibility bus: the
/// signal `StateChanged` of `org.a11y.atspi.Event.Object` from the element's object path, whose
/// arguments begin with the state's name and whether the element gained it. The message comes from
/// another process: anything else in it is no event.
struct FocusEvent {
    /// The sending application's bus name.
    std::string busName;
    /// The bus name followed by the element's object path: the name libatspi gives the element.
    std::string name;
    /// The element gained the focus, rather than lost it.
    bool gained = false;

    /// The event the message carries; nothing for any other message.
    [[nodiscard]] static std::optional<FocusEvent> of(GDBusMessage* message);
};

} // namespace vantrel
