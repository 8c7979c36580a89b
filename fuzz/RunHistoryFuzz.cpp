// fuzz/RunHistoryFuzz.cpp: the run history file on any bytes. Reading it element by element, and
// reading it from a file with its long strings left there, give what reading it as one JSON document
// gives; what reads is a list of records that writes a file
// reading back as the same records, that written file is a fixed point, and every kept workflow copy
// decodes to bytes that encode to the same copy.
#include "App/RunHistoryStore.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/FileDescriptor.h"

#include "FuzzCheck.h"
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace vantrel;

namespace {

// The records as reading the whole text as one document gives them.
std::optional<std::vector<RunRecord>> recordsOfWholeDocument(std::string_view text) {
    JSONValue document;
    try {
        document = JSONValue::parse(text);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    if (!document.isArray()) return std::nullopt;
    std::vector<RunRecord> records;
    for (const JSONValue& element : *document.asArray()) {
        if (std::optional<RunRecord> record = RunRecord::fromJSON(element)) records.push_back(*record);
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    std::optional<std::vector<RunRecord>> records = RunHistoryStore::readRecords(input);
    const std::optional<std::vector<RunRecord>> whole = recordsOfWholeDocument(input);
    fuzz::check(records.has_value() == whole.has_value(),
                "the history reads element by element exactly when it reads as one document",
                whole ? "readable" : "unreadable", records ? "readable" : "unreadable");
    // Read from a file, with strings of a few characters already left there and reads of a few bytes,
    // so that both fall anywhere in the text.
    auto file = std::make_shared<FileDescriptor>(::memfd_create("run-history", MFD_CLOEXEC));
    fuzz::check(file->valid() &&
                    ::write(file->get(), input.data(), input.size()) == static_cast<ssize_t>(input.size()) &&
                    ::lseek(file->get(), 0, SEEK_SET) == 0,
                "the input is in a file");
    const std::optional<std::vector<RunRecord>> fromFile =
        RunHistoryStore::readRecords(file, {size % 17, 1 + size % 61});
    fuzz::check(fromFile.has_value() == whole.has_value(),
                "the history reads from a file exactly when it reads as one document",
                whole ? "readable" : "unreadable", fromFile ? "readable" : "unreadable");
    if (!records) return 0;
    fuzz::check(*records == *whole, "reading element by element gives the records of the whole document");
    fuzz::check(*fromFile == *whole, "reading from a file gives the records of the whole document");
    fuzz::check(RunHistoryStore::fileText(*fromFile) == RunHistoryStore::fileText(*records),
                "records read from a file are written as those read from the text");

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
