// bench/WebDriverBench.cpp: WebDriver command round trips against the fake WebDriver server on 127.0.0.1,
// on the session's kept connection and on a fresh connection per request; and with real headless
// Chromium, the time from `start` to a loaded page and from `close` until no process of the session's
// group is left.
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "BenchRun.h"
#include "WebDriver/FakeWebDriverServer.h"
#include "WebDriver/WebDriverTestSupport.h"
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace vantrel;
using webdrivertest::FakeWebDriverServer;

/// A session whose driver is the fake server.
class ServerSession : public WebDriverSession {
public:
    ServerSession(const std::string& base, const std::string& id)
        : WebDriverSession(base, id, "/tmp") {}
};

void BM_CallKeptConnection(benchmark::State& state) {
    FakeWebDriverServer server;
    server.script("GET", "/session/fake-session/title", {200, R"({"value":"Start"})"});
    ServerSession session(server.base(), server.sessionId());
    JSONValue title;
    for (auto _ : state) {
        title = session.call("GET", "/title", std::nullopt, {});
        benchmark::DoNotOptimize(title);
    }
    if (title.stringValue() != "Start") state.SkipWithError("unexpected reply");
}
BENCHMARK(BM_CallKeptConnection)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_CallFreshConnection(benchmark::State& state) {
    FakeWebDriverServer server;
    server.script("GET", "/session/fake-session/title", {200, R"({"value":"Start"})"});
    JSONValue reply;
    for (auto _ : state) {
        HTTPClient::Connection connection;
        reply = WebDriverSession::request(connection, server.base(), "GET", "/session/fake-session/title",
                                          std::nullopt, WebDriverSession::kCommandTimeout, {});
        benchmark::DoNotOptimize(reply);
    }
    if (!reply["value"] || reply["value"]->stringValue() != "Start") state.SkipWithError("unexpected reply");
}
BENCHMARK(BM_CallFreshConnection)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

/// Headless Chromium as the tests run it, and a page to load.
class Chromium {
public:
    Chromium() {
        webdrivertest::writeFile(
            m_wrapper,
            "#!/bin/sh\nexec /usr/bin/chromium --no-sandbox --disable-gpu --disable-dev-shm-usage "
            "--disable-background-networking --disable-component-update --disable-sync --no-first-run "
            "--user-data-dir=" +
                webdrivertest::shellQuoted(m_folder / "profile") + " \"$@\"\n",
            0755);
        m_pages.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!DOCTYPE html><title>Start</title><h1 id='title'>Hello</h1>",
                                 "text/html; charset=utf-8");
        });
        m_port = m_pages.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_pages.listen_after_bind(); });
        while (!m_pages.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Chromium() {
        m_pages.stop();
        m_thread.join();
    }
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    [[nodiscard]] WebDriverSession::Options options() const {
        WebDriverSession::Options options;
        options.browser = "chrome";
        options.headless = true;
        options.browserPath = m_wrapper;
        options.downloadDirectory = m_folder / "downloads";
        return options;
    }
    [[nodiscard]] std::string page() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    /// Starts a session and loads the page.
    std::unique_ptr<WebDriverSession> open() const {
        auto session = WebDriverSession::start(options(), {}, {});
        (void)session->navigate(page(), {});
        return session;
    }

private:
    webdrivertest::Folder m_folder{"orvo-webdriver-bench-"};
    std::string m_wrapper = m_folder / "chromium-wrapper";
    httplib::Server m_pages;
    int m_port = 0;
    std::thread m_thread;
};

// Orphans of an ended group come to this program (see main); reaping them keeps the process table clean.
void reapOrphans() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

void BM_ChromiumStartToPage(benchmark::State& state) {
    const Chromium chromium;
    for (auto _ : state) {
        std::unique_ptr<WebDriverSession> session = chromium.open();
        state.PauseTiming();
        session->close();
        reapOrphans();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChromiumStartToPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ChromiumCloseUntilGroupGone(benchmark::State& state) {
    const Chromium chromium;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<WebDriverSession> session = chromium.open();
        const pid_t group = *session->driverProcess();
        state.ResumeTiming();
        session->close();
        while (!webdrivertest::groupMembers(group).empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.PauseTiming();
        reapOrphans();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChromiumCloseUntilGroupGone)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Browser processes orphaned when a session's group ends come here rather than to the system's first
    // process, which may not reap them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const int status = vantrel::runBenchmarks(argc, argv);
    reapOrphans();
    return status;
}
