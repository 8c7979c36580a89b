// tests/DataActivities/XMLQueryTest.cpp: parse_data on XML: XPath through libxml2, XQuery through Saxon-HE,
// and external entities and DTDs never loaded by either.
#include "VantrelCore/DataActivities/XMLQuery.h"

#include "TestSupport/FileBytes.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolCheck.h"
#include "VantrelCore/Support/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::missingTool;
using testsupport::Tool;

constexpr const char* kDocument =
    R"(<?xml version="1.0"?><shop><item id="1" kind="tool">Hammer</item><item id="2">Saw &amp; blade</item>)"
    R"(<empty/><!-- note --><group><item id="3"><name>Nested</name></item></group></shop>)";

class XMLQueryTest : public testing::Test {
protected:
    testsupport::RunHarness harness;
    testsupport::TemporaryFolder folder;

    /// The text stored in Out, or the failure message.
    std::string query(std::string_view source, std::string_view text) {
        harness.set("Src", std::string(source));
        harness.scope().variables->remove("Out");
        const std::string failure = harness.failure(
            "parse_data",
            {{"sourceVariable", "Src"}, {"format", "xml"}, {"query", text}, {"saveToVariable", "Out"}});
        if (failure != "<no failure>") return failure;
        return harness.value("Out").value_or("<nothing stored>");
    }
};

struct XPathCase {
    std::string name;
    std::string query;
    std::string expected;
};

const XPathCase kXPathCases[] = {
    {"ThreeElements", "//item", R"(["Hammer","Saw & blade","Nested"])"},
    {"Attributes", "//item/@id", R"(["1","2","3"])"},
    {"Nothing", "//missing", "[]"},
    {"EmptyElement", "/shop/empty", R"([""])"},
    {"Comment", "//comment()", R"([" note "])"},
    {"Union", "//empty | //name", R"(["","Nested"])"},
    {"Predicate", "/shop/item[@kind='tool']", R"(["Hammer"])"},
    {"TrimmedQuery", "\t //name  ", R"(["Nested"])"},
};

class XMLQueryXPathTest : public XMLQueryTest, public testing::WithParamInterface<XPathCase> {};

