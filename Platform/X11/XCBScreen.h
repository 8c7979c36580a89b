// Platform/X11/XCBScreen.h: the screen an XCB connection was opened on.
#pragma once

#include <xcb/xcb.h>

namespace vantrel {

/// The screen numbered `screenNumber` (as xcb_connect reported it) of the connected display; nothing
/// when the server lists no such screen.
[[nodiscard]] inline const xcb_screen_t* connectedScreen(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data : nullptr;
}

} // namespace vantrel
