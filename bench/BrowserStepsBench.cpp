// bench/BrowserStepsBench.cpp: browser steps through the dispatcher against real headless Chromium on a
// served page: one click on a ready button, find_elements over 1,000 matches and extract_table of 100 rows
// of 10 cells, each set against a bare GET /status round trip to the same driver in the same run; and the
// same list and table against the fake WebDriver server, where the driver costs next to nothing, to show
// what the steps themselves add to each request.
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "BenchRun.h"
#include "WebDriver/FakeWebDriverServer.h"
#include "WebDriver/WebDriverTestSupport.h"
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace vantrel;

std::string benchPage() {
    std::string page = "<!DOCTYPE html><html><body><button id='go' onclick='++window.clicks'>Go</button><ul>";
    for (int item = 0; item < 1000; ++item)
        page += "<li class='item'>item " + std::to_string(item) + "</li>";
    page += "</ul><table id='grid'>";
    for (int row = 0; row < 100; ++row) {
        page += "<tr>";
        for (int cell = 0; cell < 10; ++cell)
            page += (row == 0 ? "<th>c" : "<td>") + std::to_string(row * 10 + cell) +
                    (row == 0 ? "</th>" : "</td>");
        page += "</tr>";
    }
    return page + "</table><script>window.clicks = 0;</script></body></html>";
}

/// One headless Chromium session on the page, shared by every benchmark of the run, with a runner to
/// dispatch steps through.
class BrowserBench {
public:
    BrowserBench() {
        webdrivertest::writeFile(
            m_wrapper,
            "#!/bin/sh\nexec /usr/bin/chromium --no-sandbox --disable-gpu --disable-dev-shm-usage "
            "--disable-background-networking --disable-component-update --disable-sync --no-first-run "
            "--user-data-dir=" +
                webdrivertest::shellQuoted(m_folder / "profile") + " \"$@\"\n",
            0755);
        m_pages.Get("/", [page = benchPage()](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html; charset=utf-8");
        });
        m_port = m_pages.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_pages.listen_after_bind(); });
        while (!m_pages.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        WebDriverSession::Options options;
        options.browser = "chrome";
        options.headless = true;
        options.browserPath = m_wrapper;
        options.downloadDirectory = m_folder / "downloads";
        m_session = WebDriverSession::start(options, {}, {});
        (void)m_session->navigate("http://127.0.0.1:" + std::to_string(m_port) + "/", {});
        m_scope.variables = std::make_shared<RunVariables>();
        m_scope.browser = m_session;
    }
    ~BrowserBench() {
        m_session->close();
        m_pages.stop();
        m_thread.join();
    }
    BrowserBench(const BrowserBench&) = delete;
    BrowserBench& operator=(const BrowserBench&) = delete;

    std::optional<std::string> run(const Activity& step) {
        return m_session->execute(step, m_runner, m_scope);
    }
    JSONValue status() {
        return WebDriverSession::request(m_statusConnection, m_session->base(), "GET", "/status",
                                         std::nullopt, WebDriverSession::kStatusTimeout, {});
    }

private:
    webdrivertest::Folder m_folder{"orvo-browser-steps-bench-"};
    std::string m_wrapper = m_folder / "chromium-wrapper";
    httplib::Server m_pages;
    int m_port = 0;
    std::thread m_thread;
    std::shared_ptr<WebDriverSession> m_session;
    HTTPClient::Connection m_statusConnection;
    webdrivertest::IdleDesktop m_desktop;
    WorkflowRunner m_runner{m_desktop, {}, standardStepHandlers()};
    RunScope m_scope;
};

std::unique_ptr<BrowserBench> g_browser;

BrowserBench& browser() {
    if (!g_browser) g_browser = std::make_unique<BrowserBench>();
    return *g_browser;
}

