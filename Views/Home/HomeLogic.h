// Views/Home/HomeLogic.h: Home's rules that need no widget: the project search, the detail lines of
// projects and runs, and the run-history window.
#pragma once

#include <QtCore/QLocale>
#include <QtCore/QRectF>
#include <QtCore/QTimeZone>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The project search: a project matches when its name contains the search text, compared without
/// regard to case in the user's locale. The text is used as typed (its leading and trailing spaces
/// count); an empty text matches every project. The search text is folded once, so one keystroke
/// over a long list folds each name once.
class ProjectSearch {
public:
    /// A search for `text` in `locale` (the process's default ICU locale, which follows the user's
    /// environment, unless given).
    explicit ProjectSearch(std::string_view text, const icu::Locale& locale = icu::Locale::getDefault());
    [[nodiscard]] bool isEmpty() const { return m_empty; }
    [[nodiscard]] bool matches(std::string_view name) const;

private:
    [[nodiscard]] icu::UnicodeString folded(std::string_view text) const;

    icu::Locale m_locale;
    icu::UnicodeString m_folded;
    bool m_empty;
};

/// "Saved " + the date in the locale's numeric (short) style, without a time, + " · " + the count
/// + " steps" ("steps" for every count, one included).
[[nodiscard]] std::string projectDetailLine(std::chrono::system_clock::time_point modified,
                                            std::size_t stepCount, const QLocale& locale = QLocale(),
                                            const QTimeZone& zone = QTimeZone::systemTimeZone());

/// The start in the locale's numeric date and short time style + " · " + the status as stored + " · "
/// + the duration in seconds with one decimal (C locale, so always a point) + " s".
[[nodiscard]] std::string historyDetailLine(std::chrono::system_clock::time_point startedAt,
                                            std::string_view status, std::int64_t durationMs,
                                            const QLocale& locale = QLocale(),
                                            const QTimeZone& zone = QTimeZone::systemTimeZone());

/// The seconds of a duration in milliseconds as "%.1f" writes them in the C locale: 1234 gives "1.2".
[[nodiscard]] std::string secondsText(std::int64_t durationMs);

/// Records shown while collapsed, and at most when expanded.
inline constexpr std::size_t kHistoryCollapsedRows = 10;
inline constexpr std::size_t kHistoryExpandedRows = 50;

/// The run history's window over `recordCount` records: how many rows show and the toggle's title
/// ("Show all N" collapsed, "Show fewer" expanded), which shows only from 11 records on.
struct HistoryWindow {
    std::size_t rows = 0;
    std::optional<std::string> toggleTitle;
    friend bool operator==(const HistoryWindow&, const HistoryWindow&) = default;
};

[[nodiscard]] HistoryWindow historyWindow(std::size_t recordCount, bool expanded);

/// Where one project row of Home draws its parts inside its card rectangle.
struct ProjectRowLayout {
    QRectF name;
    QRectF detail;
    /// The six buttons, left to right.
    std::vector<QRectF> buttons;
};

/// The row's height: at least 50, and room for the two text lines or a button inside 5 of vertical
/// padding.
[[nodiscard]] qreal projectRowHeight(qreal nameHeight, qreal detailHeight, qreal buttonHeight);

/// The buttons stand at the card's end, 12 in, 2 apart and centred vertically; the name over the detail
/// line (2 apart, centred together) takes the width from 12 in up to 8 before the first button.
[[nodiscard]] ProjectRowLayout layoutProjectRow(const QRectF& card, const std::vector<qreal>& buttonWidths,
                                                qreal buttonHeight, qreal nameHeight, qreal detailHeight);

} // namespace vantrel
