// Integrations/MailMessage.cpp: MIME building, header and part reading, transfer encodings and charsets.
#include "VantrelCore/Integrations/MailMessage.h"

#include "VantrelCore/DataActivities/OffsetDate.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <utility>

namespace vantrel {

namespace {

// Every Message-ID this system writes ends in the same domain token.
constexpr std::string_view kMessageIDDomain = "vantrel.local";
constexpr std::size_t kLiteralSearchBytes = 4096;
constexpr std::size_t kBase64LineLength = 76;
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Header names and parameter names are ASCII; folding only ASCII letters keeps byte positions valid
// in values that hold any other text.
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string header(const MailMessage::Headers& headers, std::string_view name) {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

/// Only ASCII letters are folded, for the same reason as `asciiLower`.
std::string asciiLowercased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = asciiLower(c);
    return lower;
}

struct SplitView {
    MailMessage::Headers headers;
    std::string_view body;
};

// Works on text whose line ends are already LF, and returns the body as a view into it, so walking
// nested parts never copies what follows.
SplitView splitNormalised(std::string_view text) {
    SplitView result;
    const std::size_t blank = text.find("\n\n");
    const std::string_view block = blank == std::string_view::npos ? text : text.substr(0, blank);
    if (blank != std::string_view::npos) result.body = text.substr(blank + 2);

    std::string* kept = nullptr;
    std::size_t start = 0;
    while (start <= block.size()) {
        const std::size_t end = std::min(block.find('\n', start), block.size());
        const std::string_view line = block.substr(start, end - start);
        start = end + 1;
        if (kept != nullptr && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            *kept += ' ';
            *kept += trimSpaces(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name = lowercased(line.substr(0, colon));
        auto [entry, inserted] =
            result.headers.insert_or_assign(std::move(name), std::string(trimSpaces(line.substr(colon + 1))));
        kept = &entry->second;
    }
    return result;
}

std::string normalisedLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t crlf = text.find("\r\n", start);
        if (crlf == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, crlf - start));
        out += '\n';
        start = crlf + 2;
    }
}

void collect(const MailMessage::Headers& headers, std::string_view body, MailMessage::Parsed& into,
             int depth) {
    const std::string typeValue = header(headers, "content-type");
    const std::string type = typeValue.empty() && !headers.contains("content-type")
                                 ? std::string("text/plain")
                                 : lowercased(typeValue);
    if (type.starts_with("multipart/")) {
        const auto boundary = MailMessage::parameter("boundary", typeValue);
        if (boundary && !boundary->empty()) {
            if (depth >= MailMessage::kMaxPartDepth) return;
            const std::string delimiter = "--" + *boundary;
            std::size_t position = body.find(delimiter);
            while (position != std::string_view::npos) {
                const std::size_t start = position + delimiter.size();
                const std::size_t next = body.find(delimiter, start);
                std::string_view piece = body.substr(
                    start, next == std::string_view::npos ? std::string_view::npos : next - start);
                position = next;
                if (piece.starts_with("--")) continue;
                while (!piece.empty() && piece.front() == '\n')
                    piece.remove_prefix(1);
                const SplitView part = splitNormalised(piece);
                collect(part.headers, part.body, into, depth + 1);
            }
            return;
        }
    }
    if (lowercased(header(headers, "content-disposition")).starts_with("attachment")) return;
    const bool isHTML = type.starts_with("text/html");
    const bool isPlain = !isHTML && type.starts_with("text/plain");
    if ((isHTML && !into.html.empty()) || (isPlain && !into.text.empty()) || (!isHTML && !isPlain)) return;
    const std::string encoding = lowercased(header(headers, "content-transfer-encoding"));
    std::string text = MailMessage::decode(body, encoding, MailMessage::parameter("charset", typeValue));
    (isHTML ? into.html : into.text) = std::move(text);
}

// Three patterns in the order mail programs most often write dates; the first that reads the whole
// text wins. One set per thread, since ICU formatters must not be shared while parsing.
std::optional<double> parseMailDate(std::string_view text) {
    struct Formats {
        std::vector<std::unique_ptr<icu::SimpleDateFormat>> list;
        Formats() {
            for (const char* pattern :
                 {"EEE, d MMM yyyy HH:mm:ss Z", "d MMM yyyy HH:mm:ss Z", "EEE, d MMM yyyy HH:mm:ss zzz"}) {
                UErrorCode status = U_ZERO_ERROR;
                auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern),
                                                                      icu::Locale("en_US_POSIX"), status);
                if (U_FAILURE(status)) continue;
                format->setLenient(false);
                format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
                list.push_back(std::move(format));
            }
        }
    };
    thread_local const Formats formats;
    const icu::UnicodeString unicode = toICU(text);
    for (const auto& format : formats.list) {
        icu::ParsePosition position(0);
        const UDate date = format->parse(unicode, position);
        if (position.getErrorIndex() < 0 && position.getIndex() == unicode.length()) return date / 1000.0;
    }
    return std::nullopt;
}

std::string currentDateHeader() {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("EEE, dd MMM yyyy HH:mm:ss Z"),
                                 icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    format.format(icu::Calendar::getNow(), text);
    return fromICU(text);
}

