// bench/HTTPBench.cpp: GET requests through the http_request step to a loopback server.
// `HTTPBench --serve` only runs the server (printing its port, serving until standard input closes), so
// another client can be measured against the same server; ORVO_BENCH_URL points the benchmarks at it.
#include "TestSupport/Loopback.h"
#include "TestSupport/QuietDriver.h"
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/HTTPClient.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include "BenchRun.h"
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace vantrel;

/// One-thread HTTP/1.1 server on 127.0.0.1: every connection gets one fixed reply and is closed.
class LoopbackServer {
public:
    LoopbackServer() {
        try {
            const testsupport::LoopbackListener listener = testsupport::listenOnLoopback(128);
            m_socket = listener.socket;
            m_port = listener.port;
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "loopback server: %s\n", error.what());
            std::exit(1);
        }
        m_thread = std::thread([this] { serve(); });
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        m_stopping = true;
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }
    [[nodiscard]] int port() const { return m_port; }

private:
    void serve() {
        static constexpr std::string_view reply =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: 5\r\nConnection: close\r\n\r\nhello";
        while (!m_stopping) {
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            testsupport::readRequestHead(client, request);
            [[maybe_unused]] const ssize_t sent = ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

std::unique_ptr<LoopbackServer> g_server;

std::string benchURL() {
    if (const char* url = std::getenv("ORVO_BENCH_URL"); url != nullptr && *url != '\0') return url;
    if (!g_server) g_server = std::make_unique<LoopbackServer>();
    return "http://127.0.0.1:" + std::to_string(g_server->port()) + "/text";
}

// The whole step: reading properties, the request, decoding and storing the body.
void BM_HTTPStepGet(benchmark::State& state) {
    testsupport::QuietDriver driver;
    WorkflowRunner runner(
        driver, [](const RunEvent&) {}, standardStepHandlers());
    RunScope scope;
    scope.variables = std::make_shared<RunVariables>();
    const Activity step("http_request", "Get", JSONObject{{"url", benchURL()}, {"saveToVariable", "out"}});
    for (auto _ : state)
        executeHTTP(runner, step, scope);
    if (scope.variables->get("out") != "hello") state.SkipWithError("unexpected body");
}
BENCHMARK(BM_HTTPStepGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The client alone, without the step's property reading and storing.
void BM_HTTPClientGet(benchmark::State& state) {
    HTTPClient::Request request;
    request.url = benchURL();
    std::size_t bytes = 0;
    for (auto _ : state) {
        HTTPClient::Response response = HTTPClient::send(request, {});
        bytes += response.body.size();
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_HTTPClientGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) {
        const LoopbackServer server;
        std::cout << server.port() << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
        }
        return 0;
    }
    const int status = vantrel::runBenchmarks(argc, argv);
    g_server.reset();
    return status;
}
