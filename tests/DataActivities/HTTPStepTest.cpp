// tests/DataActivities/HTTPStepTest.cpp: the http_request step against a real HTTP server on 127.0.0.1.
#include "TestSupport/Loopback.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolCheck.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/DataActivities/ProcessTools.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

std::string gzipped(std::string_view data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

/// What the server saw of the last request.
struct SeenRequest {
    std::string method;
    std::string body;
    httplib::Headers headers;
    [[nodiscard]] std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? "(none)" : found->second;
    }
};

/// A real server on a free loopback port with the routes the step is tried against.
class HTTPStepTest : public testing::Test {
protected:
    void SetUp() override {
        m_server.Get("/text", [this](const httplib::Request& request, httplib::Response& response) {
            remember(request);
            response.set_content("hello", "text/plain");
        });
        auto echo = [this](const httplib::Request& request, httplib::Response& response) {
            remember(request);
            response.set_content("ok", "text/plain");
        };
        m_server.Post("/echo", echo)
            .Put("/echo", echo)
            .Patch("/echo", echo)
            .Delete("/echo", echo)
            .Get("/echo", echo);
        m_server.Get("/status", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.get_param_value("code"));
            if (response.status == 301) response.set_header("Location", "/text");
            const std::string size = request.has_param("size") ? request.get_param_value("size") : "2";
            if (response.status != 204)
                response.set_content(std::string(std::stoul(size), 'e'), "text/plain");
        });
        m_server.Get("/size", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.get_param_value("n")), 'a'),
                                 "application/octet-stream");
        });
        m_server.Get("/bytes", [](const httplib::Request& request, httplib::Response& response) {
            const std::string kind = request.get_param_value("kind");
            if (kind == "latin1") response.set_content("caf\xE9", "text/plain; charset=ISO-8859-1");
            if (kind == "quoted")
                response.set_content("caf\xE9", "text/plain; format=flowed; Charset=\"latin1\"");
            if (kind == "invalid")
                response.set_content("a\xFF"
                                     "b",
                                     "text/plain");
            if (kind == "unknown")
                response.set_content("a\xFF"
                                     "b",
                                     "text/plain; charset=x-orvo-unknown");
            if (kind == "ascii") response.set_content("caf\xE9", "text/plain; charset=us-ascii");
            if (kind == "utf16")
                response.set_content(std::string("\xFF\xFE"
                                                 "h\0i\0",
                                                 6),
                                     "text/plain; charset=utf-16");
        });
        m_server.Get("/gzip", [](const httplib::Request& request, httplib::Response& response) {
            const std::size_t size = std::stoul(request.get_param_value("n"));
            response.set_header("Content-Encoding", "gzip");
            response.set_content(gzipped(std::string(size, 'z')), "application/octet-stream");
        });
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            m_slowEntered = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            response.set_content("late", "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_server.Get("/cookie", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "session=1; Path=/");
            response.set_content("set", "text/plain");
        });
        m_server.Get("/ready", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ready", "text/plain");
        });
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Once a request has been answered the server runs, so `stop` in TearDown reaches it.
        httplib::Client client("127.0.0.1", m_port);
        const auto answer = client.Get("/ready");
        ASSERT_TRUE(answer && answer->status == 200);
    }

    void TearDown() override {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_server.stop();
        m_thread.join();
    }

    void remember(const httplib::Request& request) {
        std::lock_guard lock(m_mutex);
        m_seen = {request.method, request.body, request.headers};
        ++m_hits;
    }
    [[nodiscard]] SeenRequest seen() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    [[nodiscard]] int hits() const {
        std::lock_guard lock(m_mutex);
        return m_hits;
    }
    void waitUntilSlowRequestArrives() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_slowEntered; });
    }

    [[nodiscard]] std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }
    RunOutcome request(JSONObject properties, std::vector<JSONValue> variables = {}) {
        if (!properties.contains("saveToVariable")) properties.set("saveToVariable", "out");
        return m_harness.run({step("s", "http_request", std::move(properties))}, std::move(variables));
    }
    static RunOutcome failure(std::string message) {
        return failedAt("s", "http_request", std::move(message));
    }

    RunHarness m_harness;
    int m_port = 0;

private:
    httplib::Server m_server;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_slowEntered = false;
    bool m_released = false;
    SeenRequest m_seen;
    int m_hits = 0;
};

