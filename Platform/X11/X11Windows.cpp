// Platform/X11/X11Windows.cpp: EWMH and ICCCM reads and requests over a connection of our own.
#include "Platform/X11/X11Windows.h"

#include "Platform/X11/ProcessControl.h"
#include "Platform/X11/WindowRelativeExtents.h"
#include "Platform/X11/XCBConnection.h"
#include "Platform/X11/XCBScreen.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

namespace vantrel {

namespace {

constexpr std::uint32_t kIconicState = 3;
// Requests from a pager or task bar: window managers obey them without focus-stealing checks.
constexpr xcb_ewmh_client_source_type_t kSource = XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER;

[[nodiscard]] bool ownedByUs(std::int32_t pid) {
    struct stat status {};
    return stat(("/proc/" + std::to_string(pid)).c_str(), &status) == 0 && status.st_uid == getuid();
}

} // namespace

std::optional<std::int32_t> localProcess(std::optional<std::int32_t> candidate,
                                         const std::optional<std::string>& clientMachine) {
    if (!candidate || *candidate <= 0 || !clientMachine || !isThisHost(*clientMachine)) return std::nullopt;
    if (!ownedByUs(*candidate)) return std::nullopt;
    return candidate;
}

struct X11Windows::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_ewmh_connection_t ewmh{};
    xcb_window_t root = 0;
    xcb_atom_t wmState = 0;
    xcb_atom_t wmChangeState = 0;
    xcb_atom_t gtkFrameExtents = 0;
    bool hasResourceExtension = false;

    ~Connection() {
        if (ewmh.connection != nullptr) xcb_ewmh_connection_wipe(&ewmh);
        if (connection != nullptr) xcb_disconnect(connection);
    }
};

namespace {

// The requests that tell a window's process, sent together with whatever else is asked of the window.
struct ProcessRequests {
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t machine;
    std::optional<xcb_res_query_client_ids_cookie_t> clientIds;
};

[[nodiscard]] ProcessRequests askProcess(xcb_connection_t* c, xcb_ewmh_connection_t* ewmh, bool resources,
                                         xcb_window_t window) {
    ProcessRequests requests{xcb_ewmh_get_wm_pid(ewmh, window), xcb_icccm_get_wm_client_machine(c, window),
                             std::nullopt};
    if (resources) {
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        requests.clientIds = xcb_res_query_client_ids(c, 1, &spec);
    }
    return requests;
}

// The window's process on this machine: the X server's own word on the client (the resource
// extension) over the process the window claims.
[[nodiscard]] std::optional<std::int32_t> processOfReplies(xcb_connection_t* c, xcb_ewmh_connection_t* ewmh,
                                                           const ProcessRequests& requests) {
    std::optional<std::int32_t> candidate;
    std::uint32_t wmPid = 0;
    if (xcb_ewmh_get_wm_pid_reply(ewmh, requests.pid, &wmPid, nullptr) && wmPid > 0)
        candidate = static_cast<std::int32_t>(wmPid);
    if (requests.clientIds) {
        const XCBReply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c, *requests.clientIds, nullptr));
        if (reply) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0;
                 xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                    xcb_res_client_id_value_value_length(it.data) >= 1) {
                    candidate = static_cast<std::int32_t>(*xcb_res_client_id_value_value(it.data));
                }
            }
        }
    }
    std::optional<std::string> machine;
    xcb_icccm_get_text_property_reply_t machineText{};
    if (xcb_icccm_get_wm_client_machine_reply(c, requests.machine, &machineText, nullptr)) {
        machine.emplace(machineText.name, machineText.name_len);
        xcb_icccm_get_text_property_reply_wipe(&machineText);
    }
    return localProcess(candidate, machine);
}

} // namespace

