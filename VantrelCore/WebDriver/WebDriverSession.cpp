// WebDriver/WebDriverSession.cpp: starting and closing a session with a launched driver, and the one HTTP
// transport to it.
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/WebDriver/BrowserProfile.h"
#include "VantrelCore/WebDriver/ListeningSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRandomPortLow = 40000;
constexpr int kRandomPortHigh = 60000;

// The base URLs `start` makes: the loopback address and a port, nothing else.
bool isLoopbackBase(std::string_view base) {
    constexpr std::string_view prefix = "http://127.0.0.1:";
    if (!base.starts_with(prefix) || base.size() == prefix.size() || base.size() > prefix.size() + 5)
        return false;
    return base.substr(prefix.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

// The driver's message as a failure states it: its first line, with every other control character (a
// NUL among them) made a space, so that no reader of C strings cuts the sentence short and it stays one
// line wherever it is shown.
std::string statedLine(std::string text) {
    if (const std::size_t lineFeed = text.find('\n'); lineFeed != std::string::npos) text.resize(lineFeed);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) c = ' ';
    }
    return text;
}

std::set<std::string> folderContents(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
        names.insert(entries->path().filename().string());
    if (error) return {};
    return names;
}

// `request`, with a bound on the whole exchange besides the idle time-out when one is given.
JSONValue exchange(HTTPClient::Connection& connection, std::string_view base, std::string_view method,
                   std::string_view path, const std::optional<JSONValue>& body,
                   std::chrono::milliseconds timeout, std::optional<std::chrono::milliseconds> totalTimeout,
                   std::stop_token stop) {
    if (!isLoopbackBase(base)) throw StepFailure("A browser driver is reached only on 127.0.0.1.");
    HTTPClient::Request exchange;
    exchange.url = std::string(base) + std::string(path);
    exchange.method = std::string(method);
    if (body || method == "POST") {
        exchange.body = body ? body->jsonText() : "{}";
        exchange.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    }
    exchange.idleTimeout = timeout;
    exchange.totalTimeout = totalTimeout;
    exchange.bodyLimit = WebDriverSession::kReplyLimit;
    // Traffic to the driver stays on the loopback, whatever proxy the environment names; ids and names
    // in the path stay where they were put.
    exchange.direct = true;
    exchange.pathAsIs = true;
    exchange.ownFieldsOnly = true;
    const HTTPClient::Response response = connection.send(exchange, stop);
    if (response.bodyTooLarge) throw StepFailure("The browser driver's reply is larger than 64 MiB.");
    return WebDriverSession::readReply(response.status, response.body);
}

// Polls the driver's /status until it answers with a "value" while it still runs and holds the port.
// Throws the did-not-start failure at the deadline or once the driver has ended, and Cancelled on stop;
// the caller's handle of the driver ends it then.
void waitUntilReady(HTTPClient::Connection& connection, int port, const ProcessTools::Child& driver,
                    std::string_view program, std::chrono::milliseconds deadlineAfter, std::stop_token stop) {
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const Clock::time_point deadline = Clock::now() + deadlineAfter;
    const StepFailure didNotStart(std::string(program) + " did not start.");
    for (;;) {
        bool answered = false;
        try {
            const JSONValue reply = WebDriverSession::request(
                connection, base, "GET", "/status", std::nullopt, WebDriverSession::kStatusTimeout, stop);
            answered = reply.isObject() && reply["value"] != nullptr;
        } catch (const StepFailure&) {
            // Not listening yet, or not answering as a driver: poll again.
        }
        // The port was only free a moment ago: once the launched driver has ended, whatever answers
        // there is another program, and no session is opened with it. Nor while the driver runs but
        // another program took the port first (the driver then cannot have it): only the driver's own
        // answer counts.
        if (!driver.isRunning()) throw didNotStart;
        if (answered && isPortHeldByGroup(port, driver.id()).value_or(true)) return;
        if (Clock::now() >= deadline) throw didNotStart;
        sleepFor(WebDriverSession::kReadinessPause, stop);
    }
}

} // namespace

WebDriverSession::WebDriverSession(std::string base, std::string id, std::string downloads)
    : m_base(std::move(base))
    , m_id(std::move(id))
    , m_downloads(std::move(downloads)) {}

// The driver's handle ends a driver that still runs.
WebDriverSession::~WebDriverSession() = default;

std::optional<pid_t> WebDriverSession::driverProcess() const {
    if (!m_process || m_process->isReaped()) return std::nullopt;
    return m_process->id();
}