TEST_F(HTTPStepTest, GetStoresTheBody) {
    EXPECT_EQ(request({{"url", url("/text")}}), RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), "hello");
    EXPECT_EQ(seen().method, "GET");
    EXPECT_EQ(seen().header("Expect"), "(none)");
}

TEST_F(HTTPStepTest, RefusedPropertiesFailBeforeAnythingIsSent) {
    struct Case {
        std::string name;
        JSONObject properties;
        std::string message;
    };
    const std::string ok = url("/text");
    const std::string port = std::to_string(m_port);
    const std::string urlMessage = "Use an HTTP(S) URL without embedded credentials.";
    const std::string timeoutMessage = "HTTP timeout must be between 100 and 300,000 ms.";
    const std::vector<Case> cases = {
        {"Ftp", {{"url", "ftp://127.0.0.1:" + port + "/text"}}, urlMessage},
        {"UserAndPassword", {{"url", "http://ada:secret@127.0.0.1:" + port + "/text"}}, urlMessage},
        {"UserOnly", {{"url", "http://ada@127.0.0.1:" + port + "/text"}}, urlMessage},
        {"NoScheme", {{"url", "127.0.0.1:" + port + "/text"}}, urlMessage},
        {"NotAURL", {{"url", "http://exa mple/"}}, urlMessage},
        {"BlankURL", {{"url", "  "}}, "http_request: url is required."},
        {"UnknownMethod", {{"url", ok}, {"method", "FETCH"}}, "Unknown HTTP method."},
        {"EmptyMethod", {{"url", ok}, {"method", ""}}, "Unknown HTTP method."},
        {"Timeout99", {{"url", ok}, {"timeoutMs", "99"}}, timeoutMessage},
        {"Timeout300001", {{"url", ok}, {"timeoutMs", 300001}}, timeoutMessage},
        {"TimeoutWithUnit", {{"url", ok}, {"timeoutMs", "30s"}}, timeoutMessage},
        {"TimeoutWithSpace", {{"url", ok}, {"timeoutMs", " 100"}}, timeoutMessage},
        {"TimeoutExponent", {{"url", ok}, {"timeoutMs", "1e3"}}, timeoutMessage},
        {"HeadersNotAnObject", {{"url", ok}, {"headers", "[1]"}}, "Headers must be a JSON object."},
        {"HeaderArray",
         {{"url", ok}, {"headers", JSONObject{{"X-List", JSONValue::Array{1}}}}},
         "Headers must be a JSON object of strings."},
        {"HeaderNull",
         {{"url", ok}, {"headers", "{\"X-Null\": null}"}},
         "Headers must be a JSON object of strings."},
        {"HeaderLineBreak",
         {{"url", ok}, {"headers", JSONObject{{"X-A", "a\r\nX-Injected: 1"}}}},
         "Header 'X-A' contains a line break or another control character in its value."},
        {"HeaderLineBreakFromVariable",
         {{"url", ok}, {"headers", "{\"X-A\": \"{{v}}\"}"}},
         "Header 'X-A' contains a line break or another control character in its value."},
        {"HeaderControlCharacter",
         {{"url", ok}, {"headers", JSONObject{{"X-A", std::string("a\x01")}}}},
         "Header 'X-A' contains a line break or another control character in its value."},
        {"HeaderNameWithSpace",
         {{"url", ok}, {"headers", JSONObject{{"Bad Name", "x"}}}},
         "Header name 'Bad Name' is not a valid HTTP field name."},
        {"HeaderNameWithColon",
         {{"url", ok}, {"headers", JSONObject{{"X-A: b", "x"}}}},
         "Header name 'X-A: b' is not a valid HTTP field name."},
        {"HeaderNameWithLineBreak",
         {{"url", ok}, {"headers", JSONObject{{"X\r\nY", "x"}}}},
         "A header name contains a line break or another control character."},
        // The order of the checks: URL, method, time-out, headers; a member's kind before its characters.
        {"URLBeforeMethod", {{"url", "ftp://127.0.0.1:" + port + "/text"}, {"method", "FETCH"}}, urlMessage},
        {"MethodBeforeTimeout",
         {{"url", ok}, {"method", "FETCH"}, {"timeoutMs", "1"}},
         "Unknown HTTP method."},
        {"TimeoutBeforeHeaders", {{"url", ok}, {"timeoutMs", "1"}, {"headers", "[1]"}}, timeoutMessage},
        {"MemberKindBeforeLineBreak",
         {{"url", ok}, {"headers", JSONObject{{"A-Line", "a\r\nb"}, {"Z-Null", JSONValue()}}}},
         "Headers must be a JSON object of strings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable holds the escapes as text: they become a real CR LF only when the JSON is read.
        EXPECT_EQ(request(c.properties, {variable("v", "a\\r\\nX-Injected: 1")}), failure(c.message));
    }
    EXPECT_EQ(hits(), 0);
    EXPECT_EQ(m_harness.value("out"), std::nullopt);
}

TEST_F(HTTPStepTest, AcceptedTimeoutsAndURLForms) {
    // Each form is a time-out long enough for a request to this machine's own server on a loaded
    // machine: what is checked is that the form is taken, not how fast the server answers.
    for (const JSONValue& timeout :
         {JSONValue("2000"), JSONValue(300000), JSONValue("+2500"), JSONValue("{{t}}")}) {
        SCOPED_TRACE(timeout.jsonText());
        EXPECT_EQ(request({{"url", url("/text")}, {"timeoutMs", timeout}}, {variable("t", "5000")}),
                  RunOutcome::completed());
    }
    EXPECT_EQ(request({{"url", "HTTP://127.0.0.1:" + std::to_string(m_port) + "/text"}}),
              RunOutcome::completed());
    EXPECT_EQ(request({{"url", "{{base}}/text"}}, {variable("base", url(""))}), RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), "hello");
}