TEST_P(XMLQueryXPathTest, GivesTheStringValuesOfSelectedNodes) {
    EXPECT_EQ(query(kDocument, GetParam().query), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(XMLQuery, XMLQueryXPathTest, testing::ValuesIn(kXPathCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(XMLQueryTest, AnEmptyQueryGivesTheDocumentBack) {
    EXPECT_EQ(query("<a><b x='1'>t</b></a>", ""),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b x=\"1\">t</b></a>");
}

TEST_F(XMLQueryTest, RefusesWhatIsNotXML) {
    for (const char* source : {"", "<a>", "plain text", "<a></b>", "<a/><b/>"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(query(source, "//a"), "The source is not valid XML.");
    }
}

// Entities are expanded only from the document's own declarations, and a document that multiplies
// them without bound is refused rather than expanded.
TEST_F(XMLQueryTest, InternalEntitiesButNoExpansionBomb) {
    EXPECT_EQ(query(R"(<!DOCTYPE r [<!ENTITY who "world">]><r>hello &who;</r>)", "/r"), R"(["hello world"])");
    std::string bomb = R"(<!DOCTYPE b [<!ENTITY l0 "lollollollollollollollollollol">)";
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&l" + std::to_string(level - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><b>&l9;</b>";
    EXPECT_EQ(query(bomb, "/b"), "The source is not valid XML.");
}

TEST_F(XMLQueryTest, ExternalEntitiesAndDTDsAreNeverLoaded) {
    if (const auto missing = missingTool(Tool::saxon)) GTEST_SKIP() << *missing;
    testsupport::writeBytes(folder / "secret.txt", "TOP SECRET");
    testsupport::writeBytes(folder / "external.dtd", "<!ENTITY e \"TOP SECRET\">");
    const std::string withEntity =
        "<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + folder / "secret.txt" + "\">]><r>a&s;b</r>";
    const std::string withDTD = "<!DOCTYPE r SYSTEM \"file://" + folder / "external.dtd" + "\"><r>a&e;b</r>";
    for (const std::string& source : {withEntity, withDTD}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(query(source, "/r"), R"(["ab"])");          // XPath
        EXPECT_EQ(query(source, "string(/r)"), "ab");         // XQuery
        EXPECT_EQ(query(source, "/r/text()/string()"), "ab"); // XQuery over the copy without the DTD
        EXPECT_EQ(query(source, "").find("TOP SECRET"), std::string::npos);
    }
    // A parameter entity naming an outside file is not read either: the attribute default declared
    // there never appears.
    testsupport::writeBytes(folder / "attributes.dtd", "<!ATTLIST r x CDATA \"TOP SECRET\">");
    const std::string withParameterEntity =
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + folder / "attributes.dtd" + "\"> %p;]><r>ab</r>";
    EXPECT_EQ(query(withParameterEntity, "/r/@x"), "[]");
    EXPECT_EQ(query(withParameterEntity, "string(/r/@x)"), "");
    EXPECT_EQ(query(withParameterEntity, "").find("TOP SECRET"), std::string::npos);
}

// The source is a variable's text, so it is UTF-8 whatever encoding its declaration names.
const char* const kDeclaredEncodings[] = {"ISO-8859-1", "UTF-16", "windows-1252"};

std::string declaring(const char* encoding) {
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?><a>caf\xC3\xA9</a>";
}

TEST_F(XMLQueryTest, TheSourceIsReadAsUTF8WhateverItsDeclarationSays) {
    for (const char* encoding : kDeclaredEncodings) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(query(declaring(encoding), "/a"), "[\"caf\xC3\xA9\"]");
        EXPECT_EQ(query(declaring(encoding), ""),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9</a>");
    }
}

TEST_F(XMLQueryTest, XQueryReadsTheSourceAsUTF8WhateverItsDeclarationSays) {
    if (const auto missing = missingTool(Tool::saxon)) GTEST_SKIP() << *missing;
    for (const char* encoding : kDeclaredEncodings) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(query(declaring(encoding), "string(/a)"), "caf\xC3\xA9");
    }
}

struct XQueryCase {
    std::string name;
    std::string query;
    std::string expected;
};

const XQueryCase kXQueryCases[] = {
    {"Number", "count(//item)", "3"},
    {"Texts", "//item/string()", "Hammer\nSaw & blade\nNested"},
    {"Elements", "for $i in //item[@id < 3] return $i",
     "<item id=\"1\" kind=\"tool\">Hammer</item>\n<item id=\"2\">Saw &amp; blade</item>"},
    {"Constructed", "for $i in //item return <id n=\"{$i/@id}\"/>",
     "<id n=\"1\"/>\n<id n=\"2\"/>\n<id n=\"3\"/>"},
    {"Attribute", "(//item/@kind, 'x', 2.5)", "kind=\"tool\"\nx\n2.5"},
    {"Prolog", "declare variable $n := 2; //item[$n]/string()", "Saw & blade"},
    {"EmptySequence", "()", ""},
    {"NeitherXPathNorXQuery", "//item[", "The XPath query is not valid."},
    {"FailsWhenRun", "error()", "The XPath query is not valid."},
};

class XMLQueryXQueryTest : public XMLQueryTest, public testing::WithParamInterface<XQueryCase> {};

TEST_P(XMLQueryXQueryTest, RunsWhatXPathCannot) {
    if (const auto missing = missingTool(Tool::saxon)) GTEST_SKIP() << *missing;
    EXPECT_EQ(query(kDocument, GetParam().query), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(XMLQuery, XMLQueryXQueryTest, testing::ValuesIn(kXQueryCases),
                         [](const auto& info) { return info.param.name; });

// The query reaches the XQuery processor intact whatever the application's locale: here one that
// knows only ASCII.
TEST_F(XMLQueryTest, XQueryKeepsNonASCIILettersOfTheQuery) {
    if (const auto missing = missingTool(Tool::saxon)) GTEST_SKIP() << *missing;
    const auto before = getEnvironment("LC_ALL");
    ASSERT_TRUE(setEnvironment("LC_ALL", "C"));
    const std::string concatenated = query("<a>caf\xC3\xA9</a>", "concat(/a, '-\xC3\xA9\xE2\x82\xAC')");
    const std::string compared =
        query("<a>caf\xC3\xA9</a>", "for $x in /a where $x = 'caf\xC3\xA9' return 'same'");
    (void)setEnvironment("LC_ALL", before.value_or(""));
    EXPECT_EQ(concatenated, "caf\xC3\xA9-\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(compared, "same");
}

TEST_F(XMLQueryTest, XQueryEndsWithTheRun) {
    if (const auto missing = missingTool(Tool::saxon)) GTEST_SKIP() << *missing;
    harness.runner.requestStop();
    harness.set("Src", kDocument);
    EXPECT_THROW(harness.execute("parse_data",
                                 {{"sourceVariable", "Src"}, {"format", "xml"}, {"query", "count(//item)"}}),
                 Cancelled);
}

} // namespace
} // namespace vantrel
