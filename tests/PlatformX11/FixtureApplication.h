// tests/PlatformX11/FixtureApplication.h: a fixture application of tests/Platform/fixtures started for one
// test, its printed state changes read as they come, and ended with the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel::testsupport {

/// The fixture applications: a Qt Widgets, a GTK 3 and a GTK 4 window with the same controls, and a GTK 3
/// window whose one list states a huge number of items, actions and characters (`crowd`).
enum class Toolkit { qt, gtk, gtk4, crowd };

/// The toolkit's name in a test's name.
[[nodiscard]] std::string toolkitName(Toolkit toolkit);

/// One running fixture. It is ended (SIGKILL, then reaped) when this object goes, so no process is
/// left behind by a failing test. Thread: the test's; the reader thread only appends lines.
class FixtureApplication {
public:
    /// Starts the fixture with the arguments and waits until it printed "ready"; `started()` tells
    /// whether it did.
    explicit FixtureApplication(Toolkit toolkit, std::vector<std::string> arguments = {});
    ~FixtureApplication();
    FixtureApplication(const FixtureApplication&) = delete;
    FixtureApplication& operator=(const FixtureApplication&) = delete;

    [[nodiscard]] bool started() const { return m_started; }
    [[nodiscard]] pid_t pid() const { return m_pid; }
    /// The window title of the fixture.
    [[nodiscard]] std::string title() const;
    /// Waits (at most ten seconds) until the fixture printed exactly this line since it started.
    [[nodiscard]] bool printed(std::string_view line);
    /// Every line printed so far.
    [[nodiscard]] std::vector<std::string> lines();
    /// Ends it now and reaps it.
    void stop();

private:
    Toolkit m_toolkit;
    pid_t m_pid = -1;
    int m_output = -1;
    bool m_started = false;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_closed = false;
};

/// Asks again (every 20 ms, processing the test's Qt events) until the predicate holds or ten seconds
/// passed; whether it held.
[[nodiscard]] bool eventually(const std::function<bool()>& predicate,
                              std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace vantrel::testsupport
