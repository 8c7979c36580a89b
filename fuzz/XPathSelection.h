// fuzz/XPathSelection.h: the tests' XPath selection of workbook parts, and reports of what it selects for
// failed checks.
#pragma once

#include "TestSupport/XPathSelection.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel::fuzz {

using testsupport::ScannedCell;
using testsupport::streamedCells;
using testsupport::XPathSelection;

/// The cells one per line, for the report of a failed check.
[[nodiscard]] inline std::string describe(const std::vector<ScannedCell>& cells) {
    const auto text = [](const std::optional<std::string>& value) {
        return value ? "\"" + *value + "\"" : "-";
    };
    std::string out;
    for (const auto& [reference, type, style, value, inlineText] : cells)
        out += "\n  r=" + text(reference) + " t=" + text(type) + " s=" + text(style) + " v=" + text(value) +
               " is=\"" + inlineText + "\"";
    return out;
}

/// The texts one per line, for the report of a failed check.
[[nodiscard]] inline std::string describe(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts)
        out += "\n  \"" + text + "\"";
    return out;
}

} // namespace vantrel::fuzz
