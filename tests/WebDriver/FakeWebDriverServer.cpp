// tests/WebDriver/FakeWebDriverServer.cpp: the recording, scripted WebDriver server.
#include "WebDriver/FakeWebDriverServer.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Text.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantrel::webdrivertest {

namespace {

// Fields the server library adds to a request's headers itself.
bool isServerNote(const std::string& name) {
    return name == "remote_addr" || name == "remote_port" || name == "local_addr" || name == "local_port";
}

JSONValue encoded(const RecordedRequest& request) {
    JSONValue::Array headers;
    for (const auto& [name, value] : request.headers)
        headers.emplace_back(JSONValue::Array{JSONValue(name), JSONValue(value)});
    return JSONValue(JSONObject{{"method", request.method},
                                {"target", request.target},
                                {"headers", std::move(headers)},
                                {"body", request.body},
                                {"remotePort", request.remotePort}});
}

} // namespace

std::string RecordedRequest::line() const {
    return body.empty() ? method + " " + target : method + " " + target + " " + body;
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        if (field == lowercased(name)) return value;
    }
    return std::nullopt;
}

FakeWebDriverServer::FakeWebDriverServer(int port, std::string sessionId,
                                         const std::function<void(FakeWebDriverServer&)>& prepare)
    : m_sessionId(std::move(sessionId)) {
    if (prepare) prepare(*this);
    // One connection may carry every request of a test or a benchmark.
    m_server.set_keep_alive_max_count(100'000'000);
    m_server.set_keep_alive_timeout(60);
    // Headers and body go out as separate writes; without this each answer waits for a delayed ACK.
    m_server.set_tcp_nodelay(true);
    // Every path, including decoded ones holding line breaks; the handlers run once the body is read.
    const std::string everything = R"([\s\S]*)";
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
    };
    m_server.Get(everything, handler);
    m_server.Post(everything, handler);
    m_server.Delete(everything, handler);
    m_server.Put(everything, handler);
    m_server.Patch(everything, handler);
    if (port == 0) {
        m_port = m_server.bind_to_any_port("127.0.0.1");
    } else if (m_server.bind_to_port("127.0.0.1", port)) {
        m_port = port;
    }
    if (m_port <= 0) throw std::runtime_error("the fake WebDriver server could not listen");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Stopping works only once the server runs.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeWebDriverServer::~FakeWebDriverServer() {
    release();
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string FakeWebDriverServer::base() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void FakeWebDriverServer::script(const std::string& method, const std::string& target, Reply reply) {
    std::lock_guard lock(m_mutex);
    m_script[{method, target}] = std::move(reply);
}

std::vector<RecordedRequest> FakeWebDriverServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> FakeWebDriverServer::lines() const {
    std::vector<std::string> result;
    for (const RecordedRequest& request : requests())
        result.push_back(request.line());
    return result;
}

void FakeWebDriverServer::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool FakeWebDriverServer::waitForRequests(std::size_t count) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_requests.size() >= count; });
}

void FakeWebDriverServer::release() {
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

void FakeWebDriverServer::recordTo(std::string path) {
    std::lock_guard lock(m_mutex);
    m_recordPath = std::move(path);
}

void FakeWebDriverServer::serveUntilStopped() {
    if (m_thread.joinable()) m_thread.join();
}

void FakeWebDriverServer::answer(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    recorded.body = request.body;
    recorded.remotePort = request.remote_port;
    for (const auto& [name, value] : request.headers) {
        std::string lower = lowercased(name);
        if (!isServerNote(lower)) recorded.headers.emplace_back(std::move(lower), value);
    }

    Reply reply;
    reply.body = R"({"value":null})";
    if (request.method == "GET" && request.target == "/status") {
        reply.body = R"({"value":{"message":"The fake driver is ready.","ready":true}})";
    } else if (request.method == "POST" && request.target == "/session") {
        reply.body = R"({"value":{"capabilities":{},"sessionId":")" + m_sessionId + R"("}})";
    }
    std::unique_lock lock(m_mutex);
    if (const auto scripted = m_script.find({request.method, request.target}); scripted != m_script.end())
        reply = scripted->second;
    if (!m_recordPath.empty())
        std::ofstream(m_recordPath, std::ios::app) << encoded(recorded).jsonText() << '\n';
    m_requests.push_back(std::move(recorded));
    m_changed.notify_all();
    if (reply.hang) m_changed.wait(lock, [this] { return m_released; });
    lock.unlock();

    response.status = reply.status;
    response.set_content(reply.body, reply.contentType.c_str());
}

std::vector<RecordedRequest> readRecordedRequests(const std::string& path) {
    std::vector<RecordedRequest> requests;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const JSONValue value = JSONValue::parse(line);
        RecordedRequest request;
        request.method = *value["method"]->asString();
        request.target = *value["target"]->asString();
        request.body = *value["body"]->asString();
        request.remotePort = static_cast<int>(*value["remotePort"]->intValue());
        for (const JSONValue& header : *value["headers"]->asArray())
            request.headers.emplace_back(*(*header.asArray())[0].asString(),
                                         *(*header.asArray())[1].asString());
        requests.push_back(std::move(request));
    }
    return requests;
}

} // namespace vantrel::webdrivertest