X11Windows::X11Windows(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

X11Windows::~X11Windows() = default;

std::unique_ptr<X11Windows> X11Windows::connect() {
    auto made = std::make_unique<Connection>();
    int screenNumber = 0;
    made->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(made->connection)) return nullptr;
    const xcb_screen_t* screen = connectedScreen(made->connection, screenNumber);
    if (screen == nullptr) return nullptr;
    made->root = screen->root;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(made->connection, &made->ewmh);
    if (cookies == nullptr || !xcb_ewmh_init_atoms_replies(&made->ewmh, cookies, nullptr)) {
        made->ewmh.connection = nullptr;
        return nullptr;
    }
    const auto intern = [&](const char* name) -> xcb_atom_t {
        const XCBReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            made->connection,
            xcb_intern_atom(made->connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    };
    made->wmState = intern("WM_STATE");
    made->wmChangeState = intern("WM_CHANGE_STATE");
    made->gtkFrameExtents = intern("_GTK_FRAME_EXTENTS");
    const xcb_query_extension_reply_t* resource = xcb_get_extension_data(made->connection, &xcb_res_id);
    made->hasResourceExtension = resource != nullptr && resource->present;
    return std::unique_ptr<X11Windows>(new X11Windows(std::move(made)));
}

// Every request for every window first, then every reply: one round trip for the whole list.
struct X11Windows::ClientRequests {
    struct Pending {
        xcb_get_property_cookie_t name, legacyName, wmClass, type, state, wmState, extents, shadow;
        // What `askProcess` sent, kept field by field: a member's type may not hold this file's own types.
        xcb_get_property_cookie_t pid, machine;
        std::optional<xcb_res_query_client_ids_cookie_t> clientIds;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<xcb_window_t> ids;
    std::vector<Pending> pending;
};

X11Windows::ClientRequests X11Windows::askClients(std::vector<std::uint32_t> ids) {
    xcb_connection_t* c = m_connection->connection;
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    ClientRequests requests;
    requests.ids = std::move(ids);
    requests.pending.reserve(requests.ids.size());
    for (const xcb_window_t id : requests.ids) {
        ClientRequests::Pending p{};
        p.name = xcb_ewmh_get_wm_name(ewmh, id);
        p.legacyName = xcb_icccm_get_wm_name(c, id);
        const ProcessRequests process = askProcess(c, ewmh, m_connection->hasResourceExtension, id);
        p.pid = process.pid;
        p.machine = process.machine;
        p.clientIds = process.clientIds;
        p.wmClass = xcb_icccm_get_wm_class(c, id);
        p.type = xcb_ewmh_get_wm_window_type(ewmh, id);
        p.state = xcb_ewmh_get_wm_state(ewmh, id);
        p.wmState = xcb_get_property(c, 0, id, m_connection->wmState, m_connection->wmState, 0, 2);
        p.extents = xcb_ewmh_get_frame_extents(ewmh, id);
        p.shadow = xcb_get_property(c, 0, id, m_connection->gtkFrameExtents, XCB_ATOM_CARDINAL, 0, 4);
        p.geometry = xcb_get_geometry(c, id);
        p.origin = xcb_translate_coordinates(c, id, m_connection->root, 0, 0);
        p.attributes = xcb_get_window_attributes(c, id);
        requests.pending.push_back(p);
    }
    return requests;
}

std::vector<ClientWindow> X11Windows::readClients(const ClientRequests& requests) {
    xcb_connection_t* c = m_connection->connection;
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    const std::vector<xcb_window_t>& ids = requests.ids;
    std::vector<ClientWindow> windows;
    windows.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ClientRequests::Pending& p = requests.pending[i];
        ClientWindow window;
        window.id = ids[i];

        xcb_ewmh_get_utf8_strings_reply_t name{};
        const bool hasName = xcb_ewmh_get_wm_name_reply(ewmh, p.name, &name, nullptr);
        if (hasName) {
            window.title.assign(name.strings, name.strings_len);
            xcb_ewmh_get_utf8_strings_reply_wipe(&name);
        }
        xcb_icccm_get_text_property_reply_t legacy{};
        if (xcb_icccm_get_wm_name_reply(c, p.legacyName, &legacy, nullptr)) {
            if (!hasName) window.title.assign(legacy.name, legacy.name_len);
            xcb_icccm_get_text_property_reply_wipe(&legacy);
        }

        window.pid = processOfReplies(c, ewmh, ProcessRequests{p.pid, p.machine, p.clientIds});

        xcb_icccm_get_wm_class_reply_t wmClass{};
        if (xcb_icccm_get_wm_class_reply(c, p.wmClass, &wmClass, nullptr)) {
            if (wmClass.class_name != nullptr) window.wmClass = wmClass.class_name;
            xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        }

        xcb_ewmh_get_atoms_reply_t types{};
        if (xcb_ewmh_get_wm_window_type_reply(ewmh, p.type, &types, nullptr)) {
            xcb_atom_t* end = types.atoms + types.atoms_len;
            window.isRegular = std::any_of(types.atoms, end, [&](xcb_atom_t type) {
                return type == ewmh->_NET_WM_WINDOW_TYPE_NORMAL || type == ewmh->_NET_WM_WINDOW_TYPE_DIALOG;
            });
            xcb_ewmh_get_atoms_reply_wipe(&types);
        } else {
            window.isRegular = true;
        }
        xcb_ewmh_get_atoms_reply_t states{};
        if (xcb_ewmh_get_wm_state_reply(ewmh, p.state, &states, nullptr)) {
            xcb_atom_t* end = states.atoms + states.atoms_len;
            window.isMinimized = std::find(states.atoms, end, ewmh->_NET_WM_STATE_HIDDEN) != end;
            xcb_ewmh_get_atoms_reply_wipe(&states);
        }
        if (const XCBReply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, p.wmState, nullptr));
            state && xcb_get_property_value_length(state.get()) >= 4) {
            const auto value = *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get()));
            if (value == kIconicState) window.isMinimized = true;
        }

        const XCBReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        const XCBReply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, p.origin, nullptr));
        if (geometry && origin) {
            window.frame = Rect{double(origin->dst_x), double(origin->dst_y), double(geometry->width),
                                double(geometry->height)};
        }
        window.outerFrame = window.frame;
        xcb_ewmh_get_extents_reply_t extents{};
        if (xcb_ewmh_get_frame_extents_reply(ewmh, p.extents, &extents, nullptr)) {
            window.outerFrame = Rect{window.frame.x - extents.left, window.frame.y - extents.top,
                                     window.frame.width + extents.left + extents.right,
                                     window.frame.height + extents.top + extents.bottom};
        }
        window.contentFrame = window.frame;
        if (const XCBReply<xcb_get_property_reply_t> shadow(xcb_get_property_reply(c, p.shadow, nullptr));
            shadow && shadow->format == 32) {
            const std::span margins(static_cast<const std::uint32_t*>(xcb_get_property_value(shadow.get())),
                                    std::size_t(xcb_get_property_value_length(shadow.get())) / 4);
            window.contentFrame = drawnWindowArea(window.frame, margins);
        }
        const XCBReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        window.isViewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        windows.push_back(std::move(window));
    }
    return windows;
}

