// fuzz/PlaceholderFuzz.cpp: {{name}} and ${name} placeholders. The hand-written scanner finds exactly what
// ICU's regular expression engine finds with the pattern it stands for, and resolving replaces exactly
// the placeholders of known names.
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Support/UnicodeString.h"

#include "FuzzCheck.h"
#include <unicode/regex.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

struct Found {
    std::string before; // the text between the previous placeholder and this one
    std::string whole;
    std::string name;
    bool operator==(const Found&) const = default;
};

// The placeholders found by the scanner, and the text after the last one.
std::vector<Found> scanned(const std::string& text, std::string& rest) {
    std::vector<Found> found;
    std::size_t position = 0;
    while (const auto placeholder = RunVariables::findPlaceholder(text, position)) {
        fuzz::check(placeholder->begin >= position && placeholder->end > placeholder->begin &&
                        placeholder->end <= text.size(),
                    "a placeholder lies after the search position, inside the text", text);
        found.push_back({text.substr(position, placeholder->begin - position),
                         text.substr(placeholder->begin, placeholder->end - placeholder->begin),
                         std::string(placeholder->name)});
        position = placeholder->end;
    }
    rest = text.substr(position);
    return found;
}

// The same found by ICU's engine with the pattern itself.
std::vector<Found> matchedByICU(const std::string& text, std::string& rest) {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(u"\\{\\{\\s*([\\w.-]+)\\s*\\}\\}|\\$\\{\\s*([\\w.-]+)\\s*\\}"), 0, status));
        fuzz::check(U_SUCCESS(status), "the reference pattern compiles");
        return compiled;
    }();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toICU(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    std::vector<Found> found;
    std::int32_t last = 0;
    while (matcher->find(status)) {
        const std::int32_t start = matcher->start(status);
        const std::int32_t end = matcher->end(status);
        const int group = matcher->start(1, status) >= 0 ? 1 : 2;
        found.push_back({fromICU(icu::UnicodeString(input, last, start - last)),
                         fromICU(icu::UnicodeString(input, start, end - start)),
                         fromICU(matcher->group(group, status))});
        last = end;
    }
    fuzz::check(U_SUCCESS(status), "the reference engine runs", text, u_errorName(status));
    rest = fromICU(icu::UnicodeString(input, last, input.length() - last));
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text(data, size);
    std::string rest;
    std::string expectedRest;
    const std::vector<Found> found = scanned(text, rest);
    const std::vector<Found> expected = matchedByICU(text, expectedRest);
    fuzz::check(found == expected && rest == expectedRest, "the scanner finds what ICU's engine finds", text);

    // Every other name (in order of finding) has a value; placeholders of the others stay as written.
    RunVariables variables;
    for (std::size_t i = 0; i < found.size(); i += 2)
        variables.set(found[i].name, "<" + RunVariables::key(found[i].name) + ">");
    std::string resolved;
    for (const Found& placeholder : found) {
        resolved += placeholder.before;
        resolved += variables.get(placeholder.name).value_or(placeholder.whole);
    }
    resolved += rest;
    fuzz::check(variables.resolve(text) == resolved, "resolving replaces the placeholders of known names",
                resolved, variables.resolve(text));
    return 0;
}
