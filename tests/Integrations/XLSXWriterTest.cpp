// tests/Integrations/XLSXWriterTest.cpp: writing cells into workbooks, read back by openpyxl and the reader.
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolCheck.h"
#include "VantrelCore/Integrations/XLSX.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"

#include "WorkbookFixtures.h"
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using XLSX::CellRef;

class XLSXWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The writer unpacks a workbook with unzip and packs the new one with zip.
        if (const auto missing = missingTool({Tool::zip, Tool::unzip})) GTEST_SKIP() << *missing;
        fs::create_directory(m_folder / "tmp");
        m_tmp = std::make_unique<EnvironmentValue>("TMPDIR", m_folder / "tmp");
    }

    /// Names left in the private temporary folder (working folders and archives).
    [[nodiscard]] std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder / "tmp"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    static XLSX::Cells cells(std::vector<std::pair<std::string, JSONValue>> values) {
        std::vector<XLSX::Cells::Entry> entries;
        for (auto& [name, value] : values)
            entries.emplace_back(*CellRef::parse(name), std::move(value));
        return XLSX::Cells::fromEntries(std::move(entries));
    }

    static std::string failure(const std::function<void()>& body) {
        try {
            body();
        } catch (const StepFailure& failure) {
            return failure.what();
        }
        return {};
    }

    TemporaryFolder m_folder;
    std::unique_ptr<EnvironmentValue> m_tmp;
};