TEST_F(HTTPStepTest, BodiesAndContentTypeGoOnlyWithPostPutAndPatch) {
    struct Case {
        std::string method;
        std::string sentMethod;
        std::string body;
        std::string contentType;
    };
    const std::vector<Case> cases = {
        {"post", "POST", "é body", "text/plain; charset=utf-8"},
        {"PUT", "PUT", "é body", "text/plain; charset=utf-8"},
        {"patch", "PATCH", "é body", "text/plain; charset=utf-8"},
        {"GET", "GET", "", "(none)"},
        {"delete", "DELETE", "", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(request({{"url", url("/echo")}, {"method", c.method}, {"body", "é {{what}}"}},
                          {variable("what", "body")}),
                  RunOutcome::completed());
        EXPECT_EQ(seen().method, c.sentMethod);
        EXPECT_EQ(seen().body, c.body);
        EXPECT_EQ(seen().header("Content-Type"), c.contentType);
    }
}

TEST_F(HTTPStepTest, HeaderMembersBecomeFields) {
    EXPECT_EQ(request({{"url", url("/echo")},
                       {"method", "POST"},
                       {"headers", JSONObject{{"Accept", "text/x-test"},
                                              {"X-Number", 5},
                                              {"X-Whole", 2.0},
                                              {"X-Fraction", 2.5},
                                              {"X-Large", 1e15},
                                              {"X-Flag", true},
                                              {"content-type", "application/json"}}}}),
              RunOutcome::completed());
    const SeenRequest got = seen();
    EXPECT_EQ(got.header("Accept"), "text/x-test");
    EXPECT_EQ(got.header("X-Number"), "5");
    EXPECT_EQ(got.header("X-Whole"), "2");
    EXPECT_EQ(got.header("X-Fraction"), "2.5");
    EXPECT_EQ(got.header("X-Large"), "1000000000000000"); // plain digits across the 64-bit range
    EXPECT_EQ(got.header("X-Flag"), "true");
    EXPECT_EQ(got.headers.count("Content-Type"), 1U);
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    // Blank header text counts as no headers.
    EXPECT_EQ(request({{"url", url("/echo")}, {"headers", " \n "}}), RunOutcome::completed());
}

TEST_F(HTTPStepTest, NothingIsKeptBetweenSteps) {
    EXPECT_EQ(m_harness.run({step("a", "http_request", {{"url", url("/cookie")}}),
                             step("b", "http_request", {{"url", url("/echo")}})}),
              RunOutcome::completed());
    EXPECT_EQ(seen().header("Cookie"), "(none)");
}

TEST_F(HTTPStepTest, StatusOutside2xxFailsAndRedirectsAreNotFollowed) {
    for (int code : {301, 302, 404, 500}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(request({{"url", url("/status?code=" + std::to_string(code))}}),
                  failure("HTTP request returned status " + std::to_string(code) + "; no retry was made."));
    }
    EXPECT_EQ(hits(), 0); // the redirect target was never asked for
    // The status is judged before the size.
    EXPECT_EQ(request({{"url", url("/status?code=500&size=5000000")}}),
              failure("HTTP request returned status 500; no retry was made."));
    EXPECT_EQ(m_harness.value("out"), std::nullopt);
}

TEST_F(HTTPStepTest, NoContentStoresTheEmptyText) {
    EXPECT_EQ(request({{"url", url("/status?code=204")}}), RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), "");
}

