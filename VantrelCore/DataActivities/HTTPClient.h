// DataActivities/HTTPClient.h: one HTTP(S) exchange on libcurl: no redirects, idle time-out, body cap, stop;
// alone or on a connection kept for the next exchange.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

/// Sends one request and waits for its whole response on the calling thread. `send` uses a fresh
/// connection per call: nothing (cookies, connections, credentials) is kept between calls; a `Connection`
/// keeps only its connection. Redirects are never followed, TLS peers and host names are always verified,
/// compressed bodies are decoded.
/// Thread: any; the stop token may be requested from any thread.
class HTTPClient {
public:
    struct Request {
        /// An absolute http or https URL (see `isAcceptableURL`).
        std::string url;
        /// "GET", "POST", "PUT", "DELETE" or "PATCH".
        std::string method = "GET";
        /// Field lines in order; names must pass `isFieldName`, values `isFieldValue`.
        std::vector<std::pair<std::string, std::string>> headers;
        /// Sent as the request content when present.
        std::optional<std::string> body;
        /// The request fails when nothing is sent or received for this long.
        std::chrono::milliseconds idleTimeout{30'000};
        /// Largest (decoded) response body kept; a longer one ends the transfer early.
        std::size_t bodyLimit = 4 * 1024 * 1024;
        /// The exchange fails as timed out after this long even while data flows; nothing: no such bound.
        std::optional<std::chrono::milliseconds> totalTimeout{};
        /// Connects straight to the host, whatever proxy the environment names (`http_proxy`, `ALL_PROXY`).
        bool direct = false;
        /// Sends the URL's path exactly as written: no "." or ".." segment is resolved away first.
        bool pathAsIs = false;
        /// Adds no field of the client's own (User-Agent, Accept, Accept-Encoding): only Host, `headers`
        /// and the body's length go out, and the body comes back as the server sent it.
        bool ownFieldsOnly = false;
    };

    struct Response {
        long status = 0;
        /// The Content-Type field of the response; empty when it had none.
        std::string contentType;
        std::string body;
        /// The (decoded) body went past `bodyLimit`; `body` is then incomplete.
        bool bodyTooLarge = false;
    };

    /// A client whose connection stays open after an exchange, so that the next exchange with the same
    /// host and port goes out at once on it (a browser driver's commands, one after another). Every
    /// exchange is otherwise exactly `send`'s. Nothing else (cookies, credentials) is kept.
    /// Thread: one exchange at a time, on any thread; the stop token may be requested from any thread.
    class Connection {
    public:
        Connection();
        ~Connection();
        Connection(Connection&&) noexcept;
        Connection& operator=(Connection&&) noexcept;
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        /// As `HTTPClient::send`, on the kept connection when it is still open.
        [[nodiscard]] Response send(const Request& request, std::stop_token stop);

    private:
        struct Handles;
        std::unique_ptr<Handles> m_handles;
    };

    /// Sends the request once on a fresh connection, closed afterwards. Header fields are checked first, so
    /// that no text from a variable can add a field or a line: StepFailure "Header name 'X' is not a valid
    /// HTTP field name.", "A header name contains a line break or another control character." or "Header 'X'
    /// contains a line break or another control character in its value.". Throws `Cancelled` on stop,
    /// StepFailure "HTTP request timed out; no retry was made." after the idle time-out, StepFailure "The
    /// server did not answer over HTTP." for a reply that is not HTTP, and StepFailure with the transport's
    /// own description (one sentence) for every other failure to connect, send or receive. Any status code is
    /// a response, not a failure. `totalTimeout`, when given, also ends the exchange with the time-out
    /// failure.
    [[nodiscard]] static Response send(const Request& request, std::stop_token stop);

    /// True for an absolute URL with the scheme http or https (any letter case), a host, and neither a
    /// user name nor a password.
    [[nodiscard]] static bool isAcceptableURL(std::string_view url);
    /// True for an HTTP token: one or more letters, digits or !#$%&'*+-.^_`|~.
    [[nodiscard]] static bool isFieldName(std::string_view name);
    /// True when the value holds no control character other than the tab (so no line break).
    [[nodiscard]] static bool isFieldValue(std::string_view value);
};

} // namespace vantrel
