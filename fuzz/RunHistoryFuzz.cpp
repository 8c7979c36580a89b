// fuzz/RunHistoryFuzz.cpp: the run history file on any bytes. What reads is a list of records that
// writes a file reading back as the same records, that written file is a fixed point, and every kept
// workflow copy decodes to bytes that encode to the same copy.
#include "App/RunHistoryStore.h"

#include "FuzzCheck.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<std::vector<RunRecord>> records = RunHistoryStore::readRecords(fuzz::bytes(data, size));
    if (!records) return 0;

    for (RunRecord& record : *records) {
        const std::string bytes = record.workflow.bytes();
        fuzz::check(bytes.size() == record.workflow.size(), "a copy decodes to as many bytes as it says");
        fuzz::check(WorkflowCopy(bytes) == record.workflow, "a copy's bytes encode to the same copy",
                    record.workflow.base64(), WorkflowCopy(bytes).base64());
        // The file keeps whole seconds; what reads back is the record with its start cut to them.
        record.startedAt = std::chrono::floor<std::chrono::seconds>(record.startedAt);
    }

    const std::string text = RunHistoryStore::fileText(*records);
    const std::optional<std::vector<RunRecord>> again = RunHistoryStore::readRecords(text);
    fuzz::check(again.has_value(), "a written history reads back", text);
    fuzz::check(*again == *records, "a written history reads back as the same records", text);
    fuzz::check(RunHistoryStore::fileText(*again) == text, "a written history is a fixed point", text);
    return 0;
}
