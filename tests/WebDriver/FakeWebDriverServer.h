// tests/WebDriver/FakeWebDriverServer.h: a WebDriver server on 127.0.0.1 that records every request and
// answers from a script, for the session tests, the fake driver program and the benchmark.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::webdrivertest {

/// One request as the server received it.
struct RecordedRequest {
    std::string method;
    /// The request target exactly as sent (path and query, still percent-encoded).
    std::string target;
    /// Header fields, names lower-cased, sorted by name (the server keeps them so).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// The client's port: equal for requests on one connection.
    int remotePort = 0;

    /// "METHOD target" and, when there is a body, a space and the body.
    [[nodiscard]] std::string line() const;
    [[nodiscard]] std::optional<std::string> header(const std::string& name) const;
};

/// A scripted answer.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    /// The answer waits until `release` (or the server stops), so that a client's time-out or stop shows.
    bool hang = false;
};

/// The server. Unscripted requests get: GET /status {"value":{"ready":true,...}}, POST /session a new
/// session with `sessionId`, anything else {"value":null}. Thread: any; the server answers on its own
/// threads.
class FakeWebDriverServer {
public:
    /// Listens on the port (0: any free port), after `prepare` has scripted the server, so that even the
    /// first request gets the scripted answer. Throws std::runtime_error when it cannot listen.
    explicit FakeWebDriverServer(int port = 0, std::string sessionId = "fake-session",
                                 const std::function<void(FakeWebDriverServer&)>& prepare = {});
    ~FakeWebDriverServer();
    FakeWebDriverServer(const FakeWebDriverServer&) = delete;
    FakeWebDriverServer& operator=(const FakeWebDriverServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    /// "http://127.0.0.1:<port>".
    [[nodiscard]] std::string base() const;
    [[nodiscard]] const std::string& sessionId() const { return m_sessionId; }

    /// Answers every later request with this method and exact target so.
    void script(const std::string& method, const std::string& target, Reply reply);
    /// Every request so far, in arrival order.
    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    /// `RecordedRequest::line` of every request so far.
    [[nodiscard]] std::vector<std::string> lines() const;
    void clearRequests();
    /// Blocks until `count` requests have arrived; false when they have not within ten seconds.
    bool waitForRequests(std::size_t count) const;
    /// Lets every hanging answer go, now and from now on.
    void release();
    /// Also appends each request to the file, one JSON object per line (for a server in another process).
    void recordTo(std::string path);
    /// Blocks until the server stops (a fake driver program serves until it is ended).
    void serveUntilStopped();

private:
    void answer(const httplib::Request& request, httplib::Response& response);

    std::string m_sessionId;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex; // guards everything below
    mutable std::condition_variable m_changed;
    std::map<std::pair<std::string, std::string>, Reply> m_script;
    std::vector<RecordedRequest> m_requests;
    std::string m_recordPath;
    bool m_released = false;
};

/// The requests a server in another process wrote with `recordTo`, in order.
[[nodiscard]] std::vector<RecordedRequest> readRecordedRequests(const std::string& path);

} // namespace vantrel::webdrivertest
