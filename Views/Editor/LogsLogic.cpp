// Views/Editor/LogsLogic.cpp: the log time text through ICU and the level colours.
#include "Views/Editor/LogsLogic.h"

#include "Views/Theme/ThemeLogic.h"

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