/// A file name inside a quoted header parameter: quotes and backslashes escaped so the name cannot
/// end the quoted text early.
std::string quotedParameter(std::string_view name) {
    std::string out = "\"";
    for (const char c : MailMessage::encodedHeader(name)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

std::string MailMessage::base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> MailMessage::fromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> values{};
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                ++padding;
                values[k] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt; // data after padding
            values[k] = base64Value(c);
            if (values[k] < 0) return std::nullopt;
        }
        const std::uint32_t n = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        out += static_cast<char>((n >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

std::string MailMessage::encodedHeader(std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\r' && c != '\n';
    });
    if (plain) return std::string(text);
    return "=?UTF-8?B?" + base64(text) + "?=";
}

std::string MailMessage::wrap(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / kBase64LineLength * 2);
    for (std::size_t start = 0; start < text.size(); start += kBase64LineLength) {
        if (start > 0) out += "\r\n";
        out.append(text.substr(start, kBase64LineLength));
    }
    return out;
}

std::string MailMessage::build(std::string_view from, const std::vector<std::string>& to,
                               std::string_view subject, std::string_view body,
                               const std::vector<Attachment>& attachments) {
    std::vector<std::string> lines;
    lines.push_back("From: " + std::string(from));
    std::string recipients;
    for (const std::string& recipient : to) {
        if (!recipients.empty()) recipients += ", ";
        recipients += recipient;
    }
    lines.push_back("To: " + recipients);
    lines.push_back("Subject: " + encodedHeader(subject));
    lines.push_back("Date: " + currentDateHeader());
    lines.push_back("Message-ID: <" + uppercased(makeUUID()) + "@" + std::string(kMessageIDDomain) + ">");
    lines.push_back("MIME-Version: 1.0");

    auto textPart = [&] {
        lines.emplace_back("Content-Type: text/plain; charset=utf-8");
        lines.emplace_back("Content-Transfer-Encoding: base64");
        lines.emplace_back();
        lines.push_back(wrap(base64(body)));
    };
    if (attachments.empty()) {
        textPart();
    } else {
        const std::string boundary = "orvo-" + uppercased(makeUUID());
        lines.push_back("Content-Type: multipart/mixed; boundary=\"" + boundary + "\"");
        lines.emplace_back();
        lines.push_back("--" + boundary);
        textPart();
        for (const Attachment& attachment : attachments) {
            lines.push_back("--" + boundary);
            lines.push_back("Content-Type: application/octet-stream; name=" +
                            quotedParameter(attachment.name));
            lines.emplace_back("Content-Transfer-Encoding: base64");
            lines.push_back("Content-Disposition: attachment; filename=" + quotedParameter(attachment.name));
            lines.emplace_back();
            lines.push_back(wrap(base64(attachment.content)));
        }
        lines.push_back("--" + boundary + "--");
    }

    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string message;
    message.reserve(size);
    for (const std::string& line : lines) {
        message += line;
        message += "\r\n";
    }
    return message;
}

std::string MailMessage::address(std::string_view text) {
    const std::size_t open = text.rfind('<');
    const std::size_t close = text.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close)
        return std::string(text.substr(open + 1, close - open - 1));
    return std::string(trimSpaces(text));
}

std::optional<std::string> MailMessage::literal(std::string_view response) {
    const std::string_view head = response.substr(0, kLiteralSearchBytes);
    for (std::size_t open = head.find('{'); open != std::string_view::npos; open = head.find('{', open + 1)) {
        std::size_t i = open + 1;
        while (i < head.size() && head[i] >= '0' && head[i] <= '9')
            ++i;
        if (i == open + 1 || i >= head.size() || head[i] != '}') continue;
        const std::string_view digits = head.substr(open + 1, i - open - 1);
        ++i;
        if (i < head.size() && head[i] == '\r') ++i;
        if (i >= head.size() || head[i] != '\n') continue;
        const std::size_t start = i + 1;
        std::uint64_t count = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        // A count that does not fit, or more than the bytes that follow, means the response was cut.
        if (error != std::errc() || count > response.size() - start) return std::nullopt;
        return std::string(response.substr(start, static_cast<std::size_t>(count)));
    }
    return std::string(response);
}

MailMessage::Split MailMessage::split(std::string_view text) {
    const std::string normalised = normalisedLineEnds(text);
    SplitView view = splitNormalised(normalised);
    return {std::move(view.headers), std::string(view.body)};
}

MailMessage::Parsed MailMessage::parse(std::string_view bytes) {
    const std::string text = normalisedLineEnds(decodeUTF8Lossy(bytes));
    const SplitView top = splitNormalised(text);
    Parsed parsed;
    parsed.subject = decodeWords(header(top.headers, "subject"));
    parsed.from = decodeWords(header(top.headers, "from"));
    if (const auto found = top.headers.find("date"); found != top.headers.end()) {
        const std::string& value = found->second;
        const std::string_view dateText = std::string_view(value).substr(0, value.find(" ("));
        if (const auto seconds = parseMailDate(dateText)) parsed.date = OffsetDate{*seconds, 0}.iso();
    }
    collect(top.headers, top.body, parsed, 0);
    return parsed;
}

