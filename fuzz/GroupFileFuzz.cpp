// fuzz/GroupFileFuzz.cpp: group files on any bytes. An import either fails and leaves the document as it
// was, or succeeds, and then every imported group exports to a file that imports again.
#include "VantrelCore/Document/Workflow.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

// The depth the application allows by default.
constexpr int kMaximumDepth = 5;

std::optional<Workflow> decodedGroupFile(std::string_view bytes) {
    try {
        return Workflow::decodeGroupFile(bytes);
    } catch (const JSONParseError&) {
    } catch (const VisualGroupError&) {
    } catch (const WorkflowLoadError&) {
    }
    return std::nullopt;
}

// Imports into the document; on a failure checks that nothing changed.
bool imported(Workflow& document, const Workflow& file) {
    const Workflow before = document;
    try {
        document.importGroup(file, true, kMaximumDepth);
        return true;
    } catch (const VisualGroupError& error) {
        fuzz::check(document == before, "a failed import leaves the document unchanged", "", error.what());
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Workflow> file = decodedGroupFile(fuzz::bytes(data, size));
    if (!file) return 0;
    (void)Workflow().missingVariables(*file);

    // A document that already holds a step and a variable, so the import appends to something.
    Workflow document("Target", {Activity("delay", "Wait", {{"seconds", "1"}})});
    document.setVariable("count", "1");
    if (!imported(document, *file)) return 0;

    for (const VisualGroup& group : document.visualGroups()) {
        int depth = 0;
        try {
            depth = document.groupDepth(group.id);
        } catch (const VisualGroupError& error) {
            fuzz::check(false, "imported groups form no cycle and have their parents", group.id,
                        error.what());
        }
        fuzz::check(depth <= kMaximumDepth, "imported groups keep to the maximum depth", group.id);
        if (group.parentId) continue;

        std::string exported;
        try {
            exported = document.exportGroup(group.id);
        } catch (const VisualGroupError&) {
            continue; // a group without steps of its own has nothing to export
        }
        const std::optional<Workflow> again = decodedGroupFile(exported);
        fuzz::check(again.has_value(), "an exported group file reads back", exported);
        Workflow fresh;
        try {
            fresh.importGroup(*again, true, kMaximumDepth);
        } catch (const VisualGroupError& error) {
            fuzz::check(false, "an exported group imports into a new document", exported, error.what());
        }
    }
    return 0;
}
