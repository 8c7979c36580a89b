// Views/Editor/LogsLogic.h: the logs pane's time column and the colour of each level.
#pragma once

#include "App/VantrelMode.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "Widgets/Theme/Palette.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <unicode/uversion.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

namespace vantrel {

/// The pane's text while the log is empty.
inline constexpr std::string_view kLogsPlaceholder = "Run messages appear here.";

/// Formats a log line's time as the locale's time of day with hours, minutes and seconds in its clock
/// style, without a date or a time zone ("2:05:09 PM" in American English, "14:05:09" in German).
/// Made once per pane, since the format is costly to make and lines arrive by the thousand.
///
/// Thread: the one that made it.
class LogTimeFormatter {
public:
    /// The given ICU locale and time-zone ids; empty ids take the process's defaults. An unknown zone
    /// id formats in GMT, as ICU does.
    explicit LogTimeFormatter(std::string_view locale = {}, std::string_view timeZone = {});
    ~LogTimeFormatter();
    LogTimeFormatter(const LogTimeFormatter&) = delete;
    LogTimeFormatter& operator=(const LogTimeFormatter&) = delete;

    /// The time text; empty when the locale has no time format.
    [[nodiscard]] std::string text(std::chrono::system_clock::time_point time) const;

private:
    std::unique_ptr<icu::DateFormat> m_format;
};

/// A line as the logs pane's view holds it.
struct ShownLogLine {
    std::string id;
    std::string text;
    LogLevel level = LogLevel::info;
    /// Grows with each line the view inserts, so the view's lines are in increasing order.
    std::uint64_t sequence = 0;
    /// The time column's text.
    QString time;
};

/// One change that brings the view's lines to the model's log.
struct LogViewEdit {
    enum class Kind { insert, rewrite, remove };
    Kind kind = Kind::insert;
    /// Position in the view as it stands when this edit is applied (after the edits before it).
    std::size_t at = 0;
    /// For `insert` and `rewrite`: the model's line, by its index in the log.
    std::size_t line = 0;
    /// For `remove`: how many lines go.
    std::size_t count = 0;
    friend bool operator==(const LogViewEdit&, const LogViewEdit&) = default;
};

/// The edits, in order, that turn `shown` into the model's `log`, matching lines by id: a matched line
/// whose text or level changed is rewritten; a model line the view holds further on means the lines
/// before it were dropped from the model, and they are removed; a model line the view does not hold
/// is inserted; view lines past the model's end are removed. `positionOf` gives the position in
/// `shown` of a line id it holds.
///
/// Only the first `changingHead` lines of the log may be rewritten or have new lines put between them;
/// past them the log only loses its oldest lines and grows at its end (the model's log: "Started …",
/// then the count of dropped lines). So once a line past the head matches and the view's last line
/// stands where the log has it, the lines between match too: a batch of new lines costs its own size,
/// not the log's.
[[nodiscard]] std::vector<LogViewEdit>
logViewEdits(const std::deque<ShownLogLine>& shown, const std::vector<LogLine>& log, std::size_t changingHead,
             const std::function<std::optional<std::size_t>(const std::string& id)>& positionOf);

/// Whether a line of the level is drawn in the palette's text colour (information and debug lines), and
/// so changes colour with the theme; warnings and errors keep fixed colours.
[[nodiscard]] bool logLineFollowsTheme(LogLevel level);

/// The colour of a line's text: warnings in the attention colour, errors in the danger colour, the
/// rest in the palette's text colour.
[[nodiscard]] QColor logTextColor(LogLevel level, const Palette& palette);

} // namespace vantrel
