// Tests of the run history over a real data folder: adding and trimming, the file's form, dates, and
// histories that are damaged in part or in whole.
#include "App/RunHistoryStore.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Support/Files.h"

#include "AppTestHome.h"
#include <QtCore/QByteArray>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using apptest::AppTestHome;
using apptest::readText;
using apptest::writeText;
using Clock = std::chrono::system_clock;

Clock::time_point at(std::int64_t second, std::int64_t milliseconds = 0) {
    return Clock::time_point(std::chrono::seconds(second) + std::chrono::milliseconds(milliseconds));
}

RunRecord record(std::string name, std::int64_t second = 1'714'555'800) {
    RunRecord made;
    made.name = std::move(name);
    made.startedAt = at(second, 750);
    made.status = "Completed";
    made.durationMs = 1234;
    made.workflow = Workflow(made.name).encoded();
    return made;
}

// One record object of the file, as JSON text with the given members replaced or removed.
std::string recordText(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    std::vector<std::pair<std::string, std::string>> members = {
        {"id", "\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\""},
        {"name", "\"" + name + "\""},
        {"startedAt", "\"2024-05-01T09:30:00Z\""},
        {"status", "\"Completed\""},
        {"durationMs", "1500"},
        {"workflow", "\"e30=\""}, // {}
    };
    for (const auto& [key, value] : changes) {
        for (auto& member : members) {
            if (member.first == key) member.second = value;
        }
    }
    std::string text = "{";
    for (const auto& [key, value] : members) {
        if (value.empty()) continue; // removed
        if (text.size() > 1) text += ",";
        text += "\"" + key + "\":" + value;
    }
    return text + "}";
}

std::vector<std::string> names(const std::vector<RunRecord>& records) {
    std::vector<std::string> result;
    for (const RunRecord& r : records)
        result.push_back(r.name);
    return result;
}

class RunHistoryStoreTest : public testing::Test {
protected:
    const AppTestHome home;
    const std::string data = home / "data/Orvo Vantrel";
    const std::string file = data + "/run-history.json";
};

