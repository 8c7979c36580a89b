// App/RunRecord.cpp: reading and writing run records and their internet date-time text.
#include "App/RunRecord.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>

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

// Appends the bytes in standard Base64 with padding, each "/" written "\\/" when `escapeSlashes`. One
// pass through a small buffer, without zero-filling or reallocating the output.
void appendBase64(std::string& out, std::string_view bytes, bool escapeSlashes) {
    constexpr std::size_t kChunk = 4096;
    char chunk[kChunk + 8]; // a group takes eight characters at most
    char* next = chunk;
    const auto put = [&](char c) {
        if (escapeSlashes && c == '/') *next++ = '\\';
        *next++ = c;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned triple = (unsigned{data[i]} << 16) | (unsigned{data[i + 1]} << 8) | data[i + 2];
        put(kBase64Alphabet[(triple >> 18) & 0x3F]);
        put(kBase64Alphabet[(triple >> 12) & 0x3F]);
        put(kBase64Alphabet[(triple >> 6) & 0x3F]);
        put(kBase64Alphabet[triple & 0x3F]);
        if (next >= chunk + kChunk) {
            out.append(chunk, static_cast<std::size_t>(next - chunk));
            next = chunk;
        }
    }
    if (const std::size_t left = bytes.size() - i; left > 0) {
        const unsigned triple = (unsigned{data[i]} << 16) | (left == 2 ? unsigned{data[i + 1]} << 8 : 0u);
        put(kBase64Alphabet[(triple >> 18) & 0x3F]);
        put(kBase64Alphabet[(triple >> 12) & 0x3F]);
        put(left == 2 ? kBase64Alphabet[(triple >> 6) & 0x3F] : '=');
        put('=');
    }
    out.append(chunk, static_cast<std::size_t>(next - chunk));
}

// Appends the text with each "/" written "\/", as the history file's strings have it. The copies in
// the history run to tens of megabytes at every addition, and a slash comes about once in 64
// characters of Base64, so the text goes over in runs between slashes.
void appendEscapingSlashes(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t slash = text.find('/');
        if (slash == std::string_view::npos) {
            out.append(text);
            return;
        }
        out.append(text.data(), slash);
        out += "\\/";
        text.remove_prefix(slash + 1);
    }
}

// Any text is asked, before its form is checked: a lone "=" is one character of padding.
std::size_t base64Padding(std::string_view text) {
    if (text.empty() || text.back() != '=') return 0;
    return text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
}

// Standard Base64 with padding, nothing else (no white space, no other alphabet): the rule every
// workflow copy is read by.
bool isBase64(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    if (text.empty()) return true;
    const std::size_t padding = base64Padding(text);
    const std::size_t checked = text.size() - padding;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    // The copies run to megabytes each, so they are checked sixteen characters at a time (SSE2 or
    // NEON through the compiler's vector types); a lane is all ones where its character is Base64.
    using Block = unsigned char __attribute__((vector_size(16)));
    using Lanes = signed char __attribute__((vector_size(16)));
    Lanes foreign{};
    for (; i + sizeof(Block) <= checked; i += sizeof(Block)) {
        Block c;
        std::memcpy(&c, data + i, sizeof c);
        const Block letter = c | 0x20; // upper case folded onto lower case
        const auto isBase64Character = (letter - 'a' < 26) | (c - '0' < 10) | (c == '+') | (c == '/');
        foreign |= ~isBase64Character;
    }
    for (std::size_t lane = 0; lane < sizeof(Block); ++lane) {
        if (foreign[lane] != 0) return false;
    }
    // Every value is below 64 and kNotBase64 is not, so one test of all the values together tells.
    unsigned seen = 0;
    for (; i < checked; ++i)
        seen |= kBase64Values[data[i]];
    return seen < 64;
}

