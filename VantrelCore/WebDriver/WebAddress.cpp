// WebDriver/WebAddress.cpp: URL parsing through libcurl's URL API.
#include "VantrelCore/WebDriver/WebAddress.h"

#include "VantrelCore/Support/Text.h"

#include <curl/curl.h>

#include <memory>

namespace vantrel {

namespace {

struct URLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// The part's text; nothing when the URL has no such part.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    const std::unique_ptr<char, CurlTextDeleter> owned(value);
    return std::string(owned.get());
}

} // namespace

std::optional<WebAddress> WebAddress::parse(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    const std::unique_ptr<CURLU, URLDeleter> url(curl_url());
    const std::string owned(text);
    // Any scheme parses, so that callers can refuse "ftp:" or "file:" by name rather than as unreadable.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    std::optional<std::string> absolute = part(url.get(), CURLUPART_URL);
    std::optional<std::string> scheme = part(url.get(), CURLUPART_SCHEME);
    if (!absolute || !scheme) return std::nullopt;
    WebAddress address;
    address.text = std::move(*absolute);
    address.scheme = lowercased(*scheme);
    address.hasCredentials = part(url.get(), CURLUPART_USER) || part(url.get(), CURLUPART_PASSWORD);
    return address;
}

} // namespace vantrel