TEST_F(RunHistoryStoreTest, StartsEmptyAndWritesTheFileAtTheFirstAddition) {
    const apptest::UmaskGuard umask(022);
    RunHistoryStore store(data);
    EXPECT_EQ(apptest::modeOf(data), 0700);
    EXPECT_EQ(apptest::modeOf(home / "data"), 0700);
    EXPECT_TRUE(store.records().empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(store.url(), file);
    EXPECT_EQ(store.limit(), 50u);

    store.add(record("First"));
    store.flush();
    ASSERT_TRUE(fs::exists(file));
    const JSONValue written = JSONValue::parse(readText(file));
    ASSERT_TRUE(written.isArray());
    EXPECT_EQ(written.asArray()->size(), 1u);
}

TEST_F(RunHistoryStoreTest, ARecordReadsBackWithItsStartInWholeSeconds) {
    RunRecord original = record("Payroll/Export");
    original.status = "Failed";
    original.durationMs = 98765;
    {
        RunHistoryStore store(data);
        store.add(original);
    }
    const RunHistoryStore again(data);
    ASSERT_EQ(again.records().size(), 1u);
    const RunRecord& read = again.records()[0];
    EXPECT_EQ(read.id, original.id);
    EXPECT_EQ(read.name, "Payroll/Export");
    EXPECT_EQ(read.status, "Failed");
    EXPECT_EQ(read.durationMs, 98765);
    EXPECT_EQ(read.workflow, original.workflow);
    EXPECT_EQ(read.startedAt, std::chrono::floor<std::chrono::seconds>(original.startedAt));
}

TEST_F(RunHistoryStoreTest, TheFileIsACompactArrayInFieldOrderWithEscapedSlashes) {
    RunRecord made = record("a/b");
    made.id = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    made.startedAt = at(1'714'555'800, 999); // 2024-05-01T09:30:00.999Z
    made.durationMs = 1500;
    made.workflow = "\xfb\xff"; // Base64 "+/8="
    RunHistoryStore store(data);
    store.add(made);
    store.flush();
    EXPECT_EQ(readText(file), R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"a\/b",)"
                              R"("startedAt":"2024-05-01T09:30:00Z","status":"Completed","durationMs":1500,)"
                              R"("workflow":"+\/8="}])");
}

// The workflow copy is Base64 in the file: checked against Qt's codec for every tail length and every
// byte value.
TEST_F(RunHistoryStoreTest, WorkflowBytesOfEveryLengthAreWrittenAsStandardBase64AndReadBack) {
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    for (std::size_t length : {0, 1, 2, 3, 4, 5, 6, 255, 256}) {
        SCOPED_TRACE(length);
        RunRecord made = record("Bytes");
        made.workflow = allBytes.substr(0, length);
        std::string text;
        made.appendJSON(text);
        const JSONValue object = JSONValue::parse(text);
        const QByteArray reference = QByteArray(allBytes.data(), static_cast<qsizetype>(length)).toBase64();
        EXPECT_EQ(*object["workflow"]->asString(), reference.toStdString());
        const std::optional<RunRecord> back = RunRecord::fromJSON(object);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->workflow, made.workflow);
    }
    for (const char* bad : {"e30", "e3=0", "====", "e30=e30=", "e30 ", "e-0="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(RunRecord::fromJSON(
            JSONValue::parse(recordText("Bad", {{"workflow", std::string("\"") + bad + "\""}}))));
    }
}

// The copies are kept as read and decoded only when asked for: a copy read from the file gives back
// its bytes exactly, and an addition writes the records already there exactly as they stood.
TEST_F(RunHistoryStoreTest, CopiesReadFromTheFileKeepTheirBytesAndTheirText) {
    std::string allBytes;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 256; ++i)
            allBytes += static_cast<char>((i * 7 + round) % 256);
    }
    std::vector<std::string> copies;
    for (std::size_t length : {0, 1, 2, 3, 4, 5, 6, 63, 64, 65, 10'240}) // every tail, and many slashes
        copies.push_back(allBytes.substr(0, length));
    {
        RunHistoryStore store(data);
        for (const std::string& copy : copies) {
            RunRecord made = record("Copy " + std::to_string(copy.size()));
            made.workflow = copy;
            store.add(made);
        }
    }
    const std::string before = readText(file);

    RunHistoryStore store(data);
    ASSERT_EQ(store.records().size(), copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::string& expected = copies[copies.size() - 1 - i]; // newest first
        SCOPED_TRACE(expected.size());
        EXPECT_EQ(store.records()[i].workflow.bytes(), expected);
        EXPECT_EQ(store.records()[i].workflow.size(), expected.size());
        EXPECT_EQ(store.records()[i].workflow, WorkflowCopy(expected));
    }
    const RunRecord added = record("Added");
    store.add(added);
    store.flush();
    std::string addedText;
    added.appendJSON(addedText);
    EXPECT_EQ(readText(file), "[" + addedText + "," + before.substr(1));
}

// Bits of the last group that no byte holds read as if clear, and are written back clear, as the
// decoded bytes encode.
TEST_F(RunHistoryStoreTest, UnusedBitsOfACopyAreWrittenBackClear) {
    fs::create_directories(data);
    writeText(file, "[" + recordText("TwoSpare", {{"workflow", "\"QR==\""}}) + "," +
                        recordText("FourSpare", {{"workflow", "\"QUJ=\""}}) + "]");
    RunHistoryStore store(data);
    ASSERT_EQ(store.records().size(), 2u);
    EXPECT_EQ(store.records()[0].workflow.bytes(), "A");
    EXPECT_EQ(store.records()[1].workflow.bytes(), "AB");
    EXPECT_EQ(store.records()[0].workflow, WorkflowCopy("A"));
    store.add(record("Next"));
    store.flush();
    const std::string written = readText(file);
    EXPECT_NE(written.find(R"("workflow":"QQ==")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("workflow":"QUI=")"), std::string::npos) << written;
}

// Copies are checked many characters at a time; every byte value, wherever it stands in the text,
// is taken exactly when it is a Base64 character.
TEST_F(RunHistoryStoreTest, EveryCharacterOutsideTheAlphabetSpoilsACopyWhereverItStands) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        for (std::size_t at : {0, 5, 15, 16, 31, 32, 37}) {
            std::string text(40, 'A');
            text[at] = c;
            EXPECT_EQ(WorkflowCopy::fromBase64(text).has_value(), alphabet.find(c) != std::string_view::npos)
                << "byte " << value << " at " << at;
        }
    }
}

// Padding alone is no copy. Each text stands alone in a buffer of its own size, so that a look at the
// character before it is a read outside the buffer, which the sanitizer reports.
TEST_F(RunHistoryStoreTest, PaddingAloneIsNoCopyAndIsReadWithinItsText) {
    for (const std::string_view text : {"=", "==", "\\/=", "A="}) {
        SCOPED_TRACE(text);
        const auto alone = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), alone.get());
        const std::string_view inItsBuffer(alone.get(), text.size());
        EXPECT_FALSE(WorkflowCopy::escapedBase64Length(inItsBuffer));
        EXPECT_FALSE(WorkflowCopy::fromEscapedBase64(nullptr, inItsBuffer));
        EXPECT_FALSE(WorkflowCopy::fromBase64(std::string(text)));
    }
    // A history holding such a copy loads without it, at every start.
    fs::create_directories(data);
    writeText(file, R"([{"workflow":"="}])");
    EXPECT_TRUE(RunHistoryStore(data).records().empty());
    EXPECT_EQ(RunHistoryStore::readRecords(R"([{"workflow":"="}])"), std::vector<RunRecord>{});
}

