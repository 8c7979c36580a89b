// App/RunRecord.cpp: reading and writing run records and their internet date-time text.
#include "App/RunRecord.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <array>
#include <cstdio>

namespace vantrel {

namespace {

using Clock = std::chrono::system_clock;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number written by `count` digits at `at`; nothing unless they are all digits.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isCanonicalUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!isDigit(c) && !((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// A JSON string literal with "/" written as "\/", the form the history file has always had.
void appendString(std::string& out, std::string_view text) {
    const std::string literal = JSONValue(text).jsonText();
    for (const char c : literal) {
        if (c == '/') out += '\\';
        out += c;
    }
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kNotBase64 = 0xFF;

constexpr std::array<unsigned char, 256> base64Values() {
    std::array<unsigned char, 256> values{};
    values.fill(kNotBase64);
    for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i)
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<unsigned char>(i);
    return values;
}
constexpr std::array<unsigned char, 256> kBase64Values = base64Values();

// Appends the bytes in standard Base64 with padding, each "/" written "\\/" as the file's strings have
// it. The history holds up to 50 whole workflows, so this runs over tens of megabytes at every
// addition: one pass through a small buffer, without zero-filling or reallocating the output.
void appendBase64Escaped(std::string& out, std::string_view bytes) {
    constexpr std::size_t kChunk = 4096;
    char chunk[kChunk + 16];
    char* next = chunk;
    const auto put = [](char* at, unsigned value) {
        const char c = kBase64Alphabet[value & 0x3F];
        if (c == '/') *at++ = '\\';
        *at++ = c;
        return at;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned triple = (unsigned{data[i]} << 16) | (unsigned{data[i + 1]} << 8) | data[i + 2];
        next = put(next, triple >> 18);
        next = put(next, triple >> 12);
        next = put(next, triple >> 6);
        next = put(next, triple);
        if (next >= chunk + kChunk) {
            out.append(chunk, static_cast<std::size_t>(next - chunk));
            next = chunk;
        }
    }
    if (const std::size_t left = bytes.size() - i; left > 0) {
        const unsigned triple = (unsigned{data[i]} << 16) | (left == 2 ? unsigned{data[i + 1]} << 8 : 0u);
        next = put(next, triple >> 18);
        next = put(next, triple >> 12);
        next = left == 2 ? put(next, triple >> 6) : (*next = '=', next + 1);
        *next++ = '=';
    }
    out.append(chunk, static_cast<std::size_t>(next - chunk));
}

// Standard Base64 with padding, nothing else (no white space, no other alphabet); nothing otherwise.
std::optional<std::string> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string bytes(text.size() / 4 * 3 - padding, '\0');
    char* next = bytes.data();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool isLast = i + 4 == text.size();
        unsigned triple = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const auto c = static_cast<unsigned char>(text[i + j]);
            unsigned value = kBase64Values[c];
            if (value == kNotBase64) {
                if (!(isLast && c == '=' && j >= 4 - padding)) return std::nullopt;
                value = 0;
            }
            triple = (triple << 6) | value;
        }
        *next++ = static_cast<char>(triple >> 16);
        if (!isLast || padding < 2) *next++ = static_cast<char>(triple >> 8);
        if (!isLast || padding < 1) *next++ = static_cast<char>(triple);
    }
    return bytes;
}

const std::string* stringMember(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object[key];
    return value ? value->asString() : nullptr;
}

} // namespace

std::string RunRecord::newID() {
    return uppercased(makeUUID());
}

std::optional<RunRecord> RunRecord::fromJSON(const JSONValue& value) {
    const std::string* id = stringMember(value, "id");
    const std::string* name = stringMember(value, "name");
    const std::string* startedAt = stringMember(value, "startedAt");
    const std::string* status = stringMember(value, "status");
    const JSONValue* duration = value["durationMs"];
    const std::string* workflow = stringMember(value, "workflow");
    if (!id || !name || !startedAt || !status || !duration || !workflow) return std::nullopt;
    if (!isCanonicalUUID(*id)) return std::nullopt;
    const std::optional<Clock::time_point> started = parseInternetDateTime(*startedAt);
    if (!started) return std::nullopt;
    const std::optional<double> milliseconds = duration->asNumber();
    if (!milliseconds || !isWholeNumber(*milliseconds)) return std::nullopt;
    const std::optional<std::int64_t> whole = truncatedInt64(*milliseconds);
    if (!whole) return std::nullopt;
    std::optional<std::string> bytes = decodeBase64(*workflow);
    if (!bytes) return std::nullopt;

    RunRecord record;
    record.id = uppercased(*id);
    record.name = *name;
    record.startedAt = *started;
    record.status = *status;
    record.durationMs = *whole;
    record.workflow = std::move(*bytes);
    return record;
}

void RunRecord::appendJSON(std::string& out) const {
    out += "{\"id\":";
    appendString(out, id);
    out += ",\"name\":";
    appendString(out, name);
    out += ",\"startedAt\":";
    appendString(out, internetDateTimeText(startedAt));
    out += ",\"status\":";
    appendString(out, status);
    out += ",\"durationMs\":";
    out += std::to_string(durationMs);
    out += ",\"workflow\":\"";
    appendBase64Escaped(out, workflow);
    out += "\"}";
}

std::optional<Clock::time_point> parseInternetDateTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(*month),
                                           std::chrono::day(*day)};
    if (!date.ok()) return std::nullopt;

    std::size_t at = 19;
    std::chrono::nanoseconds fraction{0};
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t first = at;
        std::int64_t scale = 100'000'000;
        while (at < text.size() && isDigit(text[at])) {
            fraction += std::chrono::nanoseconds((text[at] - '0') * scale);
            scale /= 10; // digits beyond nanoseconds add nothing
            ++at;
        }
        if (at == first) return std::nullopt;
    }

    std::chrono::minutes offset{0};
    const std::string_view zone = text.substr(at);
    if (zone == "Z" || zone == "z") {
    } else if (!zone.empty() && (zone[0] == '+' || zone[0] == '-')) {
        std::optional<int> zoneHours = digits(zone, 1, 2), zoneMinutes = 0;
        if (zone.size() == 6 && zone[3] == ':') {
            zoneMinutes = digits(zone, 4, 2);
        } else if (zone.size() == 5) {
            zoneMinutes = digits(zone, 3, 2);
        } else if (zone.size() != 3) {
            return std::nullopt;
        }
        if (!zoneHours || !zoneMinutes || *zoneHours > 23 || *zoneMinutes > 59) return std::nullopt;
        offset = std::chrono::hours(*zoneHours) + std::chrono::minutes(*zoneMinutes);
        if (zone[0] == '-') offset = -offset;
    } else {
        return std::nullopt;
    }

    const auto local = std::chrono::sys_days(date) + std::chrono::hours(*hour) +
                       std::chrono::minutes(*minute) + std::chrono::seconds(*second) + fraction;
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>((local - offset).time_since_epoch()));
}

std::string internetDateTimeText(Clock::time_point time) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto days = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date(days);
    const std::chrono::hh_mm_ss clock(seconds - days);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

} // namespace vantrel
