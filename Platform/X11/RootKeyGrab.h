// Platform/X11/RootKeyGrab.h: keys of the X display taken for the program alone by passive grabs on the
// root window.
#pragma once

#include "Platform/InputSource.h"
#include "Platform/X11/XCBConnection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

/// Passive grabs of keys on the root window, held on a connection of their own: while they stand, a
/// press of one of the keys (alone or with Shift, Control or Alt, with any Caps Lock and Num Lock state)
/// goes to that connection, which nobody reads, and to no window; the RECORD extension still sees the
/// device event. The grabs end with the object, and the X server drops them by itself when the
/// connection closes, so a program that is killed leaves no key taken. Thread: any.
class RootKeyGrab final : public KeyReservation {
public:
    /// Grabs every key that the document model's code names (the keycodes whose unshifted symbol is
    /// the key's), over the display (the environment's `DISPLAY` when none is named). Keys whose grab
    /// another client holds for any of the combinations are in `heldElsewhere`; the hold is null when
    /// the display cannot be reached or no grab was taken.
    [[nodiscard]] static ReservedKeys take(const std::optional<std::string>& display,
                                           const std::vector<std::uint16_t>& keyCodes);
    ~RootKeyGrab() override;

private:
    explicit RootKeyGrab(XCBConnection connection);

    XCBConnection m_connection;
};

} // namespace vantrel
