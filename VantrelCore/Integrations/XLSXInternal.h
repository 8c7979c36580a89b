// Integrations/XLSXInternal.h: helpers shared by the workbook reader and writer (archive tools, patterns).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <libxml/parser.h>
#include <pcre2.h>

#include <functional>

namespace vantrel::xlsx_internal {

/// Cap on the bytes one member may unpack to, and on the whole package's unpacked size, so that a
/// small crafted archive cannot fill memory or the disk. Far above any workbook of 25 MiB that real
/// spreadsheet programs write.
inline constexpr std::size_t kMaxUnpackedBytes = std::size_t{512} << 20;

inline constexpr const char* kInvalidWorkbook = "The file is not a valid .xlsx workbook.";
inline constexpr const char* kUnzip = "/usr/bin/unzip";
inline constexpr const char* kZip = "/usr/bin/zip";

/// Seconds an archive tool may run before it is stopped; far beyond what 25 MiB takes.
inline constexpr double kToolTimeout = 600;

/// The outcome of one archive-tool run.
struct ToolRun {
    int exitStatus = -1;
    std::string output; // standard output, bytes as received
};

/// Runs an archive tool through ProcessTools (argv, no shell) with its output capped at `outputCap`
/// bytes, in `folder` when given. Throws Cancelled on a stop, and StepFailure when the program cannot
/// be started, runs too long or passes the cap.
[[nodiscard]] ToolRun runTool(const char* tool, const std::vector<std::string>& arguments,
                              const std::optional<std::string>& folder, std::size_t outputCap,
                              std::stop_token stop);

/// `XLSX::escape` for a double-quoted attribute value: tab and line feed also as character references,
/// so that they read back as themselves rather than as spaces.
[[nodiscard]] std::string escapeAttribute(std::string_view text);

/// A member name as a literal for unzip's wildcard matching: "*", "?", "[", "]" and "\" escaped.
[[nodiscard]] std::string literalMemberPattern(std::string_view member);

/// A member path that stays inside the package folder: relative, without "." or ".." components, and
/// not beginning with "-" (which unzip would read as an option).
[[nodiscard]] bool isContainedMemberPath(std::string_view member);

/// The archive path in a form that no tool reads as an option.
[[nodiscard]] std::string archiveArgument(std::string_view path);

/// One compiled PCRE2 pattern (JIT when available) with its own match data; not shared between threads.
class Pattern {
public:
    explicit Pattern(std::string_view pattern);
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    /// Byte offsets of a match and of its capture groups (npos for a group that did not take part).
    struct Match {
        std::size_t start = 0;
        std::size_t end = 0;
        std::vector<std::pair<std::size_t, std::size_t>> groups; // groups[0] is group 1
        [[nodiscard]] bool hasGroup(std::size_t index) const;
        [[nodiscard]] std::string_view group(std::string_view subject, std::size_t index) const;
    };

    /// The first match at or after `from`.
    [[nodiscard]] std::optional<Match> find(std::string_view subject, std::size_t from = 0);
    /// The subject with every match removed.
    [[nodiscard]] std::string removeAll(std::string_view subject);

private:
    struct CodeDeleter {
        void operator()(pcre2_code* code) const { pcre2_code_free(code); }
    };
    struct MatchDataDeleter {
        void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
    };
    std::unique_ptr<pcre2_code, CodeDeleter> m_code;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> m_matchData;
    std::uint32_t m_groupCount = 0;
};

/// One selected `c` element of a worksheet as the reader needs it; views live for the callback only.
struct CellXML {
    std::optional<std::string_view> reference; // attribute r (no namespace)
    std::optional<std::string_view> type;      // attribute t
    std::optional<std::string_view> style;     // attribute s
    std::optional<std::string_view> value;     // string value of the first `v` child element
    std::string_view inlineText;               // joined `t` descendants, for type "inlineStr" only
};

/// Every `c` of a `row` of a `sheetData`, in document order. Throws XLSX::XMLParseError when the part is
/// not well-formed or declares a document type.
void scanCells(const std::string& bytes, std::string_view member,
               const std::function<void(const CellXML&)>& onCell);

/// The joined `t` texts of every `si` element, in document order. Throws as `scanCells`.
[[nodiscard]] std::vector<std::string> scanSharedStrings(const std::string& bytes, std::string_view member);

/// The parser's last error as the text of an XLSX::XMLParseError.
[[nodiscard]] std::string parseErrorText(xmlParserCtxt* parser, std::string_view member);

} // namespace vantrel::xlsx_internal
