// Platform/X11/ATSPIFocusBus.cpp: the focus events counted by a filter of the connection, and requests
// made from the calling thread.
#include "Platform/X11/ATSPIFocusBus.h"

#include "Platform/AccessibilityTree.h"
#include "Platform/X11/FocusEvent.h"
#include "Platform/X11/ObjectReference.h"
#include "Platform/X11/StopCancellable.h"

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

constexpr const char* kDaemonName = "org.freedesktop.DBus";
constexpr const char* kDaemonPath = "/org/freedesktop/DBus";
constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";
// Applications come and go during a long session; what is known of them is forgotten past this.
constexpr std::size_t kKnownApplications = 512;

[[nodiscard]] int milliseconds(std::chrono::milliseconds duration) {
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(duration.count(), 1));
}

[[nodiscard]] Variant call(GDBusConnection* connection, const char* destination, const char* path,
                           const char* interface, const char* method, GVariant* arguments,
                           const GVariantType* replyType, std::chrono::milliseconds timeout,
                           GCancellable* cancellable = nullptr) {
    return callMethod(connection, destination, path, interface, method, arguments, replyType,
                      milliseconds(timeout), cancellable);
}

} // namespace

struct ATSPIFocusBus::Heard {
    std::mutex mutex;
    FocusTally focus;    // guarded by mutex
    std::string busName; // guarded by mutex: the focused element's, empty when none has the focus
};

namespace {

// On the bus's own thread, for every message in the order the connection receives it.
GDBusMessage* onMessage(GDBusConnection* /*connection*/, GDBusMessage* message, gboolean incoming,
                        gpointer data) {
    if (incoming == FALSE) return message;
    const std::optional<FocusEvent> event = FocusEvent::of(message);
    if (!event) return message;
    auto& heard = **static_cast<std::shared_ptr<ATSPIFocusBus::Heard>*>(data);
    const std::lock_guard lock(heard.mutex);
    if (event->gained) {
        if (heard.focus.gain(event->name)) heard.busName = event->busName;
    } else if (heard.focus.lose(event->name)) {
        heard.busName.clear();
    }
    return message;
}

void forgetHeard(gpointer data) {
    delete static_cast<std::shared_ptr<ATSPIFocusBus::Heard>*>(data);
}

} // namespace

std::unique_ptr<ATSPIFocusBus> ATSPIFocusBus::connect() {
    const BusConnection session = sessionBus();
    const auto address = accessibilityBusAddress(session.get(), milliseconds(kSystemWideRequestTimeout));
    if (!address) return nullptr;
    BusConnection connection = connectToBus(*address);
    if (!connection) return nullptr;
    std::unique_ptr<ATSPIFocusBus> bus(new ATSPIFocusBus(std::move(connection), std::make_shared<Heard>()));
    // Signals reach a connection only when it asks for them.
    constexpr const char* kRule =
        "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged',arg0='focused'";
    if (!call(bus->m_connection.get(), kDaemonName, kDaemonPath, kDaemonName, "AddMatch",
              g_variant_new("(s)", kRule), nullptr, kSystemWideRequestTimeout))
        return nullptr;
    return bus;
}

ATSPIFocusBus::ATSPIFocusBus(BusConnection connection, std::shared_ptr<Heard> heard)
    : m_connection(std::move(connection))
    , m_heard(std::move(heard)) {
    // The filter may still run once removed: it holds the heard focus itself, freed by the bus.
    m_filter = g_dbus_connection_add_filter(m_connection.get(), onMessage,
                                            new std::shared_ptr<Heard>(m_heard), forgetHeard);
}

ATSPIFocusBus::~ATSPIFocusBus() {
    g_dbus_connection_remove_filter(m_connection.get(), m_filter);
    g_dbus_connection_close_sync(m_connection.get(), nullptr, nullptr);
}

ATSPIFocusBus::Announced ATSPIFocusBus::announced() {
    Announced announced;
    std::string busName;
    {
        const std::lock_guard lock(m_heard->mutex);
        announced.focus = m_heard->focus;
        busName = m_heard->busName;
    }
    if (!busName.empty()) announced.pid = processOf(busName);
    return announced;
}

void ATSPIFocusBus::note(const std::string& busName, const std::string& name, std::uint64_t heardBefore) {
    const std::lock_guard lock(m_heard->mutex);
    if (m_heard->focus.announcements == heardBefore && m_heard->focus.gain(name)) m_heard->busName = busName;
}

std::int32_t ATSPIFocusBus::processOf(const std::string& busName, GCancellable* cancellable) {
    {
        const std::lock_guard lock(m_mutex);
        if (const auto known = m_pids.find(busName); known != m_pids.end()) return known->second;
    }
    const Variant reply = call(m_connection.get(), kDaemonName, kDaemonPath, kDaemonName,
                               "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()),
                               G_VARIANT_TYPE("(u)"), kSystemWideRequestTimeout, cancellable);
    if (!reply) return 0;
    guint32 pid = 0;
    g_variant_get(reply.get(), "(u)", &pid);
    const std::lock_guard lock(m_mutex);
    if (m_pids.size() >= kKnownApplications) m_pids.clear();
    m_pids.insert_or_assign(busName, static_cast<std::int32_t>(pid));
    return static_cast<std::int32_t>(pid);
}

