// tests/Integrations/XLSXTest.cpp: references, ranges, cell XML and the workbook reader on real packages.
#include "VantrelCore/Integrations/XLSX.h"

#include "TestSupport/ToolCheck.h"
#include "TestSupport/XPathSelection.h"
#include "VantrelCore/Integrations/XLSXInternal.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"

#include "WorkbookFixtures.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>

namespace vantrel {
namespace {

using namespace testsupport;
using XLSX::CellRange;
using XLSX::CellRef;

constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();

/// Checks the streaming pass against the XPath selection over one part.
void expectSameSelection(const std::string& bytes) {
    const XPathSelection reference(bytes);
    if (!reference.readable()) {
        EXPECT_THROW((void)streamedCells(bytes), XLSX::XMLParseError);
        EXPECT_THROW((void)xlsx_internal::scanSharedStrings(bytes, "part"), XLSX::XMLParseError);
        return;
    }
    EXPECT_EQ(streamedCells(bytes), reference.cells());
    EXPECT_EQ(xlsx_internal::scanSharedStrings(bytes, "part"), reference.sharedStrings());
}

TEST(XLSXTest, CellReferencesParse) {
    struct Case {
        std::string text;
        std::optional<CellRef> expected;
    };
    const std::vector<Case> cases = {
        {"b7", CellRef{7, 2}},
        {" $B$7\t", CellRef{7, 2}},
        {"B+7", CellRef{7, 2}},
        {"$AA$10", CellRef{10, 27}},
        {"XFD1", CellRef{1, 16384}},
        {"ZZZ1", CellRef{1, 18278}},
        {"B007", CellRef{7, 2}},
        {"A01", CellRef{1, 1}},
        {"A999999999999999999", CellRef{999999999999999999, 1}},
        {"A1B", std::nullopt},
        {"AAAA1", std::nullopt},
        {"A9223372036854775807", CellRef{kMaxInt64, 1}},
        {"7B", std::nullopt},
        {"B", std::nullopt},
        {"B0", std::nullopt},
        {"B-1", std::nullopt},
        {"ABCD1", std::nullopt},
        {"B 7", std::nullopt},
        {"B7\n", std::nullopt},
        {"A9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"\xC3\xA9"
         "1",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CellRef::parse(c.text), c.expected);
    }
}

TEST(XLSXTest, CellReferenceNamesAndOrder) {
    EXPECT_EQ((CellRef{7, 28}).name(), "AB7");
    EXPECT_EQ((CellRef{10, 27}).name(), "AA10");
    EXPECT_EQ((CellRef{1, 16384}).name(), "XFD1");
    EXPECT_EQ((CellRef{3, 0}).name(), "3");
    EXPECT_EQ((CellRef{kMaxInt64, 702}).name(), "ZZ9223372036854775807");
    EXPECT_LT(*CellRef::parse("B1"), *CellRef::parse("A2"));
    EXPECT_LT(*CellRef::parse("A2"), *CellRef::parse("B2"));
    EXPECT_EQ(XLSX::CellRefHash()(CellRef{2, 3}), XLSX::CellRefHash()(CellRef{2, 3}));
}

TEST(XLSXTest, RangesParseInEitherCornerOrder) {
    struct Case {
        std::string text;
        std::optional<CellRange> expected;
    };
    const std::vector<Case> cases = {
        {"A1:C9", CellRange{1, 1, 9, 3}},
        {"C9:A1", CellRange{1, 1, 9, 3}},
        {"A9:C1", CellRange{1, 1, 9, 3}},
        {"B2:", CellRange{2, 2, 1, 1}},
        {"::B2", CellRange{2, 2, 1, 1}},
        {"A1:B2:Z99", CellRange{1, 1, 2, 2}},
        {"A1:A9223372036854775807", CellRange{1, 1, kMaxInt64, 1}},
        {"", std::nullopt},
        {":", std::nullopt},
        {"A0:B2", std::nullopt},
        {"A1:B0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CellRange::parse(c.text), c.expected);
    }
    // Counts multiply without overflowing.
    EXPECT_EQ(CellRange::parse("A1:XFD9223372036854775807")->cellCount(), kMaxInt64);
}

TEST(XLSXTest, CellMapKeepsTheLastOfRepeatedReferences) {
    const auto cells = XLSX::Cells::fromEntries({{CellRef{2, 1}, JSONValue(1)},
                                                 {CellRef{1, 2}, JSONValue(2)},
                                                 {CellRef{2, 1}, JSONValue(3)},
                                                 {CellRef{1, 1}, JSONValue()}});
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(*cells.find(CellRef{2, 1}), JSONValue(3));
    EXPECT_TRUE(cells.find(CellRef{1, 1})->isNull());
    EXPECT_EQ(cells.find(CellRef{5, 5}), nullptr);
    XLSX::Cells edited = cells;
    edited.set(CellRef{1, 3}, JSONValue("x"));
    edited.set(CellRef{2, 1}, JSONValue(4));
    EXPECT_EQ(*edited.find(CellRef{1, 3}), JSONValue("x"));
    EXPECT_EQ(*edited.find(CellRef{2, 1}), JSONValue(4));
}

TEST(XLSXTest, UsedRangeIgnoresNullCells) {
    XLSX::Sheet sheet;
    EXPECT_FALSE(sheet.usedRange());
    sheet.cells.set(CellRef{2, 2}, JSONValue());
    EXPECT_FALSE(sheet.usedRange());
    sheet.cells.set(CellRef{3, 4}, JSONValue("x"));
    sheet.cells.set(CellRef{5, 3}, JSONValue(1));
    sheet.cells.set(CellRef{9, 9}, JSONValue());
    EXPECT_EQ(sheet.usedRange(), (CellRange{3, 3, 3, 2}));
}

TEST(XLSXTest, CellXMLAndEscaping) {
    const CellRef b2{2, 2};
    EXPECT_EQ(XLSX::cellXML(b2, JSONValue(3)), "<c r=\"B2\"><v>3</v></c>");
    EXPECT_EQ(XLSX::cellXML(b2, JSONValue(2.5)), "<c r=\"B2\"><v>2.5</v></c>");
    EXPECT_EQ(XLSX::cellXML(b2, JSONValue(true)), "<c r=\"B2\" t=\"b\"><v>1</v></c>");
    EXPECT_EQ(XLSX::cellXML(b2, JSONValue(false)), "<c r=\"B2\" t=\"b\"><v>0</v></c>");
    EXPECT_EQ(XLSX::cellXML(b2, JSONValue()), std::nullopt);
    EXPECT_EQ(XLSX::cellXML(b2, JSONValue("")),
              "<c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"></t></is></c>");
    EXPECT_EQ(XLSX::cellXML(b2, JSONValue(JSONValue::Array{JSONValue(1), JSONValue("a")})),
              "<c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">[1,&quot;a&quot;]</t></is></c>");
    EXPECT_EQ(XLSX::escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(XLSX::escape("tab\tlf\ncrlf\r\nff\fbell\a\x7F"), "tab\tlf\ncrlf&#13;\nffbell\x7F");
    EXPECT_EQ(XLSX::escape("$1 \\0 $&"), "$1 \\0 $&amp;");
}

TEST(XLSXTest, DateSerialsRoundToTheMillisecond) {
    struct Case {
        double serial;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {45292, "2024-01-01T00:00:00.0000000"},
        {45292.75, "2024-01-01T18:00:00.0000000"},
        // 14:00 as a spreadsheet program stores it, a hair below the exact fraction.
        {45292.5833333333, "2024-01-01T14:00:00.0000000"},
        {25569, "1970-01-01T00:00:00.0000000"},
        // Before 1970, and the serials that date system numbers one day off, taken as they are.
        {1, "1899-12-31T00:00:00.0000000"},
        {-0.25, "1899-12-29T18:00:00.0000000"},
        {60, "1900-02-28T00:00:00.0000000"},
        {61, "1900-03-01T00:00:00.0000000"},
        {-693593.5, std::nullopt},
        {2958465.9999999, "9999-12-31T23:59:59.9910000"},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {1e300, std::nullopt},
        {-1e9, std::nullopt},
        {2958466, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(XLSX::dateTextFromSerial(c.serial), c.expected);
    }
}

TEST(XLSXTest, DateSerialsKeepEveryMillisecond) {
    // Whole milliseconds survive the trip through a fraction of a day, before 1970 and after:
    // 18:56:09.6 plus 0 to 999 milliseconds.
    constexpr long kStart = 68'169'600;
    for (const double day : {45292.0, 1.0, -36522.0}) {
        for (int millisecond = 0; millisecond < 1000; ++millisecond) {
            const double serial = day + (kStart + millisecond) / 86'400'000.0;
            const auto text = XLSX::dateTextFromSerial(serial);
            ASSERT_TRUE(text);
            SCOPED_TRACE(*text);
            ASSERT_EQ(text->size(), 27u);
            const long hours = std::stol(text->substr(11, 2));
            const long minutes = std::stol(text->substr(14, 2));
            const long seconds = std::stol(text->substr(17, 2));
            const long milliseconds = std::stol(text->substr(20, 3));
            EXPECT_EQ(((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds, kStart + millisecond);
            EXPECT_EQ(text->substr(23), "0000");
        }
    }
}

// The reader unpacks packages with the system's unzip, which these tests also use to read members
// independently.
TEST(XLSXTest, EntryExtractsOneMemberAndNothingElse) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    EXPECT_EQ(XLSX::entry(fixture("basic.xlsx"), "xl/workbook.xml"),
              memberBytes(fixture("basic.xlsx"), "xl/workbook.xml"));
    EXPECT_EQ(XLSX::entry(fixture("basic.xlsx"), "xl/missing.xml"), std::nullopt);
    EXPECT_EQ(XLSX::entry(fixture("not-a-zip.xlsx"), "xl/workbook.xml"), std::nullopt);
    EXPECT_EQ(XLSX::entry("/nonexistent/book.xlsx", "xl/workbook.xml"), std::nullopt);
    // Wildcards are taken literally: one pattern must not gather several members.
    EXPECT_EQ(XLSX::entry(fixture("basic.xlsx"), "xl/worksheets/*.xml"), std::nullopt);
    EXPECT_EQ(XLSX::entry(fixture("basic.xlsx"), "xl/worksheets/sheet?.xml"), std::nullopt);
    EXPECT_EQ(XLSX::entry(fixture("basic.xlsx"), "-x"), std::nullopt);
    // A member that unpacks beyond the cap gives nothing instead of filling memory.
    EXPECT_EQ(XLSX::entry(fixture("bomb.xlsx"), "xl/worksheets/sheet1.xml"), std::nullopt);
}

TEST(XLSXTest, WorkbookStructureFromAnIndependentWriter) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    const XLSX::Workbook workbook(fixture("basic.xlsx"));
    const std::vector<XLSX::Workbook::SheetEntry> expected = {{"Data", "xl/worksheets/sheet1.xml"},
                                                              {"Other", "xl/worksheets/sheet2.xml"},
                                                              {"Notes", "xl/worksheets/sheet3.xml"}};
    EXPECT_EQ(workbook.sheets(), expected);
    EXPECT_EQ(workbook.path(), fixture("basic.xlsx"));
    EXPECT_EQ(workbook.shared().size(), 8u);
    EXPECT_EQ(workbook.dateStyles(), (std::set<std::int64_t>{1, 2}));

    const auto data = workbook.sheet("Data");
    ASSERT_TRUE(data);
    const std::vector<std::pair<std::string, JSONValue>> cells = {
        {"B2", "Name"}, {"C2", "Age"}, {"D2", "Joined"},
        {"B3", "Ann"},  {"C3", 41},    {"D3", "2024-01-01T00:00:00.0000000"},
        {"B4", "Bob"},  {"C4", 7.5},   {"D4", "2024-01-01T14:00:00.0000000"},
        {"B5", "Cy"},   {"C5", true},  {"D5", false},
    };
    EXPECT_EQ(data->cells.size(), cells.size());
    for (const auto& [name, value] : cells) {
        SCOPED_TRACE(name);
        const JSONValue* found = data->cells.find(*CellRef::parse(name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, value);
    }
    EXPECT_EQ(data->usedRange(), CellRange::parse("B2:D5"));
    EXPECT_EQ(*workbook.sheet("Other")->cells.find(*CellRef::parse("C3")), JSONValue(6.5));
    EXPECT_FALSE(workbook.sheet("Missing"));
}

TEST(XLSXTest, SheetNamesMatchExactlyFirstThenIgnoringCase) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    const XLSX::Workbook workbook(fixture("case-names.xlsx"));
    const auto a1 = [&](std::string_view name) { return *workbook.sheet(name)->cells.find(CellRef{1, 1}); };
    EXPECT_EQ(a1("data"), JSONValue("lower"));
    EXPECT_EQ(a1("Data"), JSONValue("upper"));
    EXPECT_EQ(a1("DATA"), JSONValue("upper"));
    EXPECT_FALSE(workbook.sheet("Data "));
    const XLSX::Workbook fromOpenpyxl(fixture("openpyxl.xlsx"));
    EXPECT_EQ(*fromOpenpyxl.sheet("Sheet1")->cells.find(CellRef{1, 1}), JSONValue("Name"));
    EXPECT_EQ(XLSX::Workbook(fixture("basic.xlsx")).sheet("data")->cells.size(), 12u);
}

TEST(XLSXTest, NumberFormatsDecideWhichNumbersAreDates) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    const XLSX::Workbook workbook(fixture("formats.xlsx"));
    const auto sheet = workbook.sheet("Formats");
    ASSERT_TRUE(sheet);
    const JSONValue date("2024-01-01T18:00:00.0000000");
    const JSONValue number(45292.75);
    const std::vector<std::pair<std::string, JSONValue>> expected = {
        {"builtin14", date}, {"builtin2", number},
        {"builtin22", date}, {"builtin45", date},
        {"builtin47", date}, {"builtin48", number},
        {"elapsed", number}, {"ampm", date},
        {"dmy", date},       {"minsec", number},
        {"colour", number},  {"quoted", number},
        {"locale", date},    {"fourteen", "2024-01-01T14:00:00.0000000"},
        {"huge", 1e300},
    };
    for (std::size_t row = 0; row < expected.size(); ++row) {
        const auto& [name, value] = expected[row];
        SCOPED_TRACE(name);
        const auto r = static_cast<std::int64_t>(row + 1);
        ASSERT_EQ(*sheet->cells.find(CellRef{r, 1}), JSONValue(name));
        EXPECT_EQ(*sheet->cells.find(CellRef{r, 2}), value);
    }
}

TEST(XLSXTest, RichTextJoinsItsRuns) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    EXPECT_EQ(*XLSX::Workbook(fixture("rich.xlsx")).sheet("Rich")->cells.find(CellRef{1, 1}),
              JSONValue("one two three"));
}

TEST(XLSXTest, HandmadePackageCellsOfEveryType) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    const XLSX::Workbook workbook(fixture("handmade.xlsx"));
    // Prefixed elements and attributes, both target forms, and the entries that lack what they need.
    const std::vector<XLSX::Workbook::SheetEntry> sheets = {{"Cells", "xl/worksheets/sheet1.xml"},
                                                            {"Second", "xl/worksheets/sheet2.xml"},
                                                            {"Third", "xl/worksheets/sheet2.xml"}};
    EXPECT_EQ(workbook.sheets(), sheets);
    EXPECT_TRUE(workbook.dateStyles().empty());
    const auto sheet = workbook.sheet("Cells");
    ASSERT_TRUE(sheet);
    const JSONValue null;
    const std::vector<std::pair<std::string, JSONValue>> cells = {
        {"A1", "plain"}, {"B1", "abcP"},         {"C1", ""},        {"D1", null},
        {"E1", null},    {"F1", null},           {"A2", "inline"},  {"B2", null},
        {"C2", ""},      {"D2", "formula text"}, {"E2", "#DIV/0!"}, {"F2", "2024-02-03T04:05:06"},
        {"A3", true},    {"B3", false},          {"C3", null},      {"D3", 12.5},
        {"E3", null},    {"F3", 1000},           {"A4", 1},         {"B4", 3},
        {"C4", 0},
    };
    EXPECT_EQ(sheet->cells.size(), cells.size());
    for (const auto& [name, value] : cells) {
        SCOPED_TRACE(name);
        const JSONValue* found = sheet->cells.find(*CellRef::parse(name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, value);
    }
    EXPECT_EQ(*workbook.sheet("Second")->cells.find(CellRef{1, 1}), JSONValue(5));
    EXPECT_FALSE(workbook.sheet("Orphan"));
}

TEST(XLSXTest, BrokenPackagesFailAsInvalidWorkbooks) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    for (const std::string name : {"not-a-zip.xlsx", "no-workbook-part.xlsx", "no-relationships-part.xlsx"}) {
        SCOPED_TRACE(name);
        try {
            const XLSX::Workbook workbook(fixture(name));
            ADD_FAILURE() << "opened";
        } catch (const StepFailure& failure) {
            EXPECT_STREQ(failure.what(), "The file is not a valid .xlsx workbook.");
        }
    }
    EXPECT_THROW(XLSX::Workbook("/nonexistent/book.xlsx"), StepFailure);
    EXPECT_THROW(XLSX::Workbook(fixture("bad-workbook-xml.xlsx")), XLSX::XMLParseError);
    EXPECT_THROW((void)XLSX::Workbook(fixture("bad-sheet-xml.xlsx")).sheet("Sheet1"), XLSX::XMLParseError);
    // A part with a document type (and entities that could multiply) is refused.
    EXPECT_THROW((void)XLSX::Workbook(fixture("doctype.xlsx")).sheet("Sheet1"), XLSX::XMLParseError);
    // A relationship target that is a wildcard names no member.
    EXPECT_FALSE(XLSX::Workbook(fixture("wildcard-target.xlsx")).sheet("Sheet1"));
    EXPECT_FALSE(XLSX::Workbook(fixture("escaping-target.xlsx")).sheet("Sheet1"));
    EXPECT_FALSE(XLSX::Workbook(fixture("bomb.xlsx")).sheet("Sheet1"));
}

// A worksheet part of no bytes at all is not well-formed XML, and fails as any malformed part does.
TEST(XLSXTest, EmptyWorksheetPartIsMalformedXML) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    const XLSX::Workbook workbook(fixture("empty-sheet-part.xlsx"));
    try {
        (void)workbook.sheet("Sheet1");
        ADD_FAILURE() << "read";
    } catch (const XLSX::XMLParseError& error) {
        EXPECT_STREQ(error.what(), "The workbook part 'xl/worksheets/sheet1.xml' is not well-formed XML "
                                   "(line 1): Document is empty.");
    }
}

TEST(XLSXTest, StreamingSelectionMatchesXPathOverEveryFixturePart) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    std::size_t parts = 0;
    for (const auto& file : std::filesystem::directory_iterator(fixture(""))) {
        const std::string name = file.path().filename().string();
        // The bomb unpacks past any sensible size; a file that is no archive has no parts.
        if (file.path().extension() != ".xlsx" || name == "bomb.xlsx" || name == "not-a-zip.xlsx") continue;
        for (const std::string& member : memberNames(file.path().string())) {
            if (!member.ends_with(".xml")) continue;
            SCOPED_TRACE(name + " " + member);
            const auto bytes = memberBytes(file.path().string(), member);
            ASSERT_TRUE(bytes);
            expectSameSelection(*bytes);
            ++parts;
        }
    }
    EXPECT_GT(parts, 100u);
}

TEST(XLSXTest, StreamingSelectionMatchesXPathOnOddParts) {
    const std::vector<std::string> parts = {
        // Prefixes and namespaces never matter; every `t` below the cell joins, nested ones twice.
        R"(<x:worksheet xmlns:x="urn:m"><x:sheetData><x:row><x:c r="A1" t="inlineStr"><x:is><x:t>a</x:t>)"
        R"(<x:r><x:t>b<x:t>c</x:t></x:t></x:r></x:is></x:c></x:row></x:sheetData></x:worksheet>)",
        // Only the first `v` child counts, with all of its text, CDATA and references; no grandchild.
        R"(<w><sheetData><row><c r="A1"><f>1+1</f><v>2</v><v>3</v></c><c r="B1"><is><v>9</v></is></c>)"
        R"(<c r="C1"><v>a<b>c</b><![CDATA[<d>]]>&amp;&#65;<!-- no -->z<?pi no?></v></c>)"
        R"(<c r="D1"><v> 4 </v></c><c r="&#69;1" t="b" s="&#49;"><v/></c><c x:r="F1" xmlns:x="urn:o"/>)"
        R"(</row></sheetData></w>)",
        // Cells outside sheetData/row are not selected, wherever they stand.
        R"(<w><other><row><c r="Z9"><v>1</v></c></row></other><sheetData><c r="Y1"/><row><x><c r="X1"/>)"
        R"(</x><c r="A2"><v>1</v></c></row></sheetData><sheetData><row><c r="A3"/></row></sheetData></w>)",
        // A cell nested in another selected cell comes after it in document order.
        R"(<w><sheetData><row><c r="A1"><v>outer</v><sheetData><row><c r="A1"><v>inner</v>)"
        R"(<sheetData><row><c r="A1"><v>innermost</v></c></row></sheetData></c><c r="B1"/></row></sheetData>)"
        R"(</c><c r="C1"><v>after</v></c></row></sheetData></w>)",
        // Shared strings: nested `si`, phonetic runs, `t` outside any `si`.
        R"(<sst><t>lost</t><si><t>one</t><rPh><t>ph</t></rPh></si><si/><si><r><t>a</t></r><si><t>b</t></si>)"
        R"(</si><si><t xml:space="preserve"> s </t><!-- c --></si></sst>)",
        R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY e "x">]><w><sheetData><row><c r="A1"><v>&e;</v></c>)"
        R"(</row></sheetData></w>)",
        "<w><sheetData><row><c r=\"A1\"></row></sheetData></w>",
        // No bytes at all.
        "",
        // An undeclared prefix is part of the name: x:c is no cell, x:r no reference, x:si no string.
        R"(<w><sheetData><row><x:c r="A1"/><c x:r="B1"/><c r="C1"><x:v>1</x:v></c></row></sheetData>)"
        R"(<x:si><t>a</t></x:si><si><x:t>b</x:t><t>c</t></si></w>)",
        // References in attribute values read as the characters they stand for.
        R"(<w><sheetData><row><c r="&amp;1" t="&#38;&#x26;" s="&lt;&gt;&quot;&apos;&#65;"/></row></sheetData></w>)",
        // A malformed document type after a processing instruction makes the parser build a document of
        // its own, which is freed with it (the asan preset finds it otherwise).
        R"(<?xm#1 version?><!DOCTYPE w [<!ENTITY e "x]>]>=w>)",
    };
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        expectSameSelection(part);
    }
}

TEST(XLSXTest, HugeRowNumbersReadWithoutOverflow) {
    if (const auto missing = missingTool(Tool::unzip)) GTEST_SKIP() << *missing;
    const auto sheet = XLSX::Workbook(fixture("huge-row.xlsx")).sheet("Sheet1");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(*sheet->cells.find(CellRef{kMaxInt64, 1}), JSONValue(1));
    EXPECT_EQ(sheet->usedRange(), (CellRange{kMaxInt64, 1, 1, 1}));
}

TEST(XLSXTest, StoppedReadEndsWithCancelled) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(XLSX::Workbook(fixture("basic.xlsx"), stop.get_token()), Cancelled);
}

} // namespace
} // namespace vantrel
