// tests/Integrations/MailMessageTest.cpp: building and reading mail messages, checked against Python's email.
#include "VantrelCore/Integrations/MailMessage.h"

#include "TestSupport/FileBytes.h"
#include "TestSupport/MailServers.h"
#include "TestSupport/ToolCheck.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Document/JSONValue.h"

#include "TestSupport/TestPaths.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using namespace testsupport;

std::vector<std::string> crlfLines(const std::string& message) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < message.size()) {
        const std::size_t end = message.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(message.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(message.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string mailScript(std::string_view name) {
    return std::string(testsupport::kSourceDir) + "/tests/Integrations/mail/" + std::string(name);
}

/// The message as Python's email package reads it.
JSONValue pythonView(const std::string& message) {
    MailFolder folder;
    writeBytes(folder.file("m.eml"), message);
    const auto result =
        ProcessTools::run("/usr/bin/python3", {mailScript("email_tool.py"), "read", folder.file("m.eml")},
                          {.timeout = 60, .outputLimit = 64 << 20}, {});
    EXPECT_EQ(result.status, 0) << result.error;
    return JSONValue::parse(result.output);
}

std::string text(const JSONValue* value) {
    return value && value->isString() ? *value->asString() : "<not text>";
}

TEST(MailMessageTest, BuildsTenLinesForAShortBody) {
    const std::string message = MailMessage::build(
        "Ann <ann@example.org>", {"bob@example.org", "Cy <cy@example.org>"}, "Hello", "Short body", {});
    const auto lines = crlfLines(message);
    ASSERT_EQ(lines.size(), 10u) << message;
    EXPECT_EQ(lines[0], "From: Ann <ann@example.org>");
    EXPECT_EQ(lines[1], "To: bob@example.org, Cy <cy@example.org>");
    EXPECT_EQ(lines[2], "Subject: Hello");
    EXPECT_TRUE(lines[3].starts_with("Date: ")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("Message-ID: <") && lines[4].ends_with("@vantrel.local>")) << lines[4];
    EXPECT_EQ(lines[4].size(),
              std::string("Message-ID: <").size() + 36 + std::string("@vantrel.local>").size());
    EXPECT_EQ(lines[5], "MIME-Version: 1.0");
    EXPECT_EQ(lines[6], "Content-Type: text/plain; charset=utf-8");
    EXPECT_EQ(lines[7], "Content-Transfer-Encoding: base64");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], MailMessage::base64("Short body"));
    // The Date header reads back through the parser's own patterns.
    EXPECT_TRUE(MailMessage::parse(message).date.has_value()) << lines[3];
}

TEST(MailMessageTest, WrapsBase64InLinesOf76) {
    const std::string body(58, 'x');
    const auto lines = crlfLines(MailMessage::build("a@b", {"c@d"}, "s", body, {}));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9].size(), 76u);
    EXPECT_EQ(lines[10].size(), 4u);
    EXPECT_EQ(MailMessage::wrap(""), "");
    EXPECT_EQ(crlfLines(MailMessage::build("a@b", {"c@d"}, "s", "", {}))[9], "");
}

TEST(MailMessageTest, EncodesOnlyHeadersThatNeedIt) {
    struct Case {
        std::string name, input, expected;
    };
    const std::string longSubject = [] {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "é";
        return text;
    }();
    const std::vector<Case> cases = {
        {"PlainASCII", "Invoice 42: due", "Invoice 42: due"},
        {"Umlauts", "Grüße", "=?UTF-8?B?R3LDvMOfZQ==?="},
        {"LineBreak", "a\r\nBcc: x@y", "=?UTF-8?B?" + MailMessage::base64("a\r\nBcc: x@y") + "?="},
        {"Long", longSubject, "=?UTF-8?B?" + MailMessage::base64(longSubject) + "?="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailMessage::encodedHeader(c.input), c.expected);
    }
}

