// DataActivities/DateSteps.cpp: datetime_ steps.
#include "VantrelCore/DataActivities/CalendarInternal.h"
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/DatePattern.h"
#include "VantrelCore/DataActivities/OffsetDate.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include <cassert>
#include <chrono>
#include <cmath>
#include <memory>

namespace vantrel {
namespace {

constexpr double kMaxWholeAmount = 2147483647.0;

/// Nanoseconds, the finest fraction anyone writes, and the longest run whose value and scale both fit
/// the 32-bit arithmetic of the formatter's fraction field.
constexpr std::int32_t kMaxFractionDigits = 9;

/// A strict formatter for a checked pattern, in the en_US_POSIX locale and a zone of fixed offset.
std::unique_ptr<icu::SimpleDateFormat> formatter(const std::string& pattern, std::int32_t offset) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(toICU(pattern), icu::Locale("en_US_POSIX"), status);
    assert(U_SUCCESS(status) && "patterns made by datePattern always compile");
    made->adoptTimeZone(new icu::SimpleTimeZone(offset * 1000, icu::UnicodeString(u"Fixed")));
    made->setLenient(false);
    return made;
}

/// The number reader of a fractional-seconds field: the formatter's own reader, refusing a run of more
/// than kMaxFractionDigits digits before the formatter computes with it. The formatter scales a fraction
/// to milliseconds with a power of ten in 32 bits: from ten digits on the value is clamped, from 13 the
/// power overflows (a wrong fraction, read as if it were right), and from 35 it wraps to zero and the
/// division ends the process. Only parsing goes through here; formatting is passed on unchanged.
class FractionDigitsReader final : public icu::NumberFormat {
public:
    explicit FractionDigitsReader(std::unique_ptr<icu::NumberFormat> digits)
        : m_digits(std::move(digits)) {}
    FractionDigitsReader(const FractionDigitsReader& other)
        : icu::NumberFormat(other)
        , m_digits(other.m_digits->clone()) {}
    FractionDigitsReader& operator=(const FractionDigitsReader&) = delete;

    [[nodiscard]] FractionDigitsReader* clone() const override { return new FractionDigitsReader(*this); }

    using icu::NumberFormat::format;
    using icu::NumberFormat::parse;
    icu::UnicodeString& format(double number, icu::UnicodeString& out,
                               icu::FieldPosition& at) const override {
        return m_digits->format(number, out, at);
    }
    icu::UnicodeString& format(std::int32_t number, icu::UnicodeString& out,
                               icu::FieldPosition& at) const override {
        return m_digits->format(number, out, at);
    }

    void parse(const icu::UnicodeString& text, icu::Formattable& result,
               icu::ParsePosition& position) const override {
        const std::int32_t start = position.getIndex();
        m_digits->parse(text, result, position);
        // Counted as the formatter counts them when it scales the fraction.
        std::int32_t digits = 0;
        for (std::int32_t at = start; at < position.getIndex(); at = text.moveIndex32(at, 1)) {
            if (u_isdigit(text.char32At(at))) ++digits;
        }
        if (digits > kMaxFractionDigits) {
            position.setIndex(start);
            position.setErrorIndex(start);
            result = icu::Formattable();
        }
    }

