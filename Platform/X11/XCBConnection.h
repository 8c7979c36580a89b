// Platform/X11/XCBConnection.h: owners of a connection to the X server and of the replies it gives.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vantrel {

struct XCBDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
/// A connection of our own, closed with its owner.
using XCBConnection = std::unique_ptr<xcb_connection_t, XCBDisconnect>;

struct XCBFree {
    void operator()(void* reply) const { std::free(reply); }
};
/// A reply or error from the server, which XCB allocates with malloc.
template <typename Reply> using XCBReply = std::unique_ptr<Reply, XCBFree>;

} // namespace vantrel
