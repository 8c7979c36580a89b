// DataActivities/HTTPClient.h: one HTTP(S) exchange on libcurl: no redirects, idle time-out, body cap, stop.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

/// Sends one request and waits for its whole response on the calling thread. A fresh connection per
/// call: nothing (cookies, connections, credentials) is kept between calls. Redirects are never
/// followed, TLS peers and host names are always verified, compressed bodies are decoded.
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
    };

    struct Response {
        long status = 0;
        /// The Content-Type field of the response; empty when it had none.
        std::string contentType;
        std::string body;
        /// The (decoded) body went past `bodyLimit`; `body` is then incomplete.
        bool bodyTooLarge = false;
    };

    /// Sends the request once. Header fields are checked first, so that no text from a variable can add
    /// a field or a line: StepFailure "Header name 'X' is not a valid HTTP field name.", "A header name
    /// contains a line break or another control character." or "Header 'X' contains a line break or
    /// another control character in its value.". Throws `Cancelled` on stop, StepFailure "HTTP request timed
    /// out; no retry was made." after the idle time-out, StepFailure "The server did not answer over HTTP."
    /// for a reply that is not HTTP, and StepFailure with the transport's own description (one sentence) for
    /// every other failure to connect, send or receive. Any status code is a response, not a failure.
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