namespace {

// The managed clients, bottom of the stacking order first, as the window manager lists them.
[[nodiscard]] std::vector<std::uint32_t> clientIds(xcb_ewmh_connection_t* ewmh,
                                                   xcb_get_property_cookie_t cookie) {
    xcb_ewmh_get_windows_reply_t list{};
    if (!xcb_ewmh_get_client_list_stacking_reply(ewmh, cookie, &list, nullptr)) return {};
    std::vector<std::uint32_t> ids(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    return ids;
}

// The root's children, bottom of the stacking order first.
[[nodiscard]] std::vector<std::uint32_t> childWindows(xcb_connection_t* c, xcb_query_tree_cookie_t cookie) {
    const XCBReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// The topmost viewable, not minimised client whose decorated frame holds the point.
[[nodiscard]] std::optional<ClientWindow> topClientAt(std::vector<ClientWindow> windows, Point point) {
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (window->isViewable && !window->isMinimized && window->outerFrame.contains(point))
            return std::move(*window);
    }
    return std::nullopt;
}

} // namespace

std::vector<ClientWindow> X11Windows::clients() {
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    return readClients(askClients(clientIds(ewmh, xcb_ewmh_get_client_list_stacking(ewmh, 0))));
}

std::optional<ClientWindow> X11Windows::clientAt(Point point) {
    return topClientAt(clients(), point);
}

// Every request first, then the replies: one round trip.
struct X11Windows::StackRequests {
    std::vector<xcb_window_t> ids;
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
};

X11Windows::StackRequests X11Windows::askStack(std::vector<std::uint32_t> ids) {
    xcb_connection_t* c = m_connection->connection;
    StackRequests requests;
    requests.ids = std::move(ids);
    requests.attributes.reserve(requests.ids.size());
    requests.geometries.reserve(requests.ids.size());
    for (const xcb_window_t id : requests.ids) {
        requests.attributes.push_back(xcb_get_window_attributes(c, id));
        requests.geometries.push_back(xcb_get_geometry(c, id));
    }
    return requests;
}

std::vector<X11Windows::Stacked> X11Windows::readStack(const StackRequests& requests) {
    xcb_connection_t* c = m_connection->connection;
    std::vector<Stacked> stacked;
    for (std::size_t index = requests.ids.size(); index-- > 0;) {
        const XCBReply<xcb_get_window_attributes_reply_t> attribute(
            xcb_get_window_attributes_reply(c, requests.attributes[index], nullptr));
        const XCBReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, requests.geometries[index], nullptr));
        if (!attribute || !geometry || attribute->map_state != XCB_MAP_STATE_VIEWABLE ||
            attribute->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        stacked.push_back(Stacked{
            requests.ids[index],
            Rect{double(geometry->x), double(geometry->y), double(geometry->width), double(geometry->height)},
            attribute->override_redirect != 0});
    }
    return stacked;
}