std::unique_ptr<WebDriverSession> WebDriverSession::start(const Options& options, const LogCallback& log,
                                                          std::stop_token stop) {
    std::string browser = lowercased(options.browser);
    if (browser.empty() || browser == "default") browser = BrowserProfile::kDefaultBrowser;
    if (BrowserProfile::driver(browser) == nullptr)
        throw StepFailure("Unknown browser '" + options.browser + "'.");

    const BrowserProfile::DriverChoice choice =
        BrowserProfile::chooseDriver(browser, options.driverPath, ProcessTools::find);
    if (choice.notice && log) log(*choice.notice);

    const std::string downloads = options.downloadDirectory.empty() ? BrowserProfile::downloadsFolder()
                                                                    : expandTilde(options.downloadDirectory);
    // A folder that cannot be made is still handed to the browser, which reports it when it downloads.
    std::error_code ignored;
    std::filesystem::create_directories(downloads, ignored);

    const int port = freePort();
    throwIfStopped(stop);
    if (!choice.path) {
        // Never launched by its bare name: that would run whatever file of the name the working folder
        // holds.
        throw StepFailure("Could not start '" + std::string(choice.driver->program) +
                          "': " + std::strerror(ENOENT) + ".");
    }
    // From here on every way out of this call ends the driver with everything it started (its handle's
    // destructor).
    ProcessTools::Child driver = ProcessTools::start(*choice.path, choice.driver->arguments(port));
    std::string base = "http://127.0.0.1:" + std::to_string(port);
    HTTPClient::Connection connection;
    waitUntilReady(connection, port, driver, choice.driver->program, options.readinessDeadline, stop);

    const JSONObject capabilities = BrowserProfile::capabilities(
        choice.browser, options.incognito, options.headless, options.browserPath, downloads);
    const JSONValue reply =
        request(connection, base, "POST", "/session",
                JSONValue(JSONObject{{"capabilities", JSONObject{{"alwaysMatch", capabilities}}}}),
                kNewSessionTimeout, stop);
    std::optional<std::string> id;
    if (const JSONValue* value = reply["value"]) {
        if (const JSONValue* sessionId = (*value)["sessionId"]) id = sessionId->stringValue();
    }
    if (const JSONValue* sessionId = reply["sessionId"]; !id && sessionId != nullptr)
        id = sessionId->stringValue();
    if (!id) throw StepFailure("The browser did not start a session.");

    std::unique_ptr<WebDriverSession> session(
        new WebDriverSession(std::move(base), std::move(*id), downloads));
    session->m_process = std::move(driver);
    session->m_connection = std::move(connection);
    session->m_knownDownloads = folderContents(downloads);

    // A stop from here on still ends the session the driver has opened, as `close` does.
    struct CloseUnlessStarted {
        WebDriverSession* session;
        ~CloseUnlessStarted() {
            if (session != nullptr) session->close();
        }
    } guard{session.get()};
    try {
        (void)session->call("POST", "/timeouts", JSONValue(JSONObject{{"implicit", 0}, {"pageLoad", 30000}}),
                            stop);
    } catch (const StepFailure&) {
        // A driver without these time-outs still serves the session.
    }
    guard.session = nullptr;
    return session;
}

JSONValue WebDriverSession::request(HTTPClient::Connection& connection, std::string_view base,
                                    std::string_view method, std::string_view path,
                                    const std::optional<JSONValue>& body, std::chrono::milliseconds timeout,
                                    std::stop_token stop) {
    return exchange(connection, base, method, path, body, timeout, std::nullopt, stop);
}

void WebDriverSession::close() {
    if (m_closed) return;
    m_closed = true;
    if (!m_base.empty() && !m_id.empty()) {
        try {
            // On a token of its own: a stopped run still ends its session, which lets the driver close the
            // browser in good order. The bound holds even for a driver that keeps trickling bytes.
            (void)exchange(m_connection, m_base, "DELETE", "/session/" + pathSegment(m_id), std::nullopt,
                           kCloseTimeout, kCloseTimeout, std::stop_token());
        } catch (const std::exception&) {
            // Closing never fails: the driver is ended below in any case.
        }
    }
    if (m_process) m_process->stop();
}

int WebDriverSession::freePort() {
    int port = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(fd);
    }
    if (port == 0) {
        std::random_device seed;
        std::uniform_int_distribution<int> range(kRandomPortLow, kRandomPortHigh);
        port = range(seed);
    }
    return port;
}

JSONValue WebDriverSession::readReply(int status, std::string_view body) {
    JSONValue reply;
    try {
        reply = JSONValue::parse(decodeUTF8Lossy(body));
    } catch (const JSONParseError&) {
        // A reply that is not JSON reads as null.
    }
    if (status > 399) {
        std::string message;
        if (const JSONValue* value = reply["value"]) {
            if (const JSONValue* text = (*value)["message"])
                message = statedLine(text->stringValue().value_or(""));
        }
        // A failed step always says something: a driver that gives no words has its status told.
        if (isBlank(message)) message = "WebDriver error " + std::to_string(status);
        throw StepFailure(message);
    }
    return reply;
}

std::string WebDriverSession::pathSegment(std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    const bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
    std::string segment;
    segment.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '~' ||
                           (byte == '.' && !onlyDots);
        if (plain) {
            segment += c;
        } else {
            segment += '%';
            segment += kHex[byte >> 4];
            segment += kHex[byte & 0x0F];
        }
    }
    return segment;
}

} // namespace vantrel