TEST_F(HTTPStepTest, BodyCapIsFourMiBAlsoAfterDecompression) {
    EXPECT_EQ(request({{"url", url("/size?n=4194304")}}), RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out").value_or("").size(), 4'194'304U);
    EXPECT_EQ(request({{"url", url("/size?n=4194305")}, {"saveToVariable", "big"}}),
              failure("HTTP response exceeds 4 MiB."));
    EXPECT_EQ(request({{"url", url("/gzip?n=4194304")}, {"saveToVariable", "zipped"}}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.value("zipped"), std::string(4'194'304, 'z'));
    // A few kilobytes on the wire that decode to far more than the cap.
    EXPECT_EQ(request({{"url", url("/gzip?n=67108864")}, {"saveToVariable", "bomb"}}),
              failure("HTTP response exceeds 4 MiB."));
    EXPECT_EQ(m_harness.value("big"), std::nullopt);
    EXPECT_EQ(m_harness.value("bomb"), std::nullopt);
}

TEST_F(HTTPStepTest, CharsetsDecodeTheBody) {
    struct Case {
        std::string kind;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"latin1", "café"},
        {"quoted", "café"},
        {"invalid", "a\uFFFD"
                    "b"},
        {"unknown", "a\uFFFD"
                    "b"},
        {"ascii", "caf\uFFFD"}, // bytes that do not fit the named charset fall back to UTF-8
        {"utf16", "hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(request({{"url", url("/bytes?kind=" + c.kind)}}), RunOutcome::completed());
        EXPECT_EQ(m_harness.value("out"), c.expected);
    }
}

TEST_F(HTTPStepTest, IdleServerTimesOut) {
    EXPECT_EQ(request({{"url", url("/slow")}, {"timeoutMs", 300}}),
              failure("HTTP request timed out; no retry was made."));
}

TEST_F(HTTPStepTest, StoppingTheRunCancelsASlowRequest) {
    std::thread stopper([this] {
        waitUntilSlowRequestArrives();
        m_harness.runner.requestStop();
    });
    const RunOutcome outcome = request({{"url", url("/slow")}, {"timeoutMs", 60000}});
    stopper.join();
    EXPECT_EQ(outcome, RunOutcome::stopped());
    EXPECT_EQ(m_harness.value("out"), std::nullopt);
}

/// A listening socket that takes one request, never answers it, and notes whether the client hangs up.
class SilentServer {
public:
    SilentServer() {
        const testsupport::LoopbackListener listener = testsupport::listenOnLoopback(4);
        m_socket = listener.socket;
        m_port = listener.port;
        m_thread = std::thread([this] {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            testsupport::readRequestHead(client, request);
            char buffer[4096];
            {
                std::lock_guard lock(m_mutex);
                m_arrived = true;
            }
            m_changed.notify_all();
            // Bounded, so a client that never hangs up fails the test instead of holding it.
            pollfd entry{client, POLLIN, 0};
            while (::poll(&entry, 1, 10'000) == 1) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    m_hungUp = true;
                    break;
                }
            }
            ::close(client);
        });
    }
    ~SilentServer() {
        ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_socket);
    }
    void waitForRequest() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_arrived; });
    }
    /// Whether the client closed the connection; call after the step has ended.
    bool clientHungUp() {
        if (m_thread.joinable()) m_thread.join();
        return m_hungUp;
    }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/silent"; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_hungUp = false;
};

TEST_F(HTTPStepTest, StoppingTheRunDropsTheConnection) {
    SilentServer server;
    std::thread stopper([&] {
        server.waitForRequest();
        m_harness.runner.requestStop();
    });
    const RunOutcome outcome = request({{"url", server.url()}, {"timeoutMs", 300000}});
    stopper.join();
    EXPECT_EQ(outcome, RunOutcome::stopped());
    EXPECT_TRUE(server.clientHungUp());
    EXPECT_EQ(m_harness.value("out"), std::nullopt);
}