std::vector<X11Windows::Stacked> X11Windows::stack() {
    xcb_connection_t* c = m_connection->connection;
    return readStack(askStack(childWindows(c, xcb_query_tree(c, m_connection->root))));
}

std::optional<WindowOnTop> X11Windows::windowAt(Point point) {
    xcb_connection_t* c = m_connection->connection;
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    // The root's stacking and the managed clients asked together, and then everything about both: as
    // many round trips as telling an open menu alone takes.
    const auto tree = xcb_query_tree(c, m_connection->root);
    const auto list = xcb_ewmh_get_client_list_stacking(ewmh, 0);
    const StackRequests stackRequests = askStack(childWindows(c, tree));
    const ClientRequests clientRequests = askClients(clientIds(ewmh, list));
    const std::vector<Stacked> stacked = readStack(stackRequests);
    std::vector<ClientWindow> windows = readClients(clientRequests);
    for (const Stacked& window : stacked) {
        if (!window.frame.contains(point)) continue;
        if (!window.overrideRedirect) break;
        // One of no process known here (the window manager's own) leaves the answer to the managed windows.
        if (const auto pid = processOf(window.id)) return WindowOnTop{window.id, pid, true};
        break;
    }
    if (const auto client = topClientAt(std::move(windows), point))
        return WindowOnTop{client->id, client->pid, false};
    return std::nullopt;
}

std::optional<std::int32_t> X11Windows::processOf(std::uint32_t window) {
    xcb_connection_t* c = m_connection->connection;
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    return processOfReplies(c, ewmh, askProcess(c, ewmh, m_connection->hasResourceExtension, window));
}

std::optional<PopupWindow> X11Windows::popupAt(Point point) {
    for (const Stacked& window : stack()) {
        if (!window.frame.contains(point)) continue;
        if (!window.overrideRedirect) return std::nullopt;
        return PopupWindow{window.id, processOf(window.id), window.frame};
    }
    return std::nullopt;
}

std::vector<PopupWindow> X11Windows::popups() {
    std::vector<PopupWindow> found;
    for (const Stacked& window : stack()) {
        if (window.overrideRedirect)
            found.push_back(PopupWindow{window.id, processOf(window.id), window.frame});
    }
    return found;
}

std::optional<std::uint32_t> X11Windows::activeWindow() {
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    xcb_window_t window = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, 0), &window, nullptr) ||
        window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return window;
}