TEST(MailMessageTest, AttachmentsMakeAMixedMessagePythonReads) {
    if (const auto missing = missingTool(Tool::python3)) GTEST_SKIP() << *missing;
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    const std::string message = MailMessage::build(
        "Jürgen <j@example.org>", {"bob@example.org", "Cy <cy@example.org>"}, "Grüße ☕",
        "Line one\nLine two é\n",
        {{"report.pdf", binary}, {"naïve.txt", "text attachment\n"}, {"say \"hi\" \\ bye.txt", "x"}});

    const auto lines = crlfLines(message);
    const std::string contentType = lines[6];
    ASSERT_TRUE(contentType.starts_with("Content-Type: multipart/mixed; boundary=\"orvo-")) << contentType;
    const std::string boundary = contentType.substr(contentType.find('"') + 1, 41);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "--" + boundary), 4);
    EXPECT_EQ(lines.back(), "--" + boundary + "--");

    const JSONValue view = pythonView(message);
    EXPECT_EQ(text(view["subject"]), "Grüße ☕");
    EXPECT_EQ(text(view["text"]), "Line one\nLine two é\n");
    EXPECT_EQ(view["to"]->jsonText(), R"(["bob@example.org","Cy <cy@example.org>"])");
    EXPECT_EQ(view["defects"]->jsonText(), "0");
    const JSONValue::Array* attachments = view["attachments"]->asArray();
    ASSERT_NE(attachments, nullptr);
    ASSERT_EQ(attachments->size(), 3u);
    EXPECT_EQ(text((*attachments)[0]["name"]), "report.pdf");
    EXPECT_EQ(text((*attachments)[0]["base64"]), MailMessage::base64(binary));
    EXPECT_EQ(text((*attachments)[1]["name"]), "naïve.txt");
    EXPECT_EQ(text((*attachments)[1]["base64"]), MailMessage::base64("text attachment\n"));
    // A quote in a file name is escaped, so it cannot end the quoted parameter early.
    EXPECT_EQ(text((*attachments)[2]["name"]), "say \"hi\" \\ bye.txt");

    // And this system reads its own message back.
    const MailMessage::Parsed parsed = MailMessage::parse(message);
    EXPECT_EQ(parsed.subject, "Grüße ☕");
    EXPECT_EQ(parsed.from, "Jürgen <j@example.org>");
    EXPECT_EQ(parsed.text, "Line one\nLine two é");
}

TEST(MailMessageTest, FindsTheBareAddress) {
    struct Case {
        std::string name, input, expected;
    };
    const std::vector<Case> cases = {
        {"DisplayName", "Ann Smith <ann@example.org>", "ann@example.org"},
        {"Spaces", "  ann@example.org\t", "ann@example.org"},
        {"BracketsReversed", " a> b <c ", "a> b <c"},
        {"LastPairWins", "<x@y> Ann <ann@example.org>", "ann@example.org"},
        {"InsideNotTrimmed", "Ann < ann@example.org >", " ann@example.org "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailMessage::address(c.input), c.expected);
    }
}