std::optional<std::string> MailMessage::parameter(std::string_view name, std::string_view value) {
    const std::string needle = asciiLowercased(name) + "=";
    const std::string haystack = asciiLowercased(value);
    const std::size_t found = haystack.find(needle);
    if (found == std::string::npos) return std::nullopt;
    std::string_view rest = value.substr(found + needle.size());
    rest = trimSpaces(rest.substr(0, rest.find(';')));
    while (!rest.empty() && rest.front() == '"')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '"')
        rest.remove_suffix(1);
    return std::string(rest);
}

std::optional<std::string> MailMessage::decodeCharset(std::string_view bytes, std::string_view charset) {
    if (charset.empty() || charset.find('\0') != std::string_view::npos) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(charset);
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name.c_str(), &status),
                                                                 &ucnv_close);
    if (U_FAILURE(status) || !converter) return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;

    if (bytes.size() > static_cast<std::size_t>((INT32_MAX - 16) / 2)) return std::nullopt;
    const auto length = static_cast<int32_t>(bytes.size());
    icu::UnicodeString unicode;
    // Every charset gives at most two UTF-16 units per byte, plus a little state at the end.
    const int32_t capacity = length * 2 + 16;
    UChar* buffer = unicode.getBuffer(capacity);
    if (buffer == nullptr) return std::nullopt;
    const int32_t written = ucnv_toUChars(converter.get(), buffer, capacity, bytes.data(), length, &status);
    unicode.releaseBuffer(U_SUCCESS(status) ? written : 0);
    if (U_FAILURE(status)) return std::nullopt;
    return fromICU(unicode);
}

std::string MailMessage::decode(std::string_view text, std::string_view encoding,
                                const std::optional<std::string>& charset) {
    std::string bytes;
    if (encoding == "base64") {
        std::string compact;
        compact.reserve(text.size());
        for (const char c : text) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') compact += c;
        }
        bytes = fromBase64(compact).value_or(std::string(text));
    } else if (encoding == "quoted-printable") {
        bytes = quotedPrintable(text);
    } else {
        bytes = std::string(text);
    }
    std::optional<std::string> decoded;
    if (charset) decoded = decodeCharset(bytes, *charset);
    if (!decoded) decoded = decodeUTF8Lossy(bytes);
    return std::string(trimWhitespace(*decoded));
}

std::string MailMessage::quotedPrintable(std::string_view input) {
    // Soft line breaks go first, in one pass over the whole text, so that "=" + break + two hex digits
    // joins into one escape the way the sender meant.
    std::string text;
    text.reserve(input.size());
    for (std::size_t start = 0;;) {
        const std::size_t found = input.find("=\n", start);
        text.append(
            input.substr(start, found == std::string_view::npos ? std::string_view::npos : found - start));
        if (found == std::string_view::npos) break;
        start = found + 2;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '=' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::string MailMessage::decodeWords(std::string_view input) {
    std::string text;
    text.reserve(input.size());
    for (std::size_t start = 0;;) {
        const std::size_t found = input.find("?= =?", start);
        if (found == std::string_view::npos) {
            text.append(input.substr(start));
            break;
        }
        text.append(input.substr(start, found - start));
        text += "?==?";
        start = found + 5;
    }

    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    std::size_t at = text.find("=?");
    while (at != std::string::npos) {
        // =?charset?X?encoded?= with no "?" inside the three fields: one way to match from each start.
        const std::size_t charsetEnd = text.find('?', at + 2);
        bool matched = false;
        std::size_t end = 0;
        if (charsetEnd != std::string::npos && charsetEnd > at + 2 && charsetEnd + 2 < text.size() &&
            std::string_view("BbQq").find(text[charsetEnd + 1]) != std::string_view::npos &&
            text[charsetEnd + 2] == '?') {
            const std::size_t encodedStart = charsetEnd + 3;
            const std::size_t encodedEnd = text.find('?', encodedStart);
            if (encodedEnd != std::string::npos && encodedEnd + 1 < text.size() &&
                text[encodedEnd + 1] == '=') {
                matched = true;
                end = encodedEnd + 2;
                const std::string_view charset = std::string_view(text).substr(at + 2, charsetEnd - at - 2);
                const std::string_view encoded =
                    std::string_view(text).substr(encodedStart, encodedEnd - encodedStart);
                std::string bytes;
                if (text[charsetEnd + 1] == 'B' || text[charsetEnd + 1] == 'b') {
                    bytes = fromBase64(encoded).value_or(std::string());
                } else {
                    std::string spaced(encoded);
                    std::replace(spaced.begin(), spaced.end(), '_', ' ');
                    bytes = quotedPrintable(spaced);
                }
                out.append(text, copied, at - copied);
                if (const auto decoded = decodeCharset(bytes, charset)) {
                    out += *decoded;
                } else {
                    out.append(text, at, end - at);
                }
                copied = end;
            }
        }
        at = text.find("=?", matched ? end : at + 1);
    }
    out.append(text, copied, std::string::npos);
    return out;
}

} // namespace vantrel