std::optional<bool> ATSPIFocusBus::browserEngine(const std::string& busName, std::chrono::milliseconds bound,
                                                 GCancellable* cancellable) {
    {
        const std::lock_guard lock(m_mutex);
        if (const auto known = m_engines.find(busName); known != m_engines.end()) return known->second;
    }
    const Variant reply =
        call(m_connection.get(), busName.c_str(), kRootPath, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.a11y.atspi.Application", "ToolkitName"), G_VARIANT_TYPE("(v)"), bound,
             cancellable);
    if (!reply) return std::nullopt;
    Variant value(g_variant_get_child_value(reply.get(), 0));
    Variant inner(g_variant_get_variant(value.get()));
    // The engines that run web pages in processes of their own: Firefox's and Chromium's (and the
    // browsers built on them) name themselves so.
    const std::string_view toolkit = g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_STRING)
                                         ? g_variant_get_string(inner.get(), nullptr)
                                         : "";
    const bool engine = toolkit == "Gecko" || toolkit == "Chromium";
    const std::lock_guard lock(m_mutex);
    if (m_engines.size() >= kKnownApplications) m_engines.clear();
    m_engines.insert_or_assign(busName, engine);
    return engine;
}

ATSPIFocusBus::Listed ATSPIFocusBus::rootOf(std::int32_t pid, GCancellable* cancellable) {
    {
        const std::lock_guard lock(m_mutex);
        if (const auto known = m_roots.find(pid); known != m_roots.end()) return {true, known->second};
    }
    const Variant reply =
        call(m_connection.get(), kRegistryName, kRootPath, kAccessibleInterface, "GetChildren", nullptr,
             G_VARIANT_TYPE("(a(so))"), kSystemWideRequestTimeout, cancellable);
    if (!reply) return {};
    GVariantIter* children = nullptr;
    g_variant_get(reply.get(), "(a(so))", &children);
    std::optional<Root> found;
    const gchar* busName = nullptr;
    const gchar* path = nullptr;
    while (g_variant_iter_loop(children, "(&s&o)", &busName, &path)) {
        // The application's root is asked by that name and path later: a malformed one names none.
        if (!found && ObjectReference::of(busName, path) && processOf(busName, cancellable) == pid)
            found = Root{busName, path};
    }
    g_variant_iter_free(children);
    if (!found) return {true, std::nullopt};
    const std::lock_guard lock(m_mutex);
    if (m_roots.size() >= kKnownApplications) m_roots.clear();
    m_roots.insert_or_assign(pid, *found);
    return {true, found};
}

ATSPIFocusBus::Answer ATSPIFocusBus::applicationAnswer(std::int32_t pid, std::chrono::milliseconds bound,
                                                       const std::stop_token& stop) {
    Answer answer;
    std::string focusedBus;
    std::string focusedPath;
    {
        const std::lock_guard lock(m_heard->mutex);
        answer.asked = m_heard->focus.name;
        focusedBus = m_heard->busName;
        if (!focusedBus.empty() && answer.asked.size() > focusedBus.size())
            focusedPath = answer.asked.substr(focusedBus.size());
    }
    if (stop.stop_requested()) return answer;
    const StopCancellable cancellable(stop);
    // The role is never taken from a cache on this connection: the application itself answers, and it
    // says what its focused element is at that turn of its loop (a field shown or hidden in place
    // changes its role between a plain and a password text).
    if (!focusedPath.empty() && processOf(focusedBus, cancellable.get()) == pid) {
        if (const Variant reply =
                call(m_connection.get(), focusedBus.c_str(), focusedPath.c_str(), kAccessibleInterface,
                     "GetRole", nullptr, G_VARIANT_TYPE("(u)"), bound, cancellable.get())) {
            guint32 role = 0;
            g_variant_get(reply.get(), "(u)", &role);
            answer.answered = true;
            answer.focusedRole = role;
            answer.pagesApart = browserEngine(focusedBus, bound, cancellable.get()).value_or(true);
            return answer;
        }
        // The element may have gone; the application's root still tells whether it answers.
        if (stop.stop_requested()) return answer;
    }
    // Not known to have answered when the desktop could not be asked which application is its.
    const Listed listed = rootOf(pid, cancellable.get());
    if (!listed.read) return answer;
    if (!listed.root) {
        answer.answered = true;
        return answer;
    }
    if (stop.stop_requested()) return answer;
    // Object attributes are among the values no cache keeps. A busy application may take long over one
    // answer; nothing else waits on this connection meanwhile.
    if (call(m_connection.get(), listed.root->busName.c_str(), listed.root->path.c_str(),
             kAccessibleInterface, "GetAttributes", nullptr, nullptr, bound, cancellable.get())) {
        answer.answered = true;
        return answer;
    }
    // Its name may have gone with it: the desktop is asked again next time.
    const std::lock_guard lock(m_mutex);
    m_roots.erase(pid);
    return answer;
}

} // namespace vantrel