TEST_F(RunHistoryStoreTest, NewIdsAreCanonicalUpperCaseUUIDs) {
    const RunRecord made;
    ASSERT_EQ(made.id.size(), 36u);
    for (std::size_t i = 0; i < made.id.size(); ++i) {
        const char c = made.id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(c, '-');
        } else {
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << made.id;
        }
    }
    EXPECT_NE(made.id, RunRecord().id);
}

TEST_F(RunHistoryStoreTest, TheFiftyFirstAdditionDropsTheOldest) {
    RunHistoryStore store(data);
    int changes = 0;
    QObject::connect(&store, &RunHistoryStore::recordsChanged, [&] { ++changes; });
    for (int i = 1; i <= 51; ++i)
        store.add(record("Run " + std::to_string(i)));
    ASSERT_EQ(store.records().size(), 50u);
    EXPECT_EQ(store.records().front().name, "Run 51");
    EXPECT_EQ(store.records().back().name, "Run 2");
    EXPECT_EQ(changes, 52); // one per addition, one more for the trim
    store.flush();
    EXPECT_EQ(JSONValue::parse(readText(file)).asArray()->size(), 50u);
}

TEST_F(RunHistoryStoreTest, ALongerFileIsReadWholeAndCutAtTheNextAddition) {
    fs::create_directories(data);
    std::string text = "[";
    for (int i = 1; i <= 60; ++i)
        text += (i > 1 ? "," : "") + recordText("Old " + std::to_string(i));
    writeText(file, text + "]");

    RunHistoryStore store(data);
    EXPECT_EQ(store.records().size(), 60u);
    store.add(record("New"));
    ASSERT_EQ(store.records().size(), 50u);
    EXPECT_EQ(store.records()[0].name, "New");
    EXPECT_EQ(store.records()[1].name, "Old 1");
    EXPECT_EQ(store.records()[49].name, "Old 49");
    store.flush();
    EXPECT_EQ(JSONValue::parse(readText(file)).asArray()->size(), 50u);
}

// A damaged record costs only itself; the records around it load.
TEST_F(RunHistoryStoreTest, MalformedRecordsAreSkippedAndTheOthersKept) {
    struct Case {
        std::string name;
        std::string element;
    };
    const std::vector<Case> cases = {
        {"MissingDuration", recordText("Bad", {{"durationMs", ""}})},
        {"MissingId", recordText("Bad", {{"id", ""}})},
        {"MissingWorkflow", recordText("Bad", {{"workflow", ""}})},
        {"NullName", recordText("Bad", {{"name", "null"}})},
        {"IdNotAUUID", recordText("Bad", {{"id", "\"run-1\""}})},
        {"DateWithoutZone", recordText("Bad", {{"startedAt", "\"2024-05-01T09:30:00\""}})},
        {"DateNotReal", recordText("Bad", {{"startedAt", "\"2024-02-30T09:30:00Z\""}})},
        {"DurationFraction", recordText("Bad", {{"durationMs", "1.5"}})},
        {"DurationText", recordText("Bad", {{"durationMs", "\"1500\""}})},
        {"WorkflowNotBase64", recordText("Bad", {{"workflow", "\"***\""}})},
        // Past the first groups, where the copy is checked eight characters at a time.
        {"WorkflowBadLate", recordText("Bad", {{"workflow", "\"e30=e30=e30=e30=e30=e3*=e30=\""}})},
        {"WorkflowPaddingInside", recordText("Bad", {{"workflow", "\"e30=e30=e30=e30=e30=e30=e30=\""}})},
        {"NotAnObject", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppTestHome own;
        const std::string folder = own / "data";
        fs::create_directories(folder);
        writeText(folder + "/run-history.json",
                  "[" + recordText("First") + "," + c.element + "," +
                      recordText("Third", {{"id", "\"6f9619ff-8b86-d011-b42d-00cf4fc964fe\""}}) + "]");
        const RunHistoryStore store(folder);
        EXPECT_EQ(names(store.records()), (std::vector<std::string>{"First", "Third"}));
        EXPECT_EQ(store.records()[1].id, "6F9619FF-8B86-D011-B42D-00CF4FC964FE");
    }
}

TEST_F(RunHistoryStoreTest, AFileThatIsNotAnArrayIsSetAsideBeforeTheNextWrite) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"NotJSON", "this is not JSON"},
        {"Object", "{\"records\":[]}"},
        {"Truncated", "[" + recordText("Cut")},
        {"RecordsJoinedByABrace", "[" + recordText("One") + "}" + recordText("Two") + "]"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const AppTestHome own;
        const std::string folder = own / "data";
        fs::create_directories(folder);
        writeText(folder + "/run-history.json", text);
        writeText(folder + "/run-history.unreadable.json", "an older unreadable history");

        RunHistoryStore store(folder);
        EXPECT_TRUE(store.records().empty());
        EXPECT_EQ(readText(folder + "/run-history.json"), text); // loading touches nothing
        store.add(record("After"));
        store.flush();
        EXPECT_EQ(readText(folder + "/run-history.unreadable.json"), text);
        EXPECT_EQ(names(store.records()), std::vector<std::string>{"After"});
        EXPECT_EQ(JSONValue::parse(readText(folder + "/run-history.json")).asArray()->size(), 1u);
        // Only the first write sets the old file aside.
        store.add(record("Later"));
        store.flush();
        EXPECT_EQ(readText(folder + "/run-history.unreadable.json"), text);
    }
}

