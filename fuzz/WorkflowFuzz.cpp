// fuzz/WorkflowFuzz.cpp: workflow files on any bytes; a decoded document saves, and the saved bytes read
// back to the same document and save to the same bytes.
#include "VantrelCore/Document/Workflow.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using namespace vantrel;

namespace {

std::optional<Workflow> decoded(std::string_view bytes) {
    try {
        return Workflow::decode(bytes);
    } catch (const JSONParseError&) {
    } catch (const WorkflowLoadError&) {
    }
    return std::nullopt;
}

std::string saved(const Workflow& workflow) {
    try {
        return workflow.encoded();
    } catch (const JSONEncodeError& error) {
        fuzz::check(false, "a decoded workflow saves", "", error.what());
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Workflow> document = decoded(fuzz::bytes(data, size));
    if (!document) return 0;
    const std::string bytes = saved(*document);

    const std::optional<Workflow> reread = decoded(bytes);
    fuzz::check(reread.has_value(), "saved bytes decode", bytes);
    // Saving writes the format marker and a version when there is none; every other member and every
    // step (with the ids given on reading) stays as it was.
    JSONObject expected = document->raw;
    expected.set("format", std::string(Workflow::format));
    if (!expected.contains("version")) expected.set("version", 1);
    fuzz::check(reread->raw == expected, "saved bytes keep the document's members", bytes);
    fuzz::check(reread->activities == document->activities, "saved bytes keep the steps", bytes);
    const std::string again = saved(*reread);
    fuzz::check(again == bytes, "saving the reread document gives the same bytes", bytes, again);
    return 0;
}
