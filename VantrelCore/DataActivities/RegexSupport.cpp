// DataActivities/RegexSupport.cpp: users' regular expressions on ICU.
#include "VantrelCore/DataActivities/RegexSupport.h"

#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/UnicodeString.h"

namespace vantrel {
namespace {

/// Called by the matcher every few thousand steps of one match: a false answer ends the match.
UBool keepMatching(const void* context, int32_t) {
    return !static_cast<const std::stop_token*>(context)->stop_requested();
}

} // namespace

std::unique_ptr<icu::RegexPattern> compileRegex(std::string_view pattern) {
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(toICU(pattern), 0, where, status));
    if (U_FAILURE(status)) return nullptr;
    return compiled;
}

void forEachMatch(const icu::RegexPattern& pattern, const icu::UnicodeString& text,
                  const std::stop_token& stop, const std::function<bool(const icu::RegexMatcher&)>& visit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status)) throw StepFailure("The regular expression is not valid.");
    matcher->setMatchCallback(keepMatching, &stop, status);
    while (true) {
        // The matcher asks the token itself every few thousand steps, also within one long match.
        const bool found = matcher->find(status);
        if (status == U_REGEX_STOPPED_BY_CALLER) throw Cancelled{};
        if (U_FAILURE(status))
            throw StepFailure("The regular expression needs more memory than this input allows.");
        if (!found || !visit(*matcher)) return;
        throwIfStopped(stop);
    }
}

void appendReplacement(icu::UnicodeString& out, const icu::UnicodeString& replacement,
                       const icu::RegexMatcher& match) {
    const std::int32_t groups = match.groupCount();
    const std::int32_t length = replacement.length();
    const auto isDigit = [](char16_t unit) { return unit >= u'0' && unit <= u'9'; };
    std::int32_t at = 0;
    while (at < length) {
        const char16_t unit = replacement.charAt(at);
        if (unit != u'$' || at + 1 >= length || !isDigit(replacement.charAt(at + 1))) {
            out.append(unit);
            ++at;
            continue;
        }
        // The first digit always belongs to the reference; further digits only while they still
        // name an existing group, so "$12" with one group is group 1 followed by "2".
        std::int32_t number = replacement.charAt(at + 1) - u'0';
        at += 2;
        while (at < length && isDigit(replacement.charAt(at))) {
            const std::int32_t longer = number * 10 + (replacement.charAt(at) - u'0');
            if (longer > groups) break;
            number = longer;
            ++at;
        }
        if (number > groups) continue;
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t start = match.start(number, status);
        const std::int32_t end = match.end(number, status);
        if (U_SUCCESS(status) && start >= 0) out.append(match.input(), start, end - start);
    }
}

icu::UnicodeString replaceAll(const icu::RegexPattern& pattern, const icu::UnicodeString& text,
                              const icu::UnicodeString& replacement, const std::stop_token& stop) {
    icu::UnicodeString out;
    std::int32_t copied = 0;
    forEachMatch(pattern, text, stop, [&](const icu::RegexMatcher& match) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t start = match.start(status);
        out.append(text, copied, start - copied);
        appendReplacement(out, replacement, match);
        copied = match.end(status);
        return true;
    });
    out.append(text, copied, text.length() - copied);
    return out;
}

} // namespace vantrel