TEST(MailMessageTest, PicksTheLiteralOutOfAFetchResponse) {
    struct Case {
        std::string name, input;
        std::optional<std::string> expected;
    };
    const std::string far = std::string(4100, 'x') + "{2}\r\nab";
    const std::vector<Case> cases = {
        {"CRLF", "* 1 FETCH (UID 7 BODY[] {5}\r\nHello)\r\n", "Hello"},
        {"BareLF", "* 1 FETCH (BODY[] {5}\nHello)\n", "Hello"},
        {"NoMarker", "* SEARCH 1 2\r\n", "* SEARCH 1 2\r\n"},
        {"MarkerBeyondTheSearchedBytes", far, far},
        {"BracesWithoutDigitsAreSkipped", "{x}\r\n{3}\r\nabc", "abc"},
        {"ExactlyAllBytes", "{3}\r\nabc", "abc"},
        {"DeclaredSizeLargerThanTheBytes", "* 1 FETCH (BODY[] {500}\r\nshort", std::nullopt},
        {"CountTooLargeForANumber", "{99999999999999999999999}\r\nabc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailMessage::literal(c.input), c.expected);
    }
}

TEST(MailMessageTest, SplitsHeadersFromTheBody) {
    const auto split =
        MailMessage::split("Subject: first\r\n  folded\tpart \r\nno colon here\r\nX-Tag: one\r\n"
                           "x-tag:  two \r\nContent-Type:text/plain\r\n\r\nBody\r\n\r\n\r\nEnd");
    EXPECT_EQ(split.headers.at("subject"), "first folded\tpart");
    EXPECT_EQ(split.headers.at("x-tag"), "two");
    EXPECT_EQ(split.headers.at("content-type"), "text/plain");
    EXPECT_EQ(split.headers.size(), 3u);
    EXPECT_EQ(split.body, "Body\n\n\nEnd");

    const auto noBody = MailMessage::split(" leading: space line\nSubject: x");
    EXPECT_EQ(noBody.headers.at(" leading"), "space line");
    EXPECT_EQ(noBody.body, "");
}

TEST(MailMessageTest, DecodesEncodedWords) {
    struct Case {
        std::string name, input, expected;
    };
    const std::vector<Case> cases = {
        {"QuotedPrintable", "=?UTF-8?Q?Caf=C3=A9_au_lait?=", "Café au lait"},
        {"TwoWordsJoined", "=?UTF-8?B?SGVs?= =?UTF-8?B?bG8=?=", "Hello"},
        {"UnknownCharsetStays", "=?x-unknown-9?Q?abc?=", "=?x-unknown-9?Q?abc?="},
        {"Latin1", "=?iso-8859-1?q?Gr=FC=DFe?= from Köln", "Grüße from Köln"},
        {"InvalidBase64IsEmpty", "[=?UTF-8?B?@@@?=]", "[]"},
        {"LowerCaseLetter", "=?utf-8?b?w6k=?=", "é"},
        {"TextAroundKept", "Re: =?UTF-8?Q?=E2=98=95?= again", "Re: ☕ again"},
        {"NotAWord", "=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
        {"TwoSpacesKept", "=?UTF-8?Q?a?=  =?UTF-8?Q?b?=", "a  b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailMessage::decodeWords(c.input), c.expected);
    }
}

TEST(MailMessageTest, ReadsTheDateHeaderAsUTC) {
    struct Case {
        std::string name, header;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"WithComment", "Mon, 2 Mar 2026 10:00:00 +0100 (CET)", "2026-03-02T09:00:00.0000000+00:00"},
        {"WithoutWeekday", "2 Mar 2026 10:00:00 +0100", "2026-03-02T09:00:00.0000000+00:00"},
        {"TwoDigitDay", "Tue, 15 Dec 2026 09:30:00 -0500", "2026-12-15T14:30:00.0000000+00:00"},
        {"ZoneName", "Mon, 2 Mar 2026 10:00:00 GMT", "2026-03-02T10:00:00.0000000+00:00"},
        {"Unreadable", "yesterday at noon", std::nullopt},
        {"TrailingText", "Mon, 2 Mar 2026 10:00:00 +0100 extra", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailMessage::parse("Date: " + c.header + "\r\n\r\nx").date, c.expected);
    }
    EXPECT_EQ(MailMessage::parse("Subject: none\r\n\r\nx").date, std::nullopt);
}

TEST(MailMessageTest, WalksPartsForTheFirstPlainAndHTML) {
    struct Case {
        std::string name, message, text, html;
    };
    const std::vector<Case> cases = {
        {"NoContentTypeIsPlain", "Subject: x\n\n  hello  \n", "hello", ""},
        {"Alternative",
         "Content-Type: multipart/alternative; boundary=\"b1\"\n\npreamble\n--b1\nContent-Type: "
         "text/plain\n\nplain\n"
         "--b1\nContent-Type: text/html; charset=utf-8\n\n<p>html</p>\n--b1--\nepilogue\n",
         "plain", "<p>html</p>"},
        {"NestedWithAttachmentFirst",
         "Content-Type: multipart/mixed; boundary=outer\n\n--outer\nContent-Type: text/plain\n"
         "Content-Disposition: attachment; filename=a.txt\n\nattached text\n--outer\n"
         "Content-Type: multipart/alternative; boundary=inner\n\n--inner\nContent-Type: text/plain\n"
         "Content-Disposition: inline\n\ninline plain\n--inner\nContent-Type: "
         "text/html\n\n<b>h</b>\n--inner--\n"
         "--outer\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n\nJVBERi0=\n--outer--\n",
         "inline plain", "<b>h</b>"},
        {"EmptyPartDoesNotWin",
         "Content-Type: multipart/alternative; boundary=b\n\n--b\nContent-Type: text/plain\n\n   \n--b\n"
         "Content-Type: text/plain\n\nsecond\n--b--\n",
         "second", ""},
        {"MissingPartHeaders",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nfirst paragraph\n\nsecond paragraph\n--b--\n",
         "second paragraph", ""},
        {"MultipartWithoutBoundaryIsOnePart", "Content-Type: multipart/mixed\n\nraw", "", ""},
        {"QuotedPrintable",
         "Content-Type: text/plain\nContent-Transfer-Encoding: Quoted-Printable\n\na=3Db soft=\nly =ZZ end",
         "a=b softly =ZZ end", ""},
        {"BrokenBase64ShowsRawText", "Content-Transfer-Encoding: base64\n\n  not base64!  \n", "not base64!",
         ""},
        {"Latin1Base64",
         "Content-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: base64\n\nR3L83w==",
         "Grüß", ""},
        {"UnknownCharsetFallsBackToUTF8",
         "Content-Type: text/plain; charset=x-nothing\nContent-Transfer-Encoding: base64\n\nw6n/", "é\uFFFD",
         ""},
        {"InvalidBytesForCharsetFallBack",
         "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: base64\n\nw6k=", "é", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MailMessage::Parsed parsed = MailMessage::parse(c.message);
        EXPECT_EQ(parsed.text, c.text);
        EXPECT_EQ(parsed.html, c.html);
    }
}

TEST(MailMessageTest, ReadsParameters) {
    EXPECT_EQ(MailMessage::parameter("boundary", "multipart/mixed; BOUNDARY=\"a;b\""), "a");
    EXPECT_EQ(MailMessage::parameter("charset", "text/plain; charset = \"utf-8\" ; format=flowed"),
              std::nullopt);
    EXPECT_EQ(MailMessage::parameter("charset", "text/plain; charset= \"utf-8\" ; format=flowed"), "utf-8");
    EXPECT_EQ(MailMessage::parameter("set", "text/plain; charset=x"), "x");
    EXPECT_EQ(MailMessage::parameter("name", "text/plain"), std::nullopt);
}

std::string nested(int levels, std::string_view leaf) {
    std::string message;
    for (int i = 0; i < levels; ++i)
        message += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "x\n\n--b" +
                   std::to_string(i) + "x\n";
    message += "Content-Type: text/plain\n\n" + std::string(leaf) + "\n";
    for (int i = levels - 1; i >= 0; --i)
        message += "--b" + std::to_string(i) + "x--\n";
    return message;
}

TEST(MailMessageTest, BoundsTheNestingDepth) {
    EXPECT_EQ(MailMessage::parse(nested(MailMessage::kMaxPartDepth, "deep")).text, "deep");
    EXPECT_EQ(MailMessage::parse(nested(MailMessage::kMaxPartDepth + 1, "too deep")).text, "");
    // Far deeper than the bound: skipped, not a stack overflow.
    EXPECT_EQ(MailMessage::parse(nested(5000, "very deep")).text, "");
}

TEST(MailMessageTest, ReadsMessagesMadeByPython) {
    if (const auto missing = missingTool(Tool::python3)) GTEST_SKIP() << *missing;
    MailFolder folder;
    const auto made =
        ProcessTools::run("/usr/bin/python3", {mailScript("email_tool.py"), "make", folder.path()},
                          {.timeout = 60, .outputLimit = 16 << 20}, {});
    ASSERT_EQ(made.status, 0) << made.error;
    const JSONValue cases = JSONValue::parse(made.output);
    ASSERT_TRUE(cases.isArray());
    ASSERT_GE(cases.asArray()->size(), 9u);
    for (const JSONValue& c : *cases.asArray()) {
        const std::string name = text(c["name"]);
        SCOPED_TRACE(name);
        const MailMessage::Parsed parsed = MailMessage::parse(readBytes(folder.file(name + ".eml")));
        EXPECT_EQ(parsed.subject, text(c["subject"]));
        EXPECT_EQ(parsed.from, text(c["from"]));
        EXPECT_EQ(parsed.date, std::optional<std::string>(text(c["date"])));
        EXPECT_EQ(parsed.text, text(c["text"]));
        EXPECT_EQ(parsed.html, text(c["html"]));
    }
}

} // namespace
} // namespace vantrel
