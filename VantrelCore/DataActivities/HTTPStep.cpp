// DataActivities/HTTPStep.cpp: the http_request step.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/HTTPClient.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace vantrel {

namespace {

constexpr std::int64_t kMinimumHTTPTimeoutMs = 100;
constexpr std::int64_t kMaximumHTTPTimeoutMs = 300'000;
constexpr std::size_t kBodyLimit = 4'194'304;

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

/// The charset parameter of a Content-Type value, without quotes; empty when there is none.
std::string charsetOf(std::string_view contentType) {
    std::size_t start = contentType.find(';');
    while (start != std::string_view::npos) {
        const std::size_t end = std::min(contentType.find(';', start + 1), contentType.size());
        const std::string_view parameter = trimWhitespace(contentType.substr(start + 1, end - start - 1));
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos &&
            lowercased(trimWhitespace(parameter.substr(0, equals))) == "charset") {
            std::string_view value = trimWhitespace(parameter.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        start = end < contentType.size() ? end : std::string_view::npos;
    }
    return {};
}

/// The body decoded with the named charset; nothing when the charset is unknown or the bytes do not
/// fit it.
std::optional<std::string> decodedWithCharset(const std::string& body, const std::string& charset) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset.c_str(), &status));
    if (U_FAILURE(status) || !converter) return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    const icu::UnicodeString text(body.data(), static_cast<int32_t>(body.size()), converter.get(), status);
    if (U_FAILURE(status) || text.isBogus()) return std::nullopt;
    return fromICU(text);
}

std::string decodedBody(const std::string& body, std::string_view contentType) {
    const std::string charset = charsetOf(contentType);
    // An empty name would open ICU's default converter, which is not what the server named.
    if (!charset.empty() && charset.find('\0') == std::string::npos) {
        const std::string lower = lowercased(charset);
        if (lower != "utf-8" && lower != "utf8") {
            if (auto text = decodedWithCharset(body, charset)) return *text;
        }
    }
    return decodeUTF8Lossy(body);
}

std::string headerText(const JSONValue& value) {
    if (const std::string* text = value.asString()) return *text;
    if (value.isBool() || value.isNumber()) return *value.stringValue();
    throw StepFailure("Headers must be a JSON object of strings.");
}

} // namespace

void executeHTTP(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    HTTPClient::Request request;
    request.url = runner.required(step, "url", scope);
    if (!HTTPClient::isAcceptableURL(request.url))
        throw StepFailure("Use an HTTP(S) URL without embedded credentials.");

    request.method = uppercased(runner.text(step, "method", scope, "GET"));
    constexpr std::array<std::string_view, 5> methods = {"GET", "POST", "PUT", "DELETE", "PATCH"};
    if (std::find(methods.begin(), methods.end(), request.method) == methods.end())
        throw StepFailure("Unknown HTTP method.");

    const auto timeoutMs = decimalInteger(runner.text(step, "timeoutMs", scope, "30000"));
    if (!timeoutMs || *timeoutMs < kMinimumHTTPTimeoutMs || *timeoutMs > kMaximumHTTPTimeoutMs)
        throw StepFailure("HTTP timeout must be between 100 and 300,000 ms.");
    request.idleTimeout = std::chrono::milliseconds(*timeoutMs);

    if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
        request.body = runner.text(step, "body", scope);
        request.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    }

    std::string headersText = runner.text(step, "headers", scope, "{}");
    if (isBlank(headersText)) headersText = "{}";
    for (const auto& [name, value] : JSONValue::parseObject(headersText, "Headers")) {
        std::string fieldValue = headerText(value);
        // Field names ignore case, so a member replaces an earlier field of the same name.
        const std::string key = lowercased(name);
        auto same = std::find_if(request.headers.begin(), request.headers.end(),
                                 [&](const auto& field) { return lowercased(field.first) == key; });
        if (same != request.headers.end()) {
            *same = {name, std::move(fieldValue)};
        } else {
            request.headers.emplace_back(name, std::move(fieldValue));
        }
    }
    request.bodyLimit = kBodyLimit;

    const HTTPClient::Response response = HTTPClient::send(request, runner.stopToken());
    if (response.status < 200 || response.status > 299) {
        throw StepFailure("HTTP request returned status " + std::to_string(response.status) +
                          "; no retry was made.");
    }
    if (response.bodyTooLarge) throw StepFailure("HTTP response exceeds 4 MiB.");
    runner.output(step, decodedBody(response.body, response.contentType), scope);
}

} // namespace vantrel
