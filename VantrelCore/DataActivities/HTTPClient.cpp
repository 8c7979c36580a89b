// DataActivities/HTTPClient.cpp: one HTTP(S) exchange driven through a curl multi handle on the caller's
// thread.
#include "VantrelCore/DataActivities/HTTPClient.h"

#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct URLDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using URLHandle = std::unique_ptr<CURLU, URLDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

void initialiseOnce() {
    static std::once_flag once;
    // With CURLOPT_NOSIGNAL libcurl leaves SIGPIPE alone: a TLS write to a peer that has gone away is
    // survived only because the program ignores SIGPIPE (prepareProcess).
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// What the callbacks see of one transfer.
struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    bool cancelled = false;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    Clock::time_point lastActivity = Clock::now();
    std::stop_token stop;
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t total = size * count;
    transfer.lastActivity = Clock::now();
    if (total > transfer.limit - std::min(transfer.limit, transfer.body.size())) {
        transfer.tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, total);
    return total;
}

std::size_t receiveHeader(char*, std::size_t size, std::size_t count, void* context) {
    static_cast<Transfer*>(context)->lastActivity = Clock::now();
    return size * count;
}

int reportProgress(void* context, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& transfer = *static_cast<Transfer*>(context);
    if (transfer.stop.stop_requested()) {
        transfer.cancelled = true;
        return 1;
    }
    if (down != transfer.lastDown || up != transfer.lastUp) {
        transfer.lastDown = down;
        transfer.lastUp = up;
        transfer.lastActivity = Clock::now();
    }
    return 0;
}

std::string sentence(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.empty()) text = "The HTTP request failed";
    if (text.back() != '.') text += '.';
    return text;
}

template <typename Value> void setOption(CURL* easy, CURLoption option, Value value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw StepFailure("The HTTP request could not be prepared.");
}

} // namespace

bool HTTPClient::isFieldName(std::string_view name) {
    constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               symbols.find(c) != std::string_view::npos;
    });
}

bool HTTPClient::isFieldValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

bool HTTPClient::isAcceptableURL(std::string_view url) {
    initialiseOnce();
    URLHandle handle(curl_url());
    if (!handle || url.find('\0') != std::string_view::npos) return false;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(handle.get(), which, &value, 0) != CURLUE_OK || value == nullptr)
            return std::nullopt;
        CurlString owned(value);
        return std::string(owned.get());
    };
    const auto scheme = part(CURLUPART_SCHEME);
    if (!scheme) return false;
    const std::string lower = lowercased(*scheme);
    if (lower != "http" && lower != "https") return false;
    const auto host = part(CURLUPART_HOST);
    return host && !host->empty() && !part(CURLUPART_USER) && !part(CURLUPART_PASSWORD);
}

struct HTTPClient::Connection::Handles {
    MultiHandle multi;
    EasyHandle easy;
};

HTTPClient::Connection::Connection() = default;
HTTPClient::Connection::~Connection() = default;
HTTPClient::Connection::Connection(Connection&&) noexcept = default;
HTTPClient::Connection& HTTPClient::Connection::operator=(Connection&&) noexcept = default;

HTTPClient::Response HTTPClient::send(const Request& request, std::stop_token stop) {
    Connection connection;
    return connection.send(request, stop);
}