/// The time per request, from the requests one iteration sends.
void countRequests(benchmark::State& state, double requests) {
    state.counters["requests"] = requests;
    state.counters["per_request"] = benchmark::Counter(
        requests, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StatusRoundTrip(benchmark::State& state) {
    BrowserBench& bench = browser();
    JSONValue reply;
    for (auto _ : state) {
        reply = bench.status();
        benchmark::DoNotOptimize(reply);
    }
    if (reply["value"] == nullptr) state.SkipWithError("no status");
    countRequests(state, 1);
}
BENCHMARK(BM_StatusRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

void BM_ClickReadyButton(benchmark::State& state) {
    BrowserBench& bench = browser();
    const Activity step("click", "Click", JSONObject{{"selector", "#go"}});
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.run(step));
    // find, displayed, enabled, the pointer actions and their release.
    countRequests(state, 5);
}
BENCHMARK(BM_ClickReadyButton)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_FindElements1000(benchmark::State& state) {
    BrowserBench& bench = browser();
    const Activity step("find_elements", "Find", JSONObject{{"selector", ".item"}});
    std::optional<std::string> list;
    for (auto _ : state) {
        list = bench.run(step);
        benchmark::DoNotOptimize(list);
    }
    if (!list || JSONValue::parse(*list).asArray()->size() != 1000) state.SkipWithError("unexpected list");
    countRequests(state, 1 + 1000 * 6);
}
BENCHMARK(BM_FindElements1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExtractTable100x10(benchmark::State& state) {
    BrowserBench& bench = browser();
    const Activity step("extract_table", "Extract", JSONObject{{"selector", "#grid"}});
    std::optional<std::string> table;
    for (auto _ : state) {
        table = bench.run(step);
        benchmark::DoNotOptimize(table);
    }
    if (!table || (*JSONValue::parse(*table)["rows"]).asArray()->size() != 99)
        state.SkipWithError("unexpected table");
    // find, displayed, the rows, each row's cells, each cell's text.
    countRequests(state, 3 + 100 + 1000);
}
BENCHMARK(BM_ExtractTable100x10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// A session whose driver is the fake server, which answers every element request at once.
class FakeSession : public WebDriverSession {
public:
    FakeSession(const std::string& base, const std::string& id)
        : WebDriverSession(base, id, "/tmp") {}
};

std::string references(const std::string& prefix, int count) {
    JSONValue::Array list;
    for (int index = 0; index < count; ++index)
        list.emplace_back(
            JSONObject{{std::string(WebDriverSession::kElementKey), prefix + std::to_string(index)}});
    return JSONValue(JSONObject{{"value", std::move(list)}}).jsonText();
}

/// The fake server with a 1,000-element list and a 100 × 10 table, a runner and a scope.
struct FakeBench {
    FakeBench() {
        server.script("POST", "/session/fake-session/elements", {200, references("e", 1000)});
        server.script("GET", "/session/fake-session/element/e0/displayed", {200, R"({"value":true})"});
        server.script("POST", "/session/fake-session/element/e0/elements", {200, references("r", 100)});
        for (int row = 0; row < 100; ++row) {
            server.script("POST", "/session/fake-session/element/r" + std::to_string(row) + "/elements",
                          {200, references("c" + std::to_string(row) + "-", 10)});
            for (int cell = 0; cell < 10; ++cell)
                server.script("GET",
                              "/session/fake-session/element/c" + std::to_string(row) + "-" +
                                  std::to_string(cell) + "/text",
                              {200, R"({"value":"t)" + std::to_string(row * 10 + cell) + R"("})"});
        }
        scope.variables = std::make_shared<RunVariables>();
    }
    webdrivertest::FakeWebDriverServer server;
    FakeSession session{server.base(), server.sessionId()};
    HTTPClient::Connection statusConnection;
    webdrivertest::IdleDesktop desktop;
    WorkflowRunner runner{desktop, {}, standardStepHandlers()};
    RunScope scope;
};

void BM_FakeStatusRoundTrip(benchmark::State& state) {
    FakeBench bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(WebDriverSession::request(bench.statusConnection, bench.server.base(), "GET",
                                                           "/status", std::nullopt,
                                                           WebDriverSession::kStatusTimeout, {}));
    countRequests(state, 1);
}
BENCHMARK(BM_FakeStatusRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);

void BM_FakeFindElements1000(benchmark::State& state) {
    FakeBench bench;
    const Activity step("find_elements", "Find", JSONObject{{"selector", ".item"}});
    for (auto _ : state) {
        bench.server.clearRequests();
        benchmark::DoNotOptimize(bench.session.execute(step, bench.runner, bench.scope));
    }
    countRequests(state, 1 + 1000 * 6);
}
BENCHMARK(BM_FakeFindElements1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

void BM_FakeExtractTable100x10(benchmark::State& state) {
    FakeBench bench;
    // One table element: the list of 1,000 is found, so the table is looked up by its own selector.
    bench.server.script("POST", "/session/fake-session/elements", {200, references("e", 1)});
    const Activity step("extract_table", "Extract", JSONObject{{"selector", "#grid"}});
    std::optional<std::string> table;
    for (auto _ : state) {
        bench.server.clearRequests();
        table = bench.session.execute(step, bench.runner, bench.scope);
        benchmark::DoNotOptimize(table);
    }
    if (!table || (*JSONValue::parse(*table)["rows"]).asArray()->size() != 99)
        state.SkipWithError("unexpected table");
    countRequests(state, 3 + 100 + 1000);
}
BENCHMARK(BM_FakeExtractTable100x10)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

} // namespace

int main(int argc, char** argv) {
    // Browser processes orphaned when the session's group ends come here and are reaped.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const int status = vantrel::runBenchmarks(argc, argv);
    g_browser.reset();
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return status;
}