// The records of a history text read as one JSON document, the way the file was always read: the
// reference the reading element by element must agree with.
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

// The history is read one element at a time; what reads, and what is unreadable, is exactly what
// reading the whole text as one document gives.
TEST_F(RunHistoryStoreTest, ReadingElementByElementAgreesWithReadingTheWholeDocument) {
    const std::string one = recordText("One");
    const std::string two = recordText("Two, [with] {brackets}", {{"status", R"("a \"quoted\" ] status")"}});
    std::string deep511(511, '[');
    deep511 += std::string(511, ']');
    std::string deep512(512, '[');
    deep512 += std::string(512, ']');
    struct Case {
        std::string name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Empty", "[]"},
        {"EmptyWithSpace", " \n[ \t\r\n] \n"},
        {"Two", "[" + one + "," + two + "]"},
        {"SpaceEverywhere", "\n[ " + one + " ,\n\t" + two + "\r\n]\n"},
        {"ByteOrderMark", "\xEF\xBB\xBF[" + one + "]"},
        {"ByteOrderMarkInside", "[\xEF\xBB\xBF" + one + "]"},
        {"ByteOrderMarkAfterSpace", "[ \xEF\xBB\xBF" + one + "]"},
        {"Scalars", "[1, \"two\", true, null, -0.5e3, {}, []," + one + "]"},
        {"NestedNotTooDeep", "[" + deep511 + "," + one + "]"},
        {"NestedTooDeep", "[" + deep512 + "," + one + "]"},
        {"TrailingComma", "[" + one + ",]"},
        {"LeadingComma", "[," + one + "]"},
        {"DoubleComma", "[" + one + ",," + two + "]"},
        {"TrailingContent", "[" + one + "] x"},
        {"TwoArrays", "[" + one + "][]"},
        {"Unclosed", "[" + one},
        {"UnclosedString", "[\"abc]"},
        {"MismatchedBrackets", "[{\"a\":1],1]"},
        {"BraceBetweenScalars", "[1}2]"},
        {"BraceBetweenRecords", "[" + one + "}" + two + "]"},
        {"BraceBeforeTheEnd", "[" + one + "}]"},
        {"BraceAfterSpace", "[" + one + " }" + two + "]"},
        {"BraceForTheEnd", "[" + one + "}"},
        {"EscapedBackslashBeforeQuote", "[\"a\\\\\"," + one + "]"},
        {"BadElement", "[" + one + ",tru]"},
        {"NumberOutOfRange", "[1e400," + one + "]"},
        {"InvalidUTF8InString", "[\"\xFF\"," + one + "]"},
        {"ControlCharacterInString", "[\"a\x01\"," + one + "]"},
        {"NotAnArray", "{\"records\":[]}"},
        // The workflow copy in every form a writer may give it, read without reading it as JSON where
        // it can be: the outcome must be that of reading it as JSON.
        {"CopyWithPlainSlashes", "[" + recordText("Plain", {{"workflow", R"("ab/+")"}}) + "]"},
        {"CopyWithEscapedSlashes", "[" + recordText("Escaped", {{"workflow", R"("ab\/+")"}}) + "]"},
        {"CopyWithUnicodeEscape", "[" + recordText("Unicode", {{"workflow", R"("ab\u002F+")"}}) + "]"},
        {"CopyWithSpareBits", "[" + recordText("Spare", {{"workflow", R"("Q\/==")"}}) + "]"},
        {"CopyNotBase64", "[" + recordText("Bad", {{"workflow", R"("Q!==")"}}) + "," + one + "]"},
        {"CopyEscapeBeforeOther", "[" + recordText("Bad", {{"workflow", R"("Q\n==")"}}) + "," + one + "]"},
        {"CopyNotAString", "[" + recordText("Number", {{"workflow", "12"}}) + "," + one + "]"},
        {"CopyWithControlCharacter", "[" + recordText("Control", {{"workflow", "\"QQ\x01=\""}}) + "]"},
        {"CopyRepeatedTheLastCounts", "[{\"workflow\":\"QQ==\"," + recordText("Twice").substr(1) + "]"},
        {"CopyRepeatedUnderAnEscapedKey",
         "[" + recordText("Key").substr(0, recordText("Key").size() - 1) + ",\"work\\u0066low\":\"QUI=\"}]"},
        {"CopyInANestedObjectOnly",
         "[" + recordText("Nested", {{"status", R"({"workflow":"QQ=="})"}}) + "," + one + "]"},
        {"Nothing", ""},
        {"OnlySpace", "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::vector<RunRecord>> expected = recordsOfWholeDocument(c.text);
        const std::optional<std::vector<RunRecord>> read = RunHistoryStore::readRecords(c.text);
        ASSERT_EQ(read.has_value(), expected.has_value());
        if (!read) continue;
        EXPECT_EQ(names(*read), names(*expected));
        EXPECT_EQ(*read, *expected);
    }
}

// Bytes whose Base64 holds every character, "/" among them, `length` bytes long.
std::string everyByte(std::size_t length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i)
        bytes += static_cast<char>((i * 7 + i / 256) % 256);
    return bytes;
}

std::string escapedBase64(const std::string& bytes) {
    std::string text;
    WorkflowCopy(bytes).appendEscaped(text);
    return text;
}

std::optional<std::vector<RunRecord>> recordsOfFile(const std::string& path) {
    return RunHistoryStore::readRecords(std::make_shared<const FileDescriptor>(openRegularFile(path)));
}

// A file is read without holding its long strings: what reads, and what is unreadable, is what reading
// its whole text gives, whatever the long strings are and wherever the reads of the file divide them.
TEST_F(RunHistoryStoreTest, ReadingAFileAgreesWithReadingItsWholeText) {
    const std::string copy = escapedBase64(everyByte(6000));
    const std::string plain = WorkflowCopy(everyByte(6000)).base64();
    const std::string one = recordText("One");
    const auto withCopy = [](const std::string& name, const std::string& content) {
        return recordText(name, {{"workflow", "\"" + content + "\""}});
    };
    std::string unicodeEscape = copy;
    unicodeEscape.replace(unicodeEscape.find("\\/"), 2, "\\u002F");
    std::string notBase64 = copy;
    notBase64[3000] = '!';
    std::string control = copy;
    control[3000] = '\x01';
    std::string escapedQuote = copy;
    escapedQuote.replace(3000, 2, "\\\"");
    std::string backslashes(1'200'000, '\\'); // an even run across the first read's end
    struct Case {
        std::string name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Copy", "[" + withCopy("Long", copy) + "," + one + "]"},
        {"TwoCopies", "[" + withCopy("First", copy) + "," + withCopy("Second", copy.substr(4)) + "]"},
        {"CopyWithPlainSlashes", "[" + withCopy("Plain", plain) + "," + one + "]"},
        {"CopyWithUnicodeEscape", "[" + withCopy("Unicode", unicodeEscape) + "]"},
        {"CopyWithSpareBits", "[" + withCopy("Spare", copy + "QR==") + "]"},
        {"CopyNotBase64", "[" + withCopy("Bad", notBase64) + "," + one + "]"},
        {"CopyWithControlCharacter", "[" + withCopy("Control", control) + "," + one + "]"},
        {"CopyWithEscapedQuote", "[" + withCopy("Quote", escapedQuote) + "," + one + "]"},
        {"CopyEndingInABackslash", "[" + withCopy("Backslash", copy + "\\\\") + "," + one + "]"},
        {"CopyRepeated", "[{\"workflow\":\"" + copy + "\"," + recordText("Twice").substr(1) + "]"},
        {"CopyRepeatedLastLong", "[" + one.substr(0, one.size() - 1) + ",\"workflow\":\"" + copy + "\"}]"},
        {"CopyInANestedObjectOnly",
         "[" + recordText("Nested", {{"status", "{\"workflow\":\"" + copy + "\"}"}}) + "," + one + "]"},
        {"LongName", "[" + recordText(std::string(5000, 'n')) + "]"},
        {"LongNameAndCopy", "[" + withCopy(std::string(5000, 'n'), copy) + "]"},
        {"LongKey", "[" + one.substr(0, one.size() - 1) + ",\"" + std::string(5000, 'k') + "\":1}]"},
        {"LongScalar", "[\"" + plain + "\"," + one + "]"},
        {"BackslashesAcrossReads", "[" + recordText("Run", {{"status", "\"" + backslashes + "\\\"x\""}}) +
                                       "," + withCopy("Copy", copy) + "]"},
        {"BigCopyAcrossReads", "[" + one + "," + withCopy("Big", escapedBase64(everyByte(1'000'000))) + "]"},
        {"CopyUnclosed", "[" + one + ",{\"workflow\":\"" + copy},
        {"CopyThenNothing", "[" + withCopy("Long", copy) + "," + one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::vector<RunRecord>> expected = recordsOfWholeDocument(c.text);
        writeText(home / "history.json", c.text);
        const std::optional<std::vector<RunRecord>> read = recordsOfFile(home / "history.json");
        ASSERT_EQ(read.has_value(), expected.has_value());
        if (!read) continue;
        EXPECT_EQ(names(*read), names(*expected));
        EXPECT_EQ(*read, *expected);
        for (std::size_t i = 0; i < read->size(); ++i) {
            EXPECT_EQ((*read)[i].workflow.bytes(), (*expected)[i].workflow.bytes());
            EXPECT_EQ((*read)[i].workflow.size(), (*expected)[i].workflow.size());
            EXPECT_EQ((*read)[i].status, (*expected)[i].status);
        }
        // Written back as the records stand.
        EXPECT_EQ(RunHistoryStore::fileText(*read), RunHistoryStore::fileText(*expected));
    }
}

// A copy that stays in the history file is read from there; when someone changes the file in place
// after it was loaded, that copy cannot be repeated and the next write leaves its record out.
TEST_F(RunHistoryStoreTest, ACopyChangedInItsFileIsNeitherRepeatedNorWrittenBack) {
    const std::string changedBytes = everyByte(5000);
    {
        RunHistoryStore store(data);
        RunRecord kept = record("Kept");
        kept.workflow = everyByte(7000);
        store.add(kept);
        RunRecord changed = record("Changed");
        changed.workflow = changedBytes;
        store.add(changed);
    }
    RunHistoryStore store(data);
    ASSERT_EQ(names(store.records()), (std::vector<std::string>{"Changed", "Kept"}));
    EXPECT_EQ(store.records()[0].workflow.bytes(), changedBytes);
    {
        std::string text = readText(file);
        text[text.find("\"workflow\":\"") + 100] = '*';
        FileDescriptor inPlace(::open(file.c_str(), O_WRONLY));
        ASSERT_TRUE(inPlace.valid());
        ASSERT_EQ(::pwrite(inPlace.get(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    }
    EXPECT_THROW((void)store.records()[0].workflow.bytes(), std::runtime_error);
    EXPECT_EQ(store.records()[1].workflow.bytes(), everyByte(7000));
    store.add(record("New"));
    store.flush();
    const std::optional<std::vector<RunRecord>> written = RunHistoryStore::readRecords(readText(file));
    ASSERT_TRUE(written);
    EXPECT_EQ(names(*written), (std::vector<std::string>{"New", "Kept"}));
    EXPECT_EQ((*written)[1].workflow.bytes(), everyByte(7000));
    // The file was read again before that write: the store holds what it now holds.
    EXPECT_EQ(names(store.records()), (std::vector<std::string>{"New", "Kept"}));
}

// Writes the text over the file's own content, in place: the same file, as an editor may save it.
void rewriteInPlace(const std::string& path, std::string_view text) {
    FileDescriptor inPlace(::open(path.c_str(), O_WRONLY | O_TRUNC));
    ASSERT_TRUE(inPlace.valid());
    ASSERT_EQ(::write(inPlace.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

RunRecord recordWithCopy(std::string name, const std::string& bytes) {
    RunRecord made = record(std::move(name));
    made.workflow = bytes;
    return made;
}

// Another Base64 letter in a copy's place keeps its form: the copy is still refused, as it is not the
// text the history was loaded with. The file now holds that record with other bytes, and the next write
// keeps it as the file holds it.
TEST_F(RunHistoryStoreTest, ACopyWithAnotherLetterInItsFileIsRefusedAndTheFileKeptAsItNowStands) {
    {
        RunHistoryStore store(data);
        store.add(recordWithCopy("Kept", everyByte(7000)));
        store.add(recordWithCopy("Changed", everyByte(5000)));
    }
    RunHistoryStore store(data);
    ASSERT_EQ(names(store.records()), (std::vector<std::string>{"Changed", "Kept"}));
    std::string text = readText(file);
    const std::size_t letter = text.find("\"workflow\":\"") + 100;
    ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(text[letter])));
    text[letter] = text[letter] == 'A' ? 'B' : 'A';
    {
        FileDescriptor inPlace(::open(file.c_str(), O_WRONLY));
        ASSERT_TRUE(inPlace.valid());
        ASSERT_EQ(::pwrite(inPlace.get(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    }
    const std::optional<std::vector<RunRecord>> nowInFile = RunHistoryStore::readRecords(text);
    ASSERT_TRUE(nowInFile);
    ASSERT_EQ(names(*nowInFile), (std::vector<std::string>{"Changed", "Kept"}));
    const std::string changedBytes = (*nowInFile)[0].workflow.bytes();
    ASSERT_NE(changedBytes, everyByte(5000));

    EXPECT_THROW((void)store.records()[0].workflow.bytes(), std::runtime_error);
    EXPECT_THROW((void)store.records()[0].workflow.base64(), std::runtime_error);
    EXPECT_FALSE(store.records()[0].workflow.readable());
    EXPECT_THROW((void)RunHistoryStore::fileText(store.records()), std::runtime_error);
    EXPECT_TRUE(store.records()[1].workflow.bytes() == everyByte(7000));
    EXPECT_TRUE(store.records()[1].workflow.readable());

    store.add(record("New"));
    store.flush();
    const std::optional<std::vector<RunRecord>> written = RunHistoryStore::readRecords(readText(file));
    ASSERT_TRUE(written);
    ASSERT_EQ(names(*written), (std::vector<std::string>{"New", "Changed", "Kept"}));
    // Compared whole, as the bytes of a copy run to thousands.
    EXPECT_TRUE((*written)[1].workflow.bytes() == changedBytes);
    EXPECT_TRUE((*written)[2].workflow.bytes() == everyByte(7000));
    ASSERT_EQ(names(store.records()), (std::vector<std::string>{"New", "Changed", "Kept"}));
    EXPECT_TRUE(store.records()[1].workflow.bytes() == changedBytes);
}

// A history file that changed under the store since it was loaded is read again before the next write:
// the records it now holds are kept, wherever they now stand in it, and one taken out stays out; the
// addition goes first. A file cut short no longer reads as a history and is set aside whole, and the
// records whose copies are still where they were read are written with the addition.
TEST_F(RunHistoryStoreTest, AFileChangedSinceItWasLoadedIsReadAgainBeforeTheNextWrite) {
    const std::vector<RunRecord> saved = {recordWithCopy("A", everyByte(6000)),
                                          recordWithCopy("B", everyByte(6100)),
                                          recordWithCopy("C", everyByte(6200))};
    const RunRecord fromElsewhere = recordWithCopy("D", everyByte(6300));
    const auto textOf = [](const std::vector<RunRecord>& records) {
        return RunHistoryStore::fileText(records);
    };
    struct Case {
        std::string name;
        std::string changedTo;               // the file's text after the change
        std::vector<std::string> written;    // the records of the file after the next addition
        std::optional<std::string> setAside; // the unreadable file kept aside
    };
    const std::string whole = textOf(saved);
    const std::vector<Case> cases = {
        {"OtherRecordsInOtherPlaces", textOf({saved[2], fromElsewhere, saved[0]}), {"E", "C", "D", "A"}, {}},
        {"OneTakenOut", textOf({saved[0], saved[2]}), {"E", "A", "C"}, {}},
        {"MoreSpaceBetween",
         "[ " + textOf({saved[0]}).substr(1, textOf({saved[0]}).size() - 2) + " ,\n" +
             textOf({saved[1], saved[2]}).substr(1),
         {"E", "A", "B", "C"},
         {}},
        {"CutShort",
         whole.substr(0, whole.size() - 3000),
         {"E", "A", "B"},
         whole.substr(0, whole.size() - 3000)},
        {"CutToNothing", "", {"E"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data);
        writeText(file, whole);
        RunHistoryStore store(data);
        ASSERT_EQ(names(store.records()), (std::vector<std::string>{"A", "B", "C"}));
        rewriteInPlace(file, c.changedTo);

        store.add(record("E"));
        store.flush();
        const std::optional<std::vector<RunRecord>> written = RunHistoryStore::readRecords(readText(file));
        ASSERT_TRUE(written);
        EXPECT_EQ(names(*written), c.written);
        EXPECT_EQ(names(store.records()), c.written);
        for (const RunRecord& r : *written) {
            for (const RunRecord& original : saved) {
                if (original.name == r.name) {
                    EXPECT_TRUE(r.workflow.bytes() == original.workflow.bytes()) << r.name;
                }
            }
        }
        if (c.setAside) {
            EXPECT_EQ(readText(data + "/run-history.unreadable.json"), *c.setAside);
        } else {
            EXPECT_FALSE(fs::exists(data + "/run-history.unreadable.json"));
        }
    }
}

// What the store itself wrote is no change: additions one after another keep every record, and a file
// rewritten after the store's last write is read again as well.
TEST_F(RunHistoryStoreTest, AFileChangedAfterTheStoresOwnWriteIsReadAgainToo) {
    fs::create_directories(data);
    writeText(file, RunHistoryStore::fileText({recordWithCopy("A", everyByte(6000))}));
    RunHistoryStore store(data);
    store.add(recordWithCopy("B", everyByte(6100)));
    store.flush();
    store.add(record("C"));
    store.flush();
    ASSERT_EQ(names(*RunHistoryStore::readRecords(readText(file))),
              (std::vector<std::string>{"C", "B", "A"}));

    const RunRecord fromElsewhere = recordWithCopy("D", everyByte(6300));
    const std::string element = RunHistoryStore::fileText({fromElsewhere});
    std::string text = readText(file);
    text.insert(1, element.substr(1, element.size() - 2) + ",");
    rewriteInPlace(file, text);
    ASSERT_EQ(names(*RunHistoryStore::readRecords(text)), (std::vector<std::string>{"D", "C", "B", "A"}));
    store.add(record("E"));
    store.flush();
    EXPECT_EQ(names(*RunHistoryStore::readRecords(readText(file))),
              (std::vector<std::string>{"E", "D", "C", "B", "A"}));
    EXPECT_EQ(names(store.records()), (std::vector<std::string>{"E", "D", "C", "B", "A"}));
}

TEST_F(RunHistoryStoreTest, DatesWithFractionsAndOffsetsAreReadAsUTC) {
    struct Case {
        std::string name;
        std::string text;
        std::optional<Clock::time_point> expected;
    };
    const std::int64_t nineThirty = 1'714'555'800; // 2024-05-01T09:30:00Z
    const std::vector<Case> cases = {
        {"Zulu", "2024-05-01T09:30:00Z", at(nineThirty)},
        {"LowerCase", "2024-05-01t09:30:00z", at(nineThirty)},
        {"Milliseconds", "2024-05-01T09:30:00.250Z", at(nineThirty, 250)},
        {"Nanoseconds", "2024-05-01T09:30:00.000000001Z", at(nineThirty) + std::chrono::nanoseconds(1)},
        {"OffsetEast", "2024-05-01T11:30:00+02:00", at(nineThirty)},
        {"OffsetWest", "2024-05-01T04:00:00.5-05:30", at(nineThirty, 500)},
        {"OffsetWithoutColon", "2024-05-01T11:30:00+0200", at(nineThirty)},
        {"OffsetHoursOnly", "2024-05-01T10:30:00+01", at(nineThirty)},
        {"AcrossMidnight", "2024-05-01T00:30:00+09:00", at(nineThirty - 18 * 3600)},
        {"LeapDay", "2024-02-29T00:00:00Z", at(1'709'164'800)},
        {"NoZone", "2024-05-01T09:30:00", std::nullopt},
        {"SpaceForT", "2024-05-01 09:30:00Z", std::nullopt},
        {"NoSeconds", "2024-05-01T09:30Z", std::nullopt},
        {"EmptyFraction", "2024-05-01T09:30:00.Z", std::nullopt},
        {"Hour24", "2024-05-01T24:00:00Z", std::nullopt},
        {"NotALeapYear", "2023-02-29T00:00:00Z", std::nullopt},
        {"OffsetOutOfRange", "2024-05-01T09:30:00+24:00", std::nullopt},
        {"TrailingText", "2024-05-01T09:30:00Zx", std::nullopt},
        {"Empty", "", std::nullopt},
        // The clock holds nanoseconds in 64 bits: from about 1677 to 2262.
        {"BeforeTheClock", "0008-05-01T09:30:00Z", std::nullopt},
        {"AfterTheClock", "2263-01-01T00:00:00Z", std::nullopt},
        {"LateInTheClock", "2262-01-01T00:00:00Z", at(9'214'646'400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseInternetDateTime(c.text), c.expected);
    }
}

TEST_F(RunHistoryStoreTest, AReadOffsetIsWrittenBackInWholeSecondsWithZ) {
    fs::create_directories(data);
    writeText(file, "[" + recordText("Offset", {{"startedAt", "\"2024-05-01T11:30:00.75+02:00\""}}) + "]");
    RunHistoryStore store(data);
    ASSERT_EQ(store.records().size(), 1u);
    store.add(record("Next"));
    store.flush();
    EXPECT_NE(readText(file).find(R"("startedAt":"2024-05-01T09:30:00Z")"), std::string::npos)
        << readText(file);
    EXPECT_EQ(internetDateTimeText(at(-1, 500)), "1969-12-31T23:59:59Z");
}

TEST_F(RunHistoryStoreTest, AFailedWriteKeepsTheRecordInMemory) {
    fs::create_directories(file); // a folder where the file goes: nothing can be written, even as root
    RunHistoryStore store(data);
    EXPECT_TRUE(store.records().empty());
    store.add(record("Kept"));
    store.flush();
    EXPECT_EQ(names(store.records()), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(RunHistoryStoreTest, ADataFolderThatCannotBeMadeGivesAnEmptyHistory) {
    writeText(home / "plain", "a file");
    RunHistoryStore store(home / "plain/data");
    EXPECT_TRUE(store.records().empty());
    store.add(record("Nowhere"));
    EXPECT_EQ(store.records().size(), 1u);
}

} // namespace
} // namespace vantrel