HTTPClient::Response HTTPClient::Connection::send(const Request& request, std::stop_token stop) {
    initialiseOnce();
    throwIfStopped(stop);

    // The multi handle holds the connection cache, so keeping it (with its one easy handle, whose
    // options are reset for every exchange) keeps the connection.
    if (!m_handles) {
        auto handles = std::make_unique<Handles>();
        handles->multi.reset(curl_multi_init());
        handles->easy.reset(curl_easy_init());
        if (!handles->multi || !handles->easy) throw StepFailure("The HTTP request could not be prepared.");
        m_handles = std::move(handles);
    } else {
        curl_easy_reset(m_handles->easy.get());
    }
    CURLM* multi = m_handles->multi.get();
    CURL* handle = m_handles->easy.get();

    Transfer transfer;
    transfer.limit = request.bodyLimit;
    transfer.stop = stop;
    char errorText[CURL_ERROR_SIZE] = {};

    setOption(handle, CURLOPT_URL, request.url.c_str());
    setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_FOLLOWLOCATION, 0L);
    setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    if (!request.ownFieldsOnly) {
        // Every encoding libcurl can decode is offered and decoded, so the cap applies to the decoded body.
        setOption(handle, CURLOPT_ACCEPT_ENCODING, "");
        setOption(handle, CURLOPT_USERAGENT, "OrvoVantrel");
    }
    if (request.direct) setOption(handle, CURLOPT_NOPROXY, "*");
    if (request.pathAsIs) setOption(handle, CURLOPT_PATH_AS_IS, 1L);
    setOption(handle, CURLOPT_ERRORBUFFER, errorText);
    setOption(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    setOption(handle, CURLOPT_WRITEDATA, &transfer);
    setOption(handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    setOption(handle, CURLOPT_HEADERDATA, &transfer);
    setOption(handle, CURLOPT_NOPROGRESS, 0L);
    setOption(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    setOption(handle, CURLOPT_XFERINFODATA, &transfer);

    if (request.method == "GET") {
        setOption(handle, CURLOPT_HTTPGET, 1L);
    } else {
        setOption(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body) {
        setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        setOption(handle, CURLOPT_POSTFIELDS, request.body->data());
    }

    HeaderList headers;
    bool hasExpect = false;
    auto addLine = [&headers](const std::string& line) {
        curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
        if (extended == nullptr) throw StepFailure("The HTTP request could not be prepared.");
        (void)headers.release();
        headers.reset(extended);
    };
    for (const auto& [name, value] : request.headers) {
        if (!isFieldName(name)) {
            // A name with a line break is not echoed: the message would break apart.
            if (!isFieldValue(name))
                throw StepFailure("A header name contains a line break or another control character.");
            throw StepFailure("Header name '" + name + "' is not a valid HTTP field name.");
        }
        if (!isFieldValue(value))
            throw StepFailure("Header '" + name +
                              "' contains a line break or another control character in its value.");
        if (lowercased(name) == "expect") hasExpect = true;
        // "Name;" is libcurl's way to send a field with an empty value ("Name:" would remove the field).
        addLine(value.empty() ? name + ";" : name + ": " + value);
    }
    // A body is sent at once; waiting for "100 Continue" only adds a round trip.
    if (!hasExpect) addLine("Expect:");
    if (request.ownFieldsOnly) addLine("Accept:");
    setOption(handle, CURLOPT_HTTPHEADER, headers.get());

    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        throw StepFailure("The HTTP request could not be prepared.");
    // Removing a handle whose transfer did not finish closes that transfer's connection, so a kept
    // connection never carries the rest of an abandoned reply into the next exchange.
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi, handle};
    std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });

    std::optional<CURLcode> outcome;
    bool timedOut = false;
    const Clock::time_point started = Clock::now();
    transfer.lastActivity = started;
    while (!outcome) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            throw StepFailure("The HTTP request could not be completed.");
        int pending = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &pending)) {
            if (message->msg == CURLMSG_DONE) outcome = message->data.result;
        }
        if (outcome) break;
        if (stop.stop_requested() || transfer.cancelled) throw Cancelled{};
        const Clock::time_point now = Clock::now();
        Clock::duration left = request.idleTimeout - (now - transfer.lastActivity);
        if (request.totalTimeout)
            left = std::min(left, Clock::duration(*request.totalTimeout - (now - started)));
        if (left <= Clock::duration::zero()) {
            timedOut = true;
            break;
        }
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::clamp<long long>(waitMs, 1, 1000)), nullptr);
    }
    if (stop.stop_requested() || transfer.cancelled) throw Cancelled{};
    if (timedOut || *outcome == CURLE_OPERATION_TIMEDOUT)
        throw StepFailure("HTTP request timed out; no retry was made.");

    Response response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    if (*outcome != CURLE_OK && !transfer.tooLarge) {
        if (*outcome == CURLE_WEIRD_SERVER_REPLY || *outcome == CURLE_UNSUPPORTED_PROTOCOL)
            throw StepFailure("The server did not answer over HTTP.");
        throw StepFailure(sentence(errorText[0] != '\0' ? errorText : curl_easy_strerror(*outcome)));
    }
    const char* contentType = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType != nullptr)
        response.contentType = contentType;
    response.body = std::move(transfer.body);
    response.bodyTooLarge = transfer.tooLarge;
    return response;
}

} // namespace vantrel
