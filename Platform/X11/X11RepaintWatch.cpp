// Platform/X11/X11RepaintWatch.cpp: the DAMAGE extension's requests, written out as its protocol gives
// them (this system's XCB comes without the extension's bindings), and its reports read.
#include "Platform/X11/X11RepaintWatch.h"

#include "Platform/X11/RepaintReport.h"
#include "Platform/X11/XCBScreen.h"

#include <X11/extensions/damagewire.h>
#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <array>
#include <cmath>
#include <span>

namespace vantrel {

namespace {

// Only the name matters: XCB finds the extension's opcode and events by it.
xcb_extension_t damageExtension = {DAMAGE_NAME, 0};
// Reports kept for the watched point: a press is compared with the latest ones before it.
constexpr std::size_t kKeptReports = 64;
// Every rectangle drawn, reported one by one.
constexpr std::uint8_t kRawRectangles = 0;

// Sends one request of the extension, its words after the header; its sequence number.
unsigned int sendRequest(xcb_connection_t* connection, std::uint8_t minorOpcode, void* body, std::size_t size,
                         bool hasReply) {
    std::array<iovec, 3> parts{};
    parts[2].iov_base = body;
    parts[2].iov_len = size;
    xcb_protocol_request_t request{1, &damageExtension, minorOpcode,
                                   hasReply ? std::uint8_t{0} : std::uint8_t{1}};
    return xcb_send_request(connection, hasReply ? XCB_REQUEST_CHECKED : 0, parts.data() + 2, &request);
}

} // namespace

std::unique_ptr<X11RepaintWatch> X11RepaintWatch::connect() {
    int screenNumber = 0;
    XCBConnection connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get())) return nullptr;
    const xcb_screen_t* screen = connectedScreen(connection.get(), screenNumber);
    if (screen == nullptr) return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection.get(), &damageExtension);
    if (extension == nullptr || !extension->present) return nullptr;
    // The version first, as the protocol asks: the header, then the version this client speaks.
    struct {
        std::uint8_t major = 0, minor = 0;
        std::uint16_t length = 0;
        std::uint32_t majorVersion = 1, minorVersion = 1;
    } version;
    const unsigned int asked =
        sendRequest(connection.get(), X_DamageQueryVersion, &version, sizeof version, true);
    xcb_generic_error_t* error = nullptr;
    const XCBReply<void> reply(xcb_wait_for_reply(connection.get(), asked, &error));
    const XCBReply<xcb_generic_error_t> failed(error);
    if (!reply || failed) return nullptr;
    struct {
        std::uint8_t major = 0, minor = 0;
        std::uint16_t length = 0;
        std::uint32_t damage = 0, drawable = 0;
        std::uint8_t level = kRawRectangles, pad[3] = {};
    } create;
    create.damage = xcb_generate_id(connection.get());
    create.drawable = screen->root;
    const xcb_void_cookie_t created{
        sendRequest(connection.get(), X_DamageCreate, &create, sizeof create, false)};
    if (const XCBReply<xcb_generic_error_t> refused(xcb_request_check(connection.get(), created)); refused)
        return nullptr;
    return std::unique_ptr<X11RepaintWatch>(
        new X11RepaintWatch(std::move(connection), extension->first_event, screen->root));
}

X11RepaintWatch::X11RepaintWatch(XCBConnection connection, std::uint8_t firstEvent, std::uint32_t root)
    : m_connection(std::move(connection))
    , m_firstEvent(firstEvent)
    , m_root(root) {}

void X11RepaintWatch::readReports() {
    while (const XCBReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
        const auto report = repaintReport(
            std::span(reinterpret_cast<const std::uint8_t*>(event.get()), sizeof(xcb_generic_event_t)),
            static_cast<std::uint8_t>(m_firstEvent + XDamageNotify));
        // A report of another drawable (a client may send one) has its area in that drawable's
        // coordinates, not the screen's.
        if (!report || report->drawable != m_root) continue;
        ++m_reports;
        if (m_watched && report->area.contains(*m_watched)) {
            m_drawn.push_back(Drawn{m_reports, report->time});
            if (m_drawn.size() > kKeptReports) m_drawn.pop_front();
        }
    }
}

std::uint64_t X11RepaintWatch::markAt(Point point, std::optional<double> before) {
    const std::lock_guard lock(m_mutex);
    xcb_connection_t* c = m_connection.get();
    // Every report of drawing that the server did before it answers this has come by its answer.
    if (before) {
        const XCBReply<xcb_get_input_focus_reply_t> synced(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    readReports();
    if (m_watched != point) {
        m_watched = point;
        m_drawn.clear();
        // Drawn on now, for all that is known.
        m_watchedSince = ++m_reports;
    }
    if (!before) return m_drawn.empty() ? m_watchedSince : m_drawn.back().mark;
    // The server's clock in milliseconds wraps every 49 days: a report is before the time when the
    // difference, taken in 32 bits, is negative.
    const auto limit = static_cast<std::uint32_t>(std::llround(*before * 1000));
    for (auto drawn = m_drawn.rbegin(); drawn != m_drawn.rend(); ++drawn) {
        if (static_cast<std::int32_t>(drawn->time - limit) < 0) return drawn->mark;
    }
    return m_watchedSince;
}

} // namespace vantrel
