// Views/Home/HomeLogic.cpp: the project search, the detail lines and the history window.
#include "Views/Home/HomeLogic.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <array>
#include <charconv>

namespace vantrel {
namespace {

QDateTime localDateTime(std::chrono::system_clock::time_point time, const QTimeZone& zone) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, zone);
}

} // namespace

ProjectSearch::ProjectSearch(std::string_view text, const icu::Locale& locale)
    : m_locale(locale)
    , m_empty(text.empty()) {
    m_folded = folded(text);
}

icu::UnicodeString ProjectSearch::folded(std::string_view text) const {
    // The locale's lower case first (a Turkish dotted capital I becomes "i" there), then full case
    // folding, so that letters whose cases differ in length ("ß" and "SS") still compare equal.
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    unicode.toLower(m_locale);
    unicode.foldCase();
    return unicode;
}

bool ProjectSearch::matches(std::string_view name) const {
    if (m_empty) return true;
    return folded(name).indexOf(m_folded) >= 0;
}

std::string projectDetailLine(std::chrono::system_clock::time_point modified, std::size_t stepCount,
                              const QLocale& locale, const QTimeZone& zone) {
    const QString date = locale.toString(localDateTime(modified, zone).date(), QLocale::ShortFormat);
    return "Saved " + date.toStdString() + " \u00B7 " + std::to_string(stepCount) + " steps";
}

std::string secondsText(std::int64_t durationMs) {
    std::array<char, 64> buffer{};
    // to_chars rounds the exact binary value correctly, as printf's "%.1f" does, and never reads the
    // process's locale.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      static_cast<double>(durationMs) / 1000.0, std::chars_format::fixed, 1);
    return std::string(buffer.data(), result.ptr);
}

std::string historyDetailLine(std::chrono::system_clock::time_point startedAt, std::string_view status,
                              std::int64_t durationMs, const QLocale& locale, const QTimeZone& zone) {
    const QString when = locale.toString(localDateTime(startedAt, zone), QLocale::ShortFormat);
    return when.toStdString() + " \u00B7 " + std::string(status) + " \u00B7 " + secondsText(durationMs) +
           " s";
}

HistoryWindow historyWindow(std::size_t recordCount, bool expanded) {
    HistoryWindow window;
    window.rows = std::min(recordCount, expanded ? kHistoryExpandedRows : kHistoryCollapsedRows);
    if (recordCount > kHistoryCollapsedRows)
        window.toggleTitle = expanded ? std::string("Show fewer") : "Show all " + std::to_string(recordCount);
    return window;
}

namespace {

constexpr qreal kRowPaddingH = 12;
constexpr qreal kRowPaddingV = 5;
constexpr qreal kRowMinimumHeight = 50;
constexpr qreal kButtonSpacing = 2;
constexpr qreal kTextSpacing = 2;
constexpr qreal kTextToButtons = 8;

} // namespace

qreal projectRowHeight(qreal nameHeight, qreal detailHeight, qreal buttonHeight) {
    return std::max({kRowMinimumHeight, nameHeight + kTextSpacing + detailHeight + 2 * kRowPaddingV,
                     buttonHeight + 2 * kRowPaddingV});
}

ProjectRowLayout layoutProjectRow(const QRectF& card, const std::vector<qreal>& buttonWidths,
                                  qreal buttonHeight, qreal nameHeight, qreal detailHeight) {
    ProjectRowLayout layout;
    qreal total = 0;
    for (const qreal width : buttonWidths)
        total += width;
    if (!buttonWidths.empty()) total += kButtonSpacing * static_cast<qreal>(buttonWidths.size() - 1);
    qreal x = card.right() - kRowPaddingH - total;
    const qreal buttonTop = card.center().y() - buttonHeight / 2;
    for (const qreal width : buttonWidths) {
        layout.buttons.emplace_back(x, buttonTop, width, buttonHeight);
        x += width + kButtonSpacing;
    }
    const qreal textLeft = card.left() + kRowPaddingH;
    const qreal textRight =
        (buttonWidths.empty() ? card.right() - kRowPaddingH : layout.buttons.front().left() - kTextToButtons);
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    const qreal textTop = card.center().y() - (nameHeight + kTextSpacing + detailHeight) / 2;
    layout.name = QRectF(textLeft, textTop, textWidth, nameHeight);
    layout.detail = QRectF(textLeft, textTop + nameHeight + kTextSpacing, textWidth, detailHeight);
    return layout;
}

} // namespace vantrel
