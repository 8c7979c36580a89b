// DataActivities/RegexSupport.h: users' regular expressions on ICU: matching, replacing, stopping.
#pragma once

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>

namespace vantrel {

/// The pattern compiled in the ICU syntax with no options (case-sensitive, `^` and `$` at the ends of
/// the whole input, `.` not matching line breaks); nullptr when it does not compile.
[[nodiscard]] std::unique_ptr<icu::RegexPattern> compileRegex(std::string_view pattern);

/// Calls `visit` with the matcher positioned on each match of the pattern in the text, left to right
/// and without overlap (after an empty match the search goes on one position further); positions are
/// UTF-16 units of `text`. Stops early when `visit` returns false. Throws Cancelled as soon as the
/// token is stopped, also in the middle of one long match; throws StepFailure when the matcher gives
/// up on the input (its backtracking memory runs out).
void forEachMatch(const icu::RegexPattern& pattern, const icu::UnicodeString& text,
                  const std::stop_token& stop, const std::function<bool(const icu::RegexMatcher&)>& visit);

/// Appends the replacement for the matcher's current match: `$` followed by digits stands for that
/// capture group (the longest run of digits that names an existing group; a group that does not
/// exist or did not take part gives nothing); every other character, backslashes included, stands
/// for itself.
void appendReplacement(icu::UnicodeString& out, const icu::UnicodeString& replacement,
                       const icu::RegexMatcher& match);

/// The text with every match replaced by `appendReplacement` of the replacement. Throws as
/// `forEachMatch`.
[[nodiscard]] icu::UnicodeString replaceAll(const icu::RegexPattern& pattern, const icu::UnicodeString& text,
                                            const icu::UnicodeString& replacement,
                                            const std::stop_token& stop);

} // namespace vantrel
