// Views/Editor/LogsLogic.h: the logs pane's time column and the colour of each level.
#pragma once

#include "VantrelCore/Runner/RunEvent.h"
#include "Views/Theme/Palette.h"

#include <QtGui/QColor>
#include <unicode/uversion.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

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

/// The colour of a line's text: warnings in the attention colour, errors in the danger colour, the
/// rest in the palette's text colour.
[[nodiscard]] QColor logTextColor(LogLevel level, const Palette& palette);

} // namespace vantrel
