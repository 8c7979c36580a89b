// fuzz/CSVFuzz.cpp: the CSV reader against a plain reader over ICU's user-perceived characters, and the
// writer's quoting read back. Input: the delimiter, a NUL byte, then the CSV text (no NUL: comma).
#include "VantrelCore/DataActivities/CSV.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

using Rows = std::vector<CSV::Row>;

std::optional<Rows> read(std::string_view text, std::string_view delimiter) {
    try {
        return CSV::parse(text, delimiter);
    } catch (const StepFailure& failure) {
        fuzz::check(failure.message() == "CSV has an unclosed quoted field.", "the reader fails only so", "",
                    failure.message());
        return std::nullopt;
    }
}

// The reading rules applied to whole characters one at a time, as the reader's documentation states
// them, without its byte-level shortcuts. Nothing when the text cannot be cut into characters.
std::optional<std::optional<Rows>> readByCharacters(std::string_view text, std::string_view delimiter) {
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    if (bounds.empty()) return std::nullopt;
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
        chars.push_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));

    Rows rows;
    CSV::Row row;
    std::string field;
    bool inQuotes = false;
    bool atFieldStart = true;
    bool fieldQuoted = false;
    bool lastFieldQuoted = false;
    bool endedWithClosingQuote = false;
    const auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
        atFieldStart = true;
        lastFieldQuoted = fieldQuoted;
        fieldQuoted = false;
    };
    const auto endRow = [&] {
        if (!(row.size() == 1 && row.front().empty() && !lastFieldQuoted)) rows.push_back(std::move(row));
        row.clear();
    };
    // The number of characters that spell the delimiter from `at`, or 0.
    const auto delimiterAt = [&](std::size_t at) -> std::size_t {
        std::string spelled;
        for (std::size_t k = at; k < chars.size() && spelled.size() < delimiter.size(); ++k) {
            spelled += chars[k];
            if (spelled == delimiter) return k - at + 1;
        }
        return 0;
    };

    const std::size_t n = chars.size();
    std::size_t i = 0;
    while (i < n) {
        const std::string_view c = chars[i];
        if (inQuotes) {
            if (c == "\"") {
                if (i + 1 == n) {
                    endedWithClosingQuote = true;
                    break;
                }
                if (chars[i + 1] == "\"") {
                    field += '"';
                    i += 2;
                    if (i == n) return std::optional<Rows>();
                    continue;
                }
                inQuotes = false;
                ++i;
                continue;
            }
            field += c;
            if (++i == n) return std::optional<Rows>();
            continue;
        }
        if (atFieldStart && c == "\"") {
            inQuotes = true;
            atFieldStart = false;
            fieldQuoted = true;
            if (++i == n) return std::optional<Rows>();
            continue;
        }
        if (const std::size_t length = delimiterAt(i)) {
            endField();
            i += length;
            continue;
        }
        if (c == "\r" || c == "\n" || c == "\r\n") {
            endField();
            endRow();
            ++i;
            continue;
        }
        field += c;
        atFieldStart = false;
        ++i;
    }
    if (!row.empty() || !field.empty() || endedWithClosingQuote) {
        endField();
        endRow();
    }
    return std::optional<Rows>(std::move(rows));
}

// The rows as the CSV writer writes them: every field quoted, records ended by CR LF.
std::string written(const Rows& rows, std::string_view delimiter) {
    std::string out;
    for (const CSV::Row& row : rows) {
        for (std::size_t f = 0; f < row.size(); ++f) {
            if (f > 0) out += delimiter;
            CSV::appendQuoted(out, row[f]);
        }
        out += "\r\n";
    }
    return out;
}

// True when every double quote in the text is a character of its own. Only then can quoting carry a
// field: a quote that a neighbouring mark joins is, by the reading rules, an ordinary character.
bool quotesStandAlone(std::string_view text) {
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    for (std::size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1)) {
        if (!std::binary_search(bounds.begin(), bounds.end(), at) ||
            !std::binary_search(bounds.begin(), bounds.end(), at + 1))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    std::string delimiter = ",";
    std::string text;
    if (const std::size_t nul = input.find('\0'); nul != std::string_view::npos) {
        delimiter = decodeUTF8Lossy(input.substr(0, nul));
        text = decodeUTF8Lossy(input.substr(nul + 1));
    } else {
        text = decodeUTF8Lossy(input);
    }
    if (delimiter.empty() || delimiter.find_first_of("\"\r\n") != std::string::npos) delimiter = ",";

    const std::optional<Rows> rows = read(text, delimiter);
    if (const auto reference = readByCharacters(text, delimiter)) {
        fuzz::check(rows.has_value() == reference->has_value(), "both readers agree on unclosed quotes",
                    text);
        if (rows) fuzz::check(*rows == **reference, "the reader agrees with whole-character reading", text);
    }
    if (!rows) return 0;

    const std::string out = written(*rows, delimiter);
    if (!quotesStandAlone(out)) return 0;
    const std::optional<Rows> again = read(out, delimiter);
    fuzz::check(again.has_value() && *again == *rows, "written rows read back as the same rows", out);
    return 0;
}
