// fuzz/ElementLabelFuzz.cpp: the texts the accessibility tree reports, as the text rule cleans them, and
// the names people see for recorded elements made from them. A clean text is valid UTF-8, at most 200
// characters, trimmed (its end unless cut there) and clean again as itself; the label is valid UTF-8, quotes
// at most 40 characters of the element's trimmed text, ends trimmed unless cut there, is stable (an element
// whose text is the quoted name has the same label, when the cut left no white space), and survives the
// element's trip through a step's properties.
#include "Platform/AXInspector.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Support/Text.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

constexpr std::string_view kOpen = "\u201C";
constexpr std::string_view kClose = "\u201D ";
constexpr std::size_t kLongestName = 40;

// The text rule on one text the tree reported.
std::optional<std::string> clean(std::string_view raw) {
    const std::optional<std::string> text = AXInspector::cleanText(raw);
    if (!text) {
        fuzz::check(trimWhitespace(decodeUTF8Lossy(raw)).empty(), "only a blank text reads as absent",
                    std::string(raw));
        return text;
    }
    fuzz::check(isValidUTF8(*text), "a clean text is valid UTF-8", *text);
    const std::size_t characters = graphemeCount(*text);
    fuzz::check(characters <= AXInspector::kTextLimit, "a clean text has at most 200 characters", *text);
    // The rule trims, then cuts: only a text cut at the limit may end in white space (a kept CR LF).
    const std::string_view trimmed = trimWhitespace(*text);
    fuzz::check(!trimmed.empty() && trimmed.data() == text->data(), "a clean text starts trimmed", *text);
    fuzz::check(trimmed.size() == text->size() || characters == AXInspector::kTextLimit,
                "a clean text ends trimmed unless cut at the limit", *text);
    fuzz::check(AXInspector::cleanText(*text) == std::string(trimmed),
                "a clean text cleans as itself, trimmed", std::string(trimmed),
                AXInspector::cleanText(*text).value_or(""));
    return text;
}

} // namespace

// Pieces between NUL bytes, each a text the tree reported, cleaned by the text rule: title,
// description, identifier, role and application id, each absent when the input has fewer pieces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> pieces = fuzz::pieces(fuzz::bytes(data, size));
    const auto piece = [&](std::size_t index) -> std::optional<std::string> {
        if (index >= pieces.size()) return std::nullopt;
        return clean(pieces[index]);
    };
    ElementSnapshot element;
    element.title = piece(0);
    element.descriptionText = piece(1);
    element.identifier = piece(2);
    element.role = piece(3);
    element.bundleId = piece(4);

    const std::string label = element.label();
    const std::string role = ElementSnapshot::friendlyRole(element.role);
    fuzz::check(isValidUTF8(role), "the role word is valid UTF-8", role);
    fuzz::check(isValidUTF8(label), "the label is valid UTF-8", label);
    if (label == role) return 0;

    const std::string suffix = std::string(kClose) + role;
    fuzz::check(label.starts_with(kOpen) && label.ends_with(suffix) &&
                    label.size() >= kOpen.size() + suffix.size(),
                "a label quotes a name before the role word", label);
    const std::string name = label.substr(kOpen.size(), label.size() - kOpen.size() - suffix.size());
    fuzz::check(!name.empty(), "the quoted name is not empty", label);
    fuzz::check(graphemeCount(name) <= kLongestName, "the quoted name has at most 40 characters", name);

    // The name is trimmed, then cut: only a name cut at the limit may end in white space, and an element
    // named by it reads it trimmed.
    const bool cutAtTheLimit = graphemeCount(name) == kLongestName;
    fuzz::check(trimWhitespace(name).size() == name.size() || cutAtTheLimit,
                "a quoted name ends trimmed unless cut at the limit", name);
    ElementSnapshot named;
    named.title = name;
    named.role = element.role;
    if (trimWhitespace(name).size() == name.size()) {
        fuzz::check(named.label() == label, "the label of an element named by the label's name is the same",
                    label, named.label());
    }

    Activity step("click", "Click", {});
    element.apply(step);
    if (const std::optional<ElementSnapshot> again = ElementSnapshot::from(step)) {
        fuzz::check(again->label() == label, "the label survives the step's properties", label,
                    again->label());
    }
    return 0;
}
