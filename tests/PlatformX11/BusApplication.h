// tests/PlatformX11/BusApplication.h: an application of a test's own on the accessibility bus, answering
// over a private libdbus connection on a thread of its own.
#pragma once

#include <dbus/dbus.h>

#include <functional>
#include <stop_token>
#include <string>
#include <thread>

namespace vantrel::testsupport {

/// Kept as the last member of the test's application, so that its thread, which calls the application's
/// `answer`, ends before any other member goes.
class BusApplication {
public:
    /// Connects to the session's accessibility bus and hands every method call to `answer`, on a thread
    /// of its own; not connected (an empty bus name) where there is no such bus.
    explicit BusApplication(std::function<void(DBusMessage* call)> answer);
    ~BusApplication();
    BusApplication(const BusApplication&) = delete;
    BusApplication& operator=(const BusApplication&) = delete;

    [[nodiscard]] const std::string& busName() const { return m_busName; }
    /// The connection the replies and announcements go out on.
    [[nodiscard]] DBusConnection* connection() const { return m_connection; }

private:
    void serve(const std::stop_token& stop);

    std::function<void(DBusMessage*)> m_answer;
    DBusConnection* m_connection = nullptr;
    std::string m_busName;
    std::jthread m_thread;
};

} // namespace vantrel::testsupport