/// A listening socket that answers one connection with a fixed reply and keeps the request's bytes.
class RawServer {
public:
    explicit RawServer(std::string reply)
        : m_reply(std::move(reply)) {
        const testsupport::LoopbackListener listener = testsupport::listenOnLoopback(4);
        m_socket = listener.socket;
        port = listener.port;
        m_thread = std::thread([this] {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0) return;
            testsupport::readRequestHead(client, m_request);
            char buffer[4096];
            // Read the whole body too: closing with unread bytes would reset the connection under the reply.
            const std::size_t head = m_request.find("\r\n\r\n");
            const std::size_t field = m_request.find("Content-Length: ");
            if (head != std::string::npos && field != std::string::npos && field < head) {
                const std::size_t total = head + 4 + std::stoul(m_request.substr(field + 16));
                while (m_request.size() < total) {
                    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                    if (got <= 0) break;
                    m_request.append(buffer, static_cast<std::size_t>(got));
                }
            }
            [[maybe_unused]] const ssize_t sent =
                ::send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            ::close(client);
        });
    }
    ~RawServer() {
        ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_socket);
    }
    /// The request as received; call after the step has ended.
    std::string request() {
        if (m_thread.joinable()) m_thread.join();
        return m_request;
    }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/raw"; }
    int port = 0;

private:
    std::string m_reply;
    std::string m_request;
    int m_socket = -1;
    std::thread m_thread;
};

TEST_F(HTTPStepTest, ServerThatDoesNotSpeakHTTP) {
    RawServer server("SSH-2.0-Orvo\r\nnot a web server\r\n");
    EXPECT_EQ(request({{"url", server.url()}}), failure("The server did not answer over HTTP."));
}

TEST_F(HTTPStepTest, FieldsOnTheWire) {
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    EXPECT_EQ(request({{"url", server.url()},
                       {"method", "PUT"},
                       {"body", std::string(2'000'000, 'b')},
                       {"headers", JSONObject{{"X-Empty", ""}, {"X-Tab", "a\tb"}}}}),
              RunOutcome::completed());
    const std::string head = server.request();
    EXPECT_THAT(head, testing::StartsWith("PUT /raw HTTP/1.1\r\n"));
    EXPECT_THAT(head, testing::HasSubstr("\r\nX-Empty:\r\n"));
    EXPECT_THAT(head, testing::HasSubstr("\r\nX-Tab: a\tb\r\n"));
    EXPECT_THAT(head, testing::HasSubstr("\r\nContent-Type: text/plain; charset=utf-8\r\n"));
    EXPECT_THAT(head, testing::HasSubstr("\r\nContent-Length: 2000000\r\n"));
    // A large body is sent at once, without waiting for "100 Continue".
    EXPECT_THAT(head, testing::Not(testing::HasSubstr("Expect:")));
    EXPECT_EQ(head.size() - head.find("\r\n\r\n") - 4, 2'000'000U);
    EXPECT_EQ(m_harness.value("out"), "ok");
}

TEST_F(HTTPStepTest, RefusedConnectionGivesTheTransportDescription) {
    // A port that was free a moment ago and has no listener now.
    const int port = testsupport::freeLoopbackPort();
    const RunOutcome outcome = request({{"url", "http://127.0.0.1:" + std::to_string(port) + "/"}});
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
    EXPECT_THAT(outcome.message,
                testing::StartsWith("Failed to connect to 127.0.0.1 port " + std::to_string(port)));
    EXPECT_THAT(outcome.message, testing::EndsWith("Couldn't connect to server."));
}

TEST(HTTPStepTLSTest, CertificatesAreAlwaysVerified) {
    if (const auto missing = missingTool(Tool::openssl)) GTEST_SKIP() << *missing;
    const std::string openssl = "/usr/bin/openssl";
    const testsupport::TemporaryFolder temporary("orvo-tls-test-");
    const std::string folder = temporary.path();
    const auto made =
        ProcessTools::run(openssl,
                          {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem", "-days",
                           "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                          {.timeout = 60}, {});
    ASSERT_EQ(made.status, 0) << made.error;
    httplib::SSLServer server((folder + "/cert.pem").c_str(), (folder + "/key.pem").c_str());
    int hits = 0;
    server.Get("/text", [&](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content("secret", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });

    RunHarness harness;
    const RunOutcome outcome = harness.run(
        {step("s", "http_request",
              {{"url", "https://127.0.0.1:" + std::to_string(port) + "/text"}, {"saveToVariable", "out"}})});
    server.stop();
    thread.join();

    EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
    EXPECT_THAT(outcome.message, testing::HasSubstr("certificate"));
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(harness.value("out"), std::nullopt);
}

} // namespace
} // namespace vantrel
