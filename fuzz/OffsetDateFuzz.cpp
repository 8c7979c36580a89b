// fuzz/OffsetDateFuzz.cpp: ISO date texts; a read date's ISO text, whatever its year, reads back as the same
// instant (to the millisecond it keeps) and offset, and writes the same text again.
#include "VantrelCore/DataActivities/OffsetDate.h"

#include "FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text(data, size);
    const std::optional<OffsetDate> date = OffsetDate::parseISO(text);
    if (!date) return 0;
    fuzz::check(std::isfinite(date->date), "a read instant is finite", text);
    fuzz::check(std::abs(date->offset) <= 18 * 3600, "a read offset is at most 18 hours", text);

    const std::string iso = date->iso();
    const std::optional<OffsetDate> again = OffsetDate::parseISO(iso);
    fuzz::check(again.has_value(), "ISO text reads back", text, iso);
    fuzz::check(again->offset == date->offset, "ISO text keeps the offset", text, iso);
    // The text keeps whole milliseconds.
    fuzz::check(std::abs(date->date - again->date) < 0.001, "ISO text keeps the instant to the millisecond",
                text, iso);
    fuzz::check(again->iso() == iso, "ISO text is a fixed point", iso, again->iso());
    return 0;
}
