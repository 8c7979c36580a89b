// tests/TestSupport/PageServer.h: pages served on 127.0.0.1 by a test, for a browser to load (header only,
// so that only the programs that serve pages link cpp-httplib).
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace vantrel::testsupport {

/// Serves pages on 127.0.0.1, at a port the system picks, with the routes the test sets up; stops with
/// this object. The routes run on the server's threads.
class PageServer {
public:
    explicit PageServer(const std::function<void(httplib::Server&)>& routes) {
        routes(m_server);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PageServer() {
        m_server.stop();
        m_thread.join();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    [[nodiscard]] std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace vantrel::testsupport
