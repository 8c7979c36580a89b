// fuzz/ElementLabelFuzz.cpp: the names people see for recorded elements, made from the texts the
// accessibility tree reports. The label is valid UTF-8, quotes at most 40 characters of the element's
// text, is stable (an element whose text is the quoted name has the same label), and survives the
// element's trip through a step's properties.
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

} // namespace

// Pieces between NUL bytes: title, description, identifier, role and application id, each absent when
// the input has fewer pieces. The tree's texts reach the recorder as UTF-8 strings (D-Bus allows no
// other), so the bytes are read as the lossy UTF-8 they would have become.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);
    const std::vector<std::string_view> pieces = fuzz::pieces(input);
    const auto piece = [&](std::size_t index) -> std::optional<std::string> {
        if (index >= pieces.size()) return std::nullopt;
        return std::string(pieces[index]);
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

    ElementSnapshot named;
    named.title = name;
    named.role = element.role;
    fuzz::check(named.label() == label, "the label of an element named by the label's name is the same",
                label, named.label());

    Activity step("click", "Click", {});
    element.apply(step);
    if (const std::optional<ElementSnapshot> again = ElementSnapshot::from(step)) {
        fuzz::check(again->label() == label, "the label survives the step's properties", label,
                    again->label());
    }
    return 0;
}
