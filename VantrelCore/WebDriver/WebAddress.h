// WebDriver/WebAddress.h: a URL as libcurl's URL parser reads it, for every browser rule about addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// One parsed URL: the parser's own absolute text of it and the parts the browser rules look at.
/// A regular value. Thread: any.
struct WebAddress {
    /// The URL written out again by the parser: scheme lower-cased, an empty path as "/", "." and ".."
    /// segments resolved; everything else as given.
    std::string text;
    /// The scheme, lower-cased.
    std::string scheme;
    /// A user name or a password is part of the URL (even an empty one, as in "http://:secret@host").
    bool hasCredentials = false;

    /// The scheme is http or https.
    [[nodiscard]] bool isHTTP() const { return scheme == "http" || scheme == "https"; }

    /// Reads the text as an absolute URL of any scheme; nothing when the parser refuses it (no scheme,
    /// white space at either end or inside, a NUL, ...). Never fails.
    [[nodiscard]] static std::optional<WebAddress> parse(std::string_view text);

    bool operator==(const WebAddress&) const = default;
};

} // namespace vantrel