std::optional<std::uint32_t> X11Windows::focusedClient() {
    xcb_connection_t* c = m_connection->connection;
    const auto focusCookie = xcb_get_input_focus(c);
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    xcb_ewmh_get_windows_reply_t list{};
    const bool listed =
        xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, 0), &list, nullptr) != 0;
    const XCBReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, focusCookie, nullptr));
    if (!listed) return std::nullopt;
    const std::vector<xcb_window_t> ids(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    if (!focus) return std::nullopt;
    xcb_window_t window = focus->focus;
    // Toolkits put the focus on a child of their top-level window; the walk up ends at the root.
    for (int level = 0; level < 64; ++level) {
        if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT ||
            window == m_connection->root)
            return std::nullopt;
        if (std::find(ids.begin(), ids.end(), window) != ids.end()) return window;
        const XCBReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) return std::nullopt;
        window = tree->parent;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> X11Windows::keyboardWindow() {
    if (auto focused = focusedClient()) return focused;
    return activeWindow();
}

std::optional<Point> X11Windows::pointer() {
    const XCBReply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
        m_connection->connection, xcb_query_pointer(m_connection->connection, m_connection->root), nullptr));
    if (!reply || reply->same_screen == 0) return std::nullopt;
    return Point{double(reply->root_x), double(reply->root_y)};
}

std::optional<Rect> X11Windows::workArea() {
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    xcb_ewmh_get_workarea_reply_t areas{};
    if (xcb_ewmh_get_workarea_reply(ewmh, xcb_ewmh_get_workarea(ewmh, 0), &areas, nullptr)) {
        std::optional<Rect> first;
        if (areas.workarea_len > 0) {
            const auto& area = areas.workarea[0];
            first = Rect{double(area.x), double(area.y), double(area.width), double(area.height)};
        }
        xcb_ewmh_get_workarea_reply_wipe(&areas);
        if (first) return first;
    }
    const XCBReply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
        m_connection->connection, xcb_get_geometry(m_connection->connection, m_connection->root), nullptr));
    if (!root) return std::nullopt;
    return Rect{0, 0, double(root->width), double(root->height)};
}

bool X11Windows::activate(std::uint32_t window) {
    xcb_ewmh_request_change_active_window(&m_connection->ewmh, 0, window, kSource, XCB_CURRENT_TIME,
                                          XCB_WINDOW_NONE);
    return sync();
}

bool X11Windows::close(std::uint32_t window) {
    xcb_ewmh_request_close_window(&m_connection->ewmh, 0, window, XCB_CURRENT_TIME, kSource);
    return sync();
}

bool X11Windows::minimize(std::uint32_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_connection->wmChangeState;
    event.data.data32[0] = kIconicState;
    xcb_send_event(m_connection->connection, 0, m_connection->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    return sync();
}

bool X11Windows::moveResize(std::uint32_t window, std::optional<Point> origin, std::optional<Size> size) {
    auto flags = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(0);
    const auto add = [&](xcb_ewmh_moveresize_window_opt_flags_t flag) {
        flags = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(flags | flag);
    };
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    if (origin) {
        add(XCB_EWMH_MOVERESIZE_WINDOW_X);
        add(XCB_EWMH_MOVERESIZE_WINDOW_Y);
        x = static_cast<std::uint32_t>(static_cast<std::int32_t>(origin->x));
        y = static_cast<std::uint32_t>(static_cast<std::int32_t>(origin->y));
    }
    if (size) {
        if (!(size->width >= 1 && size->height >= 1 && size->width < 65536 && size->height < 65536))
            return false;
        add(XCB_EWMH_MOVERESIZE_WINDOW_WIDTH);
        add(XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
        width = static_cast<std::uint32_t>(size->width);
        height = static_cast<std::uint32_t>(size->height);
    }
    if (origin && !(std::abs(origin->x) < 65536 && std::abs(origin->y) < 65536)) return false;
    // Static gravity: the given origin is the client area's, not the decorated frame's.
    xcb_ewmh_request_moveresize_window(&m_connection->ewmh, 0, window, XCB_GRAVITY_STATIC, kSource, flags, x,
                                       y, width, height);
    return sync();
}

bool X11Windows::sync() {
    xcb_connection_t* c = m_connection->connection;
    const XCBReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply != nullptr && !xcb_connection_has_error(c);
}

} // namespace vantrel
