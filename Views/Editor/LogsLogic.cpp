// Views/Editor/LogsLogic.cpp: the log time text through ICU and the level colours.
#include "Views/Editor/LogsLogic.h"

#include "Widgets/Theme/ThemeLogic.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace vantrel {

LogTimeFormatter::LogTimeFormatter(std::string_view locale, std::string_view timeZone) {
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault()
                                             : icu::Locale::createCanonical(std::string(locale).c_str());
    // The medium time style is the one with seconds and without the zone.
    m_format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, where));
    if (m_format && !timeZone.empty())
        m_format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
            icu::StringPiece(timeZone.data(), static_cast<std::int32_t>(timeZone.size())))));
}

LogTimeFormatter::~LogTimeFormatter() = default;

std::string LogTimeFormatter::text(std::chrono::system_clock::time_point time) const {
    if (!m_format) return {};
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString formatted;
    m_format->format(static_cast<UDate>(milliseconds), formatted);
    std::string result;
    formatted.toUTF8String(result);
    return result;
}

std::vector<LogViewEdit>
logViewEdits(const std::deque<ShownLogLine>& shown, const std::vector<LogLine>& log, std::size_t changingHead,
             const std::function<std::optional<std::size_t>(const std::string& id)>& positionOf) {
    std::vector<LogViewEdit> edits;
    const std::size_t held = shown.size();
    const std::size_t total = log.size();
    std::size_t i = 0;
    std::size_t p = 0; // position in `shown`
    // The view position of `shown[p]` is p plus the lines inserted less those removed so far.
    std::ptrdiff_t offset = 0;
    auto viewAt = [&](std::size_t position) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(position) + offset);
    };
    while (i < total) {
        if (p < held && shown[p].id == log[i].id) {
            if (shown[p].text != log[i].text || shown[p].level != log[i].level)
                edits.push_back({LogViewEdit::Kind::rewrite, viewAt(p), i, 0});
            const std::size_t rest = held - 1 - p;
            if (i >= changingHead && rest > 0 && i + rest < total && shown.back().id == log[i + rest].id) {
                i += rest + 1;
                p = held;
                continue;
            }
            ++i;
            ++p;
            continue;
        }
        if (p < held) {
            if (const std::optional<std::size_t> later = positionOf(log[i].id); later && *later > p) {
                edits.push_back({LogViewEdit::Kind::remove, viewAt(p), 0, *later - p});
                offset -= static_cast<std::ptrdiff_t>(*later - p);
                p = *later;
                continue;
            }
        }
        edits.push_back({LogViewEdit::Kind::insert, viewAt(p), i, 0});
        ++offset;
        ++i;
    }
    if (p < held) edits.push_back({LogViewEdit::Kind::remove, viewAt(p), 0, held - p});
    return edits;
}

bool logLineFollowsTheme(LogLevel level) {
    return level != LogLevel::warning && level != LogLevel::error;
}

QColor logTextColor(LogLevel level, const Palette& palette) {
    switch (level) {
    case LogLevel::warning:
        return attentionColor();
    case LogLevel::error:
        return dangerColor();
    case LogLevel::info:
    case LogLevel::debug:
        break;
    }
    return palette.text;
}

} // namespace vantrel