// Decodes text that `isBase64` accepts; the unused low bits of the last group are dropped.
std::string decodeBase64(std::string_view text) {
    const std::size_t padding = base64Padding(text);
    std::string bytes(text.size() / 4 * 3 - padding, '\0');
    char* next = bytes.data();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool isLast = i + 4 == text.size();
        unsigned triple = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const unsigned value = kBase64Values[static_cast<unsigned char>(text[i + j])];
            triple = (triple << 6) | (value == kNotBase64 ? 0u : value);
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

WorkflowCopy::WorkflowCopy(std::string_view bytes) {
    // Made in the history file's form, which writing the file then takes as it stands.
    auto text = std::make_shared<std::string>();
    text->reserve((bytes.size() + 2) / 3 * 4 * 65 / 64 + 16);
    appendBase64(*text, bytes, true);
    m_text = *text;
    m_escaped = true;
    m_owner = std::move(text);
}

std::optional<WorkflowCopy> WorkflowCopy::fromBase64(std::string text) {
    return fromBase64(JSONValue(std::move(text)));
}

std::optional<WorkflowCopy> WorkflowCopy::fromBase64(JSONValue&& text) {
    const std::string* base64 = text.asString();
    if (!base64 || !isBase64(*base64)) return std::nullopt;
    WorkflowCopy copy;
    // Bits the bytes do not hold are cleared, so that equal bytes have equal text and a copy is
    // written back as the bytes encode.
    const std::size_t padding = base64Padding(*base64);
    const std::size_t last = base64->size() - 1 - padding;
    const unsigned value = padding == 0 ? 0 : kBase64Values[static_cast<unsigned char>((*base64)[last])];
    const unsigned kept = value & (padding == 1 ? 0x3C : 0x30);
    if (padding > 0 && kept != value) {
        auto canonical = std::make_shared<std::string>(*base64);
        (*canonical)[last] = kBase64Alphabet[kept];
        copy.m_text = *canonical;
        copy.m_owner = std::move(canonical);
    } else {
        auto owner = std::make_shared<const JSONValue>(std::move(text));
        copy.m_text = *owner->asString();
        copy.m_owner = std::move(owner);
    }
    return copy;
}

std::optional<std::size_t> WorkflowCopy::escapedBase64Length(std::string_view escaped) {
    // The characters first, sixteen at a time: Base64's and the backslash, "=" only at the end.
    const std::size_t padding = base64Padding(escaped);
    const std::size_t checked = escaped.size() - padding;
    const auto* data = reinterpret_cast<const unsigned char*>(escaped.data());
    using Block = unsigned char __attribute__((vector_size(16)));
    using Lanes = signed char __attribute__((vector_size(16)));
    Lanes foreign{};
    std::size_t i = 0;
    for (; i + sizeof(Block) <= checked; i += sizeof(Block)) {
        Block c;
        std::memcpy(&c, data + i, sizeof c);
        const Block letter = c | 0x20;
        const auto allowed = (letter - 'a' < 26) | (c - '0' < 10) | (c == '+') | (c == '/') | (c == '\\');
        foreign |= ~allowed;
    }
    for (std::size_t lane = 0; lane < sizeof(Block); ++lane)
        if (foreign[lane] != 0) return std::nullopt;
    for (; i < checked; ++i)
        if (kBase64Values[data[i]] == kNotBase64 && data[i] != '\\') return std::nullopt;
    // Then the escapes: every backslash before a "/", every "/" after a backslash.
    std::size_t backslashes = 0;
    for (std::size_t at = escaped.find('\\'); at != std::string_view::npos; at = escaped.find('\\', at + 2)) {
        if (at + 1 >= checked || escaped[at + 1] != '/') return std::nullopt;
        ++backslashes;
    }
    for (std::size_t at = escaped.find('/'); at != std::string_view::npos; at = escaped.find('/', at + 1))
        if (at == 0 || escaped[at - 1] != '\\') return std::nullopt;
    if ((escaped.size() - backslashes) % 4 != 0) return std::nullopt;
    if (padding > 0) {
        const unsigned value = kBase64Values[data[escaped.size() - 1 - padding]];
        if ((value & (padding == 1 ? 0x3C : 0x30)) != value) return std::nullopt;
    }
    return escaped.size() - backslashes;
}

std::optional<WorkflowCopy> WorkflowCopy::fromEscapedBase64(std::shared_ptr<const std::string> owner,
                                                            std::string_view escaped) {
    if (!escapedBase64Length(escaped)) return std::nullopt;
    WorkflowCopy copy;
    copy.m_text = escaped;
    copy.m_escaped = true;
    copy.m_owner = std::move(owner);
    return copy;
}

std::optional<WorkflowCopy> WorkflowCopy::inFile(std::shared_ptr<const FileDescriptor> file,
                                                 std::uint64_t offset, std::string_view escaped) {
    const std::optional<std::size_t> base64Length = escapedBase64Length(escaped);
    if (!base64Length) return std::nullopt;
    WorkflowCopy copy;
    copy.m_escaped = true;
    copy.m_file = std::move(file);
    copy.m_offset = offset;
    copy.m_length = escaped.size();
    copy.m_hash = std::hash<std::string_view>{}(escaped);
    copy.m_size = *base64Length / 4 * 3 - base64Padding(escaped);
    return copy;
}

void WorkflowCopy::readFromFile(std::span<char> text) const {
    // Its form alone would let another letter in its place pass as the copy: the text must be the one
    // read when the history was loaded.
    if (!readFileAt(m_file->get(), m_offset, text) ||
        std::hash<std::string_view>{}(std::string_view(text.data(), text.size())) != m_hash)
        throw std::runtime_error("The run history file no longer holds this workflow copy.");
}

bool WorkflowCopy::readable() const {
    if (!m_file) return true;
    std::string text(m_length, '\0');
    try {
        readFromFile(text);
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

std::string WorkflowCopy::base64() const {
    if (!m_escaped) return std::string(m_text);
    std::string read;
    if (m_file) {
        read.resize(m_length);
        readFromFile(read);
    }
    std::string_view rest = m_file ? std::string_view(read) : m_text;
    std::string text;
    text.reserve(rest.size());
    while (!rest.empty()) {
        const std::size_t backslash = rest.find('\\');
        text.append(rest.substr(0, backslash));
        if (backslash == std::string_view::npos) break;
        rest.remove_prefix(backslash + 1); // the "/" it escapes stays
    }
    return text;
}

std::string_view WorkflowCopy::escapedText(std::string& scratch) const {
    scratch.clear();
    if (m_file) {
        scratch.resize(m_length);
        readFromFile(scratch);
        return scratch;
    }
    if (m_escaped) return m_text;
    appendEscapingSlashes(scratch, m_text);
    return scratch;
}

void WorkflowCopy::appendEscaped(std::string& out) const {
    if (m_file) {
        // Read straight into the output, where the checked text stays.
        const std::size_t at = out.size();
        out.resize(at + m_length);
        try {
            readFromFile(std::span<char>(out.data() + at, m_length));
        } catch (const std::runtime_error&) {
            out.resize(at);
            throw;
        }
    } else if (m_escaped) {
        out.append(m_text);
    } else {
        appendEscapingSlashes(out, m_text);
    }
}

std::string WorkflowCopy::bytes() const {
    return m_escaped ? decodeBase64(base64()) : decodeBase64(m_text);
}

std::size_t WorkflowCopy::size() const {
    if (m_file) return m_size;
    const std::size_t length =
        m_escaped ? m_text.size() - static_cast<std::size_t>(std::count(m_text.begin(), m_text.end(), '\\'))
                  : m_text.size();
    return length / 4 * 3 - base64Padding(m_text);
}

std::string RunRecord::newID() {
    return uppercased(makeUUID());
}

namespace {

// Reads one record object; the copy's text is taken from `workflowToTake` (the value's own "workflow"
// member) when given.
std::optional<RunRecord> readRecord(const JSONValue& value, JSONValue* workflowToTake) {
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
    // A damaged copy costs its record here, when the history is read, and not later when the run is
    // repeated: the home screen never offers a run it cannot repeat for that reason.
    std::optional<WorkflowCopy> copy = workflowToTake ? WorkflowCopy::fromBase64(std::move(*workflowToTake))
                                                      : WorkflowCopy::fromBase64(*workflow);
    if (!copy) return std::nullopt;

    RunRecord record;
    record.id = uppercased(*id);
    record.name = *name;
    record.startedAt = *started;
    record.status = *status;
    record.durationMs = *whole;
    record.workflow = std::move(*copy);
    return record;
}

} // namespace

std::optional<RunRecord> RunRecord::fromJSON(const JSONValue& value) {
    return readRecord(value, nullptr);
}

std::optional<RunRecord> RunRecord::fromJSON(JSONValue&& value) {
    JSONObject* object = value.asObject();
    return readRecord(value, object ? object->find("workflow") : nullptr);
}

void RunRecord::appendJSON(std::string& out) const {
    appendJSONBeforeWorkflow(out);
    workflow.appendEscaped(out);
    out += "\"}";
}

void RunRecord::appendJSONBeforeWorkflow(std::string& out) const {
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

    const auto utc = std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
                     std::chrono::seconds(*second) - offset;
    // The clock counts nanoseconds in 64 bits, from about 1677 to 2262; a time outside does not fit.
    constexpr auto kEarliest =
        std::chrono::ceil<std::chrono::seconds>(Clock::duration::min()) + std::chrono::seconds(1);
    constexpr auto kLatest =
        std::chrono::floor<std::chrono::seconds>(Clock::duration::max()) - std::chrono::seconds(1);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch());
    if (sinceEpoch < kEarliest || sinceEpoch > kLatest) return std::nullopt;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(sinceEpoch) +
                             std::chrono::duration_cast<Clock::duration>(fraction));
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