    [[nodiscard]] UClassID getDynamicClassID() const override {
        static char id = 0; // its address tells the class apart
        return &id;
    }

private:
    std::unique_ptr<icu::NumberFormat> m_digits;
};

/// A strict reader for a checked pattern in UTC, whose fraction fields refuse overlong digit runs.
std::unique_ptr<icu::SimpleDateFormat> reader(const std::string& pattern) {
    std::unique_ptr<icu::SimpleDateFormat> made = formatter(pattern, 0);
    UErrorCode status = U_ZERO_ERROR;
    made->adoptNumberFormat(
        u"S", new FractionDigitsReader(std::unique_ptr<icu::NumberFormat>(made->getNumberFormat()->clone())),
        status);
    assert(U_SUCCESS(status) && "S is a number field");
    return made;
}

/// True for a finite amount without a fraction.
bool whole(double amount) {
    return std::isfinite(amount) && std::trunc(amount) == amount;
}

bool inCalendarRange(double seconds) {
    return std::isfinite(seconds) && seconds * 1000.0 > kMinCalendarMillis &&
           seconds * 1000.0 < kMaxCalendarMillis;
}

/// A date property: the name of a variable holding an ISO text, or an ISO text itself.
OffsetDate dateProperty(const WorkflowRunner& runner, const Activity& step, std::string_view key,
                        const RunScope& scope) {
    std::string text = runner.text(step, key, scope);
    if (std::optional<std::string> value = scope.variables->get(text)) text = std::move(*value);
    std::optional<OffsetDate> date = OffsetDate::parseISO(text);
    if (!date) throw StepFailure(std::string(key) + " must reference an ISO date/time variable.");
    return *date;
}

std::string now(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string zone = runner.text(step, "timezone", scope, "local");
    if (zone != "local" && zone != "utc") throw StepFailure("Unknown timezone.");
    const auto elapsed = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const std::int32_t offset = zone == "utc" ? 0 : systemZoneOffset(seconds * 1000.0);
    return OffsetDate{seconds, offset}.iso();
}

std::string format(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const OffsetDate date = dateProperty(runner, step, "datetimeVariable", scope);
    const std::string pattern = datePattern(runner.text(step, "format", scope, "YYYY-MM-DD HH:mm:ss"));
    icu::UnicodeString written;
    formatter(pattern, date.offset)->format(date.date * 1000.0, written);
    return fromICU(written);
}

bool startsWithWhitespace(std::string_view text) {
    return !text.empty() && isWhitespaceOrNewline(toICU(text.substr(0, 4)).char32At(0));
}

std::string parse(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string format = runner.text(step, "format", scope, "YYYY-MM-DD");
    const std::string pattern = datePattern(format);
    const std::string input = runner.text(step, "dateString", scope);
    const icu::UnicodeString units = toICU(input);
    icu::ParsePosition position(0);
    const UDate millis = reader(pattern)->parse(units, position);
    // The formatter skips white space before the first field and stops quietly before unread text;
    // neither is a date in the supplied format.
    const bool read = position.getErrorIndex() < 0 && position.getIndex() == units.length() &&
                      !units.isEmpty() && (!startsWithWhitespace(input) || startsWithWhitespace(format));
    if (!read) throw StepFailure("Date string does not match the supplied format or is not a valid date.");
    return OffsetDate{millis / 1000.0, 0}.iso();
}

std::string add(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::optional<double> amount = numberFromUntrimmedText(runner.text(step, "amount", scope, "1"));
    if (!amount || !std::isfinite(*amount)) throw StepFailure("Amount must be finite.");
    OffsetDate date = dateProperty(runner, step, "datetimeVariable", scope);
    const std::string unit = runner.text(step, "unit", scope, "days");
    double moved = 0;
    if (unit == "seconds" || unit == "minutes" || unit == "hours" || unit == "days" || unit == "weeks") {
        const double factor = unit == "seconds"   ? 1.0
                              : unit == "minutes" ? 60.0
                              : unit == "hours"   ? 3600.0
                              : unit == "days"    ? 86400.0
                                                  : 7.0 * 86400.0;
        moved = date.date + *amount * factor;
    } else if (unit == "months" || unit == "years") {
        if (!whole(*amount) || std::fabs(*amount) >= kMaxWholeAmount)
            throw StepFailure("Months and years require an integer amount.");
        // Calendar months are counted on the wall clock of the date's own offset.
        const std::optional<double> wall =
            addCalendarMonths((date.date + date.offset) * 1000.0, static_cast<int>(*amount), unit == "years");
        if (!wall) throw StepFailure("Date is out of range.");
        moved = *wall / 1000.0 - date.offset;
    } else {
        throw StepFailure("Unknown date unit.");
    }
    // Beyond the calendar's range the date could only be shown clamped: a wrong date, so refuse it.
    // What is shown is the wall time at the offset, up to 18 hours away from the instant itself.
    if (!inCalendarRange(moved + date.offset)) throw StepFailure("Date is out of range.");
    date.date = moved;
    return date.iso();
}

std::string difference(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const OffsetDate later = dateProperty(runner, step, "datetime2", scope);
    const OffsetDate earlier = dateProperty(runner, step, "datetime1", scope);
    const std::string unit = runner.text(step, "unit", scope, "days");
    double divisor = 0;
    if (unit == "seconds")
        divisor = 1;
    else if (unit == "minutes")
        divisor = 60;
    else if (unit == "hours")
        divisor = 3600;
    else if (unit == "days")
        divisor = 86400;
    else
        throw StepFailure("Unknown difference unit.");
    return WorkflowRunner::numberText((later.date - earlier.date) / divisor);
}

// Each operation's text becomes the step's output.
template <std::string (*operation)(const WorkflowRunner&, const Activity&, const RunScope&)>
void withOutput(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    runner.output(step, operation(runner, step, scope), scope);
}

constexpr TypeHandler kDateTypes[] = {
    {"datetime_now", withOutput<now>},         {"datetime_format", withOutput<format>},
    {"datetime_parse", withOutput<parse>},     {"datetime_add", withOutput<add>},
    {"datetime_diff", withOutput<difference>},
};

} // namespace

void executeDate(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const StepFunction operation = handlerOf(kDateTypes, step.type());
    if (operation == nullptr) throw StepFailure("Unknown datetime activity.");
    operation(runner, step, scope);
}

void registerDateSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::date, executeDate);
    handlers.set(kDateTypes);
}

} // namespace vantrel