TEST_F(XLSXWriterTest, NewWorkbookHasTheFiveMembersAndOpensInOpenpyxl) {
    if (const auto missing = missingTool(Tool::openpyxl)) GTEST_SKIP() << *missing;
    const std::string path = m_folder / "new.xlsx";
    XLSX::write(cells({{"A1", "x"}, {"B2", 3}, {"C3", true}, {"D4", 2.5}, {"E5", JSONValue()}}), "Out", path);

    const std::vector<std::string> members = {"[Content_Types].xml", "_rels/.rels",
                                              "xl/_rels/workbook.xml.rels", "xl/workbook.xml",
                                              "xl/worksheets/sheet1.xml"};
    auto names = memberNames(path);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "[Content_Types].xml");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, members);
    EXPECT_EQ(memberBytes(path, "xl/worksheets/sheet1.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>"
              "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">x</t></is></c></row>"
              "<row r=\"2\"><c r=\"B2\"><v>3</v></c></row><row r=\"3\"><c r=\"C3\" t=\"b\"><v>1</v></c></row>"
              "<row r=\"4\"><c r=\"D4\"><v>2.5</v></c></row></sheetData></worksheet>");

    const JSONValue view = openpyxlView(path);
    EXPECT_EQ(view["sheets"]->jsonText(), R"(["Out"])");
    EXPECT_EQ(view["cells"]->jsonText(), R"({"Out":{"A1":"x","B2":3,"C3":true,"D4":2.5}})");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(XLSXWriterTest, UpdateTouchesOnlyTheTargetSheet) {
    if (const auto missing = missingTool(Tool::openpyxl)) GTEST_SKIP() << *missing;
    const std::string path = copyFixture(m_folder, "basic.xlsx");
    ::chmod(path.c_str(), 0640);
    std::map<std::string, std::optional<std::string>> before;
    for (const std::string member :
         {"xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml", "xl/sharedStrings.xml", "xl/styles.xml",
          "xl/workbook.xml", "docProps/core.xml"})
        before[member] = memberBytes(path, member);

    XLSX::write(cells({{"B3", JSONValue()}, {"E3", "new & <odd> \"text\""}, {"C4", "$1 \\2 $&"}}), "Data",
                path);

    for (const auto& [member, bytes] : before) {
        SCOPED_TRACE(member);
        EXPECT_EQ(memberBytes(path, member), bytes);
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const JSONValue view = openpyxlView(path);
    EXPECT_EQ(view["sheets"]->jsonText(), R"(["Data","Other","Notes"])");
    EXPECT_EQ((*view["cells"])["Data"]->jsonText(),
              R"({"B2":"Name","B4":"Bob","B5":"Cy","C2":"Age","C3":41,"C4":"$1 \\2 $&","C5":true,)"
              R"("D2":"Joined","D3":"2024-01-01T00:00:00","D4":"2024-01-01T14:00:00","D5":false,)"
              R"("E3":"new & <odd> \"text\""})");
    EXPECT_EQ((*view["cells"])["Other"]->jsonText(), R"({"A1":"keep me","B2":3.25,"C3":"=B2*2"})");
    // The old dimension is gone and no new one is written.
    EXPECT_EQ(requiredMemberBytes(path, "xl/worksheets/sheet1.xml").find("<dimension"), std::string::npos);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(XLSXWriterTest, RowsKeepTheirAttributesWithoutSpansAndCellsTheirText) {
    if (const auto missing = missingTool(Tool::openpyxl)) GTEST_SKIP() << *missing;
    const std::string path = copyFixture(m_folder, "rows.xlsx");
    XLSX::write(cells({{"D2", 4}, {"A3", JSONValue()}}), "Sheet1", path);
    const std::string sheet = requiredMemberBytes(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(
        sheet.find("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\" "
                   "t=\"s\"><v>1</v></c><c r=\"C1\" s=\"1\" t=\"s\"><v>2</v></c></row>"
                   "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v>"
                   "</c><c r=\"C2\"><v>3</v></c><c r=\"D2\"><v>4</v></c></row>"
                   // An emptied row stays as an empty element with its attributes.
                   "<row r=\"3\"></row>"
                   // A row that only carries formatting survives.
                   "<row r=\"6\" ht=\"45\" customHeight=\"1\"></row></sheetData>"),
        std::string::npos)
        << sheet;
    EXPECT_EQ(sheet.find("spans="), std::string::npos);
    EXPECT_EQ((*openpyxlView(path)["cells"])["Sheet1"]->jsonText(),
              R"({"A1":"a","A2":1,"B1":"b","B2":2,"C1":"c","C2":3,"D2":4})");
}

TEST_F(XLSXWriterTest, SheetNamesCompareExactlyAndNewSheetsAreRegistered) {
    if (const auto missing = missingTool(Tool::openpyxl)) GTEST_SKIP() << *missing;
    const std::string path = copyFixture(m_folder, "basic.xlsx");
    XLSX::write(cells({{"A1", "added"}}), "data", path);
    XLSX::write(cells({{"A1", "again"}}), "R&D <1>", path);
    const XLSX::Workbook workbook(path);
    const std::vector<XLSX::Workbook::SheetEntry> sheets = {{"Data", "xl/worksheets/sheet1.xml"},
                                                            {"Other", "xl/worksheets/sheet2.xml"},
                                                            {"Notes", "xl/worksheets/sheet3.xml"},
                                                            {"data", "xl/worksheets/sheet4.xml"},
                                                            {"R&D <1>", "xl/worksheets/sheet5.xml"}};
    EXPECT_EQ(workbook.sheets(), sheets);
    EXPECT_EQ(*workbook.sheet("data")->cells.find(CellRef{1, 1}), JSONValue("added"));
    EXPECT_EQ(*workbook.sheet("Data")->cells.find(CellRef{3, 2}), JSONValue("Ann"));
    const std::string part = requiredMemberBytes(path, "xl/workbook.xml");
    EXPECT_NE(part.find("<sheet name=\"data\" sheetId=\"4\" r:id=\"rId7\"/>"), std::string::npos) << part;
    EXPECT_NE(part.find("<sheet name=\"R&amp;D &lt;1&gt;\" sheetId=\"5\" r:id=\"rId8\"/></sheets>"),
              std::string::npos);
    // openpyxl renames a sheet whose name differs from another only in case; the cells are all there.
    const JSONValue view = openpyxlView(path);
    EXPECT_EQ(view["sheets"]->jsonText(), R"(["Data","Other","Notes","data1","R&D <1>"])");
    EXPECT_EQ((*view["cells"])["data1"]->jsonText(), R"({"A1":"added"})");
    EXPECT_EQ((*view["cells"])["R&D <1>"]->jsonText(), R"({"A1":"again"})");
}

TEST_F(XLSXWriterTest, SheetNamesWithTabsAndLineBreaksReadBackAsWritten) {
    const std::string path = m_folder / "names.xlsx";
    const std::string name = "a\tb\nc\r\nd";
    XLSX::write(cells({{"A1", "first"}}), name, path);
    XLSX::write(cells({{"B1", "second"}}), name, path);
    const XLSX::Workbook workbook(path);
    const std::vector<XLSX::Workbook::SheetEntry> sheets = {{name, "xl/worksheets/sheet1.xml"}};
    EXPECT_EQ(workbook.sheets(), sheets);
    EXPECT_EQ(workbook.sheet(name)->cells.size(), 2u);
}

TEST_F(XLSXWriterTest, TextRoundTripsThroughTheReader) {
    const std::string path = m_folder / "text.xlsx";
    const std::string text = "amp & lt < gt > quote \" apos ' tab\tlf\ncrlf\r\nform\ffeed $1 \\ end";
    XLSX::write(cells({{"A1", text}, {"A2", JSONValue(JSONObject{{"k", "v"}})}}), "T", path);
    const auto sheet = XLSX::Workbook(path).sheet("T");
    EXPECT_EQ(*sheet->cells.find(CellRef{1, 1}),
              JSONValue("amp & lt < gt > quote \" apos ' tab\tlf\ncrlf\r\nformfeed $1 \\ end"));
    EXPECT_EQ(*sheet->cells.find(CellRef{2, 1}), JSONValue(R"({"k":"v"})"));
}

TEST_F(XLSXWriterTest, CalculationChainIsDropped) {
    if (const auto missing = missingTool(Tool::openpyxl)) GTEST_SKIP() << *missing;
    const std::string path = copyFixture(m_folder, "calcchain.xlsx");
    XLSX::write(cells({{"B1", 1}}), "Sheet1", path);
    const auto names = memberNames(path);
    EXPECT_EQ(std::count(names.begin(), names.end(), "xl/calcChain.xml"), 0);
    EXPECT_EQ(requiredMemberBytes(path, "[Content_Types].xml").find("calcChain"), std::string::npos);
    EXPECT_EQ(requiredMemberBytes(path, "xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    EXPECT_EQ((*openpyxlView(path)["cells"])["Sheet1"]->jsonText(), R"({"A1":"=1+1","B1":1})");
}

TEST_F(XLSXWriterTest, RefusedWritesLeaveTheWorkbookUntouched) {
    struct Case {
        std::string fixture;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"row-without-ref.xlsx",
         "Worksheet could not be written because some of its rows or cells have no usable reference."},
        {"cell-without-ref.xlsx",
         "Worksheet could not be written because some of its rows or cells have no usable reference."},
        {"prefixed-sheet.xlsx", "Worksheet could not be written."},
        {"not-a-zip.xlsx", "The file is not a valid .xlsx workbook."},
        {"symlink.xlsx", "The file is not a valid .xlsx workbook."},
        {"dotdot.xlsx", "The file is not a valid .xlsx workbook."},
        {"absolute.xlsx", "The file is not a valid .xlsx workbook."},
        {"bomb.xlsx", "The file is not a valid .xlsx workbook."},
        {"escaping-target.xlsx", "The file is not a valid .xlsx workbook."},
        {"no-workbook-part.xlsx", "The file is not a valid .xlsx workbook."},
        {"self-closed-relationships.xlsx", "Worksheet could not be written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string path = copyFixture(m_folder, c.fixture);
        const std::string original = readBytes(path);
        EXPECT_EQ(failure([&] { XLSX::write(cells({{"A1", "x"}}), "Sheet1", path); }), c.message);
        EXPECT_EQ(readBytes(path), original);
        EXPECT_TRUE(leftovers().empty());
    }
    EXPECT_FALSE(fs::exists("/tmp/orvo-escape.xml"));
    EXPECT_FALSE(fs::exists("/tmp/orvo-absolute-member.txt"));
    EXPECT_FALSE(fs::exists(m_folder / "escaped.txt"));
}

// Sizes declared in an archive can lie: a member that claims 1,000 bytes but inflates past the unpack
// cap must fail as an invalid workbook, with nothing left in the temporary folder.
TEST_F(XLSXWriterTest, MemberThatInflatesPastItsDeclaredSizeIsRefused) {
    // Python makes the lying archive.
    if (const auto missing = missingTool(Tool::python3)) GTEST_SKIP() << *missing;
    const std::string path = m_folder / "lying.xlsx";
    const char* script = R"(
import struct, sys, zipfile, zlib
path = sys.argv[1]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", "<Types/>")
    big = zipfile.ZipInfo("xl/big.bin")
    big.compress_type = zipfile.ZIP_DEFLATED
    with z.open(big, "w") as member:
        chunk = bytes(1 << 20)
        for _ in range(600):
            member.write(chunk)
data = bytearray(open(path, "rb").read())
def patch(signature, size_offset):
    start = 0
    while True:
        at = data.find(signature, start)
        if at < 0:
            return
        name_length = struct.unpack_from("<H", data, at + (26 if signature == b"PK\x03\x04" else 28))[0]
        name_start = at + (30 if signature == b"PK\x03\x04" else 46)
        if data[name_start:name_start + name_length] == b"xl/big.bin":
            struct.pack_into("<I", data, at + size_offset, 1000)
        start = at + 4
patch(b"PK\x03\x04", 22)
patch(b"PK\x01\x02", 24)
open(path, "wb").write(bytes(data))
)";
    const auto made = ProcessTools::run("/usr/bin/python3", {"-c", script, path},
                                        {.timeout = 120, .outputLimit = 1 << 20}, {});
    ASSERT_EQ(made.status, 0) << made.error;
    const std::string original = readBytes(path);
    EXPECT_EQ(failure([&] {
                  XLSX::write(cells({{"A1", "x"}}), "Sheet1", path);
              }),
              "The file is not a valid .xlsx workbook.");
    EXPECT_EQ(readBytes(path), original);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(XLSXWriterTest, FirstSheetOfAnEmptyWorkbook) {
    if (const auto missing = missingTool(Tool::openpyxl)) GTEST_SKIP() << *missing;
    const std::string path = copyFixture(m_folder, "empty-sheets.xlsx");
    XLSX::write(cells({{"A1", "first"}}), "Only", path);
    EXPECT_EQ(openpyxlView(path).jsonText(), R"({"cells":{"Only":{"A1":"first"}},"sheets":["Only"]})");
}

TEST_F(XLSXWriterTest, BadXMLInTheExistingWorkbookRaisesTheParserError) {
    const std::string path = copyFixture(m_folder, "bad-workbook-xml.xlsx");
    const std::string original = readBytes(path);
    EXPECT_THROW(XLSX::write(cells({{"A1", "x"}}), "Sheet1", path), XLSX::XMLParseError);
    EXPECT_EQ(readBytes(path), original);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(XLSXWriterTest, HugeRowNumbersAreKeptInOrder) {
    const std::string path = copyFixture(m_folder, "huge-row.xlsx");
    XLSX::write(cells({{"B1", 2}}), "Sheet1", path);
    const auto sheet = XLSX::Workbook(path).sheet("Sheet1");
    EXPECT_EQ(*sheet->cells.find(CellRef{std::numeric_limits<std::int64_t>::max(), 1}), JSONValue(1));
    EXPECT_EQ(*sheet->cells.find(CellRef{1, 2}), JSONValue(2));
}

TEST_F(XLSXWriterTest, StoppedWriteLeavesNothingBehind) {
    const std::string path = copyFixture(m_folder, "basic.xlsx");
    const std::string original = readBytes(path);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(XLSX::write(cells({{"A1", 1}}), "Data", path, stop.get_token()), Cancelled);
    EXPECT_EQ(readBytes(path), original);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(XLSXWriterTest, MissingTargetFolderFailsWithoutLeftovers) {
    EXPECT_THROW(XLSX::write(cells({{"A1", 1}}), "S", m_folder / "no/such/folder/book.xlsx"), std::exception);
    EXPECT_TRUE(leftovers().empty());
}

// The package and the new archive hold the workbook's data: they are made only inside one private
// working folder, never as readable files directly in the shared temporary folder.
TEST_F(XLSXWriterTest, EverythingTheWriteMakesInTheTemporaryFolderIsInsideOnePrivateFolder) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (m_folder / "tmp").c_str(), IN_CREATE | IN_MOVED_TO), 0);
    XLSX::write(cells({{"A1", "secret"}}), "S", m_folder / "book.xlsx");

    std::vector<std::string> files;
    std::vector<std::string> folders;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t count; (count = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            (event->mask & IN_ISDIR ? folders : files).emplace_back(event->len > 0 ? event->name : "");
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(files, std::vector<std::string>{});
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders.front().starts_with("orvo-xlsx-")) << folders.front();
    EXPECT_TRUE(leftovers().empty());
}

} // namespace
} // namespace vantrel
