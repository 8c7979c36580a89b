// Runner/RunEvent.cpp: log levels as text.
#include "VantrelCore/Runner/RunEvent.h"

namespace vantrel {

std::optional<LogLevel> logLevelFromText(std::string_view text) {
    if (text == "info") return LogLevel::info;
    if (text == "warning") return LogLevel::warning;
    if (text == "error") return LogLevel::error;
    if (text == "debug") return LogLevel::debug;
    return std::nullopt;
}

std::string_view logLevelText(LogLevel level) {
    switch (level) {
    case LogLevel::info:
        return "info";
    case LogLevel::warning:
        return "warning";
    case LogLevel::error:
        return "error";
    case LogLevel::debug:
        return "debug";
    }
    return "info";
}

} // namespace vantrel
