// Platform/X11/ATSPIFocusBus.h: the focus events and the applications' answers on a connection of the
// program's own to the accessibility bus, beside the accessibility thread's.
#pragma once

#include "Platform/FocusTally.h"
#include "Platform/X11/GDBusSupport.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace vantrel {

/// What must never wait behind the accessibility thread's requests, which a search through a large
/// window or a busy application can keep for a second: the focus events, taken in as the bus delivers
/// them, and the requests that ask an application whether it has taken in its input.
///
/// The bus hands a connection one sender's messages in the order they were sent, and a connection's
/// filter sees every message before the answer to a later request reaches the caller. So once an
/// application has answered a request made here, every focus event it sent before answering has been
/// counted, whatever the accessibility thread is doing. libatspi's own listener still registers the
/// focus events with the desktop, without which toolkits do not send them. Thread: any.
class ATSPIFocusBus {
public:
    /// What the focus events said last, read at one moment.
    struct Announced {
        /// The focused element by its bus name and object path, as libatspi names the object, and the
        /// changes of the focus counted since the connection was made.
        FocusTally focus;
        /// Its process; 0 when the bus could not tell.
        std::int32_t pid = 0;
    };

    /// A connection to the session's accessibility bus that hears the focus events; null when there is
    /// no such bus.
    [[nodiscard]] static std::unique_ptr<ATSPIFocusBus> connect();
    ATSPIFocusBus(const ATSPIFocusBus&) = delete;
    ATSPIFocusBus& operator=(const ATSPIFocusBus&) = delete;
    ~ATSPIFocusBus();

    /// The focus events heard so far; the element's process is asked of the bus once per application.
    [[nodiscard]] Announced announced();
    /// Counts the element (by its bus name and its name as the focus events give it) as having gained
    /// the focus, as if announced, when the changes heard are still `heardBefore`: the element was found
    /// focused by a search begun then, and a change heard since may have made that answer stale.
    void note(const std::string& busName, const std::string& name, std::uint64_t heardBefore);
    /// An application's answer to one request, and what it said of its focused element.
    struct Answer {
        /// It answered in time, or the desktop lists no application for the process (nothing to answer).
        bool answered = false;
        /// The element the focus events named when the request went out.
        std::string asked;
        /// The role (an `AtspiRole`) of the element the focus events named when the request went out,
        /// as the application answered it; absent when that element was not the application's.
        std::optional<std::uint32_t> focusedRole;
        /// The focused element's application may hand its input to web pages that run in processes of
        /// their own (its toolkit is a browser engine's), or could not say what it is: the focus it
        /// answers with may not yet be the one the page gave the keys it took in.
        bool pagesApart = false;
    };
    /// Whether the process's application answers, within the bound, a request that no cache serves: one
    /// more turn of its event loop. The request asks the role of the element the focus events name, when
    /// it is the application's, else its root's object attributes. Not answered when it fails, times out
    /// or the token is stopped, or when the desktop could not say which application is the process's.
    [[nodiscard]] Answer applicationAnswer(std::int32_t pid, std::chrono::milliseconds bound,
                                           const std::stop_token& stop);

    /// What the connection's filter has heard, shared with it: it may run once more after removal.
    struct Heard;

private:
    struct Root {
        std::string busName;
        std::string path;
    };
    /// What the desktop's list of applications says of one process.
    struct Listed {
        /// The list was read: an absent root means the process has no application on the bus.
        bool read = false;
        std::optional<Root> root;
    };

    ATSPIFocusBus(BusConnection connection, std::shared_ptr<Heard> heard);
    /// The process of the bus name, asked of the bus once; 0 when it cannot tell or the request was
    /// cancelled.
    [[nodiscard]] std::int32_t processOf(const std::string& busName, GCancellable* cancellable = nullptr);
    /// The root object of the process's application, as the desktop lists it; not read when a request was
    /// cancelled.
    [[nodiscard]] Listed rootOf(std::int32_t pid, GCancellable* cancellable);
    /// Whether the application on the bus name is a browser engine's (`Answer::pagesApart`), asked once
    /// per application; absent when it did not answer.
    [[nodiscard]] std::optional<bool>
    browserEngine(const std::string& busName, std::chrono::milliseconds bound, GCancellable* cancellable);

    BusConnection m_connection;
    std::shared_ptr<Heard> m_heard;
    unsigned m_filter = 0;
    std::mutex m_mutex;
    std::map<std::string, std::int32_t, std::less<>> m_pids; // guarded by m_mutex
    std::map<std::int32_t, Root> m_roots;                    // guarded by m_mutex
    std::map<std::string, bool, std::less<>> m_engines;      // guarded by m_mutex
};

} // namespace vantrel
