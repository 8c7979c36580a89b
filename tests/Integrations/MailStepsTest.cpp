// tests/Integrations/MailStepsTest.cpp: send_email against a real SMTP sink and read_email against a real
// Dovecot, both on 127.0.0.1, plus the step's checks and its curl settings file through a stand-in curl.
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/MailServers.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/ToolCheck.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/Integrations/MailMessage.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/Text.h"

#include "TestSupport/TestPaths.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// What a test against the SMTP sink needs besides the step: curl, and Python with aiosmtpd and a
// certificate from openssl for the sink.
std::optional<std::string> missingForTheSink() {
    return missingTool({Tool::curl, Tool::python3, Tool::aiosmtpd, Tool::openssl});
}

// What a test against Dovecot needs besides the step: curl, and Dovecot with a certificate from openssl
// and Python's imaplib to fill its mailboxes.
std::optional<std::string> missingForTheIMAPServer() {
    return missingTool({Tool::curl, Tool::dovecot, Tool::python3, Tool::openssl});
}

std::string mailFixture(std::string_view name) {
    return std::string(testsupport::kSourceDir) + "/tests/Integrations/mail/" + std::string(name);
}

JSONValue pythonView(const MailFolder& folder, const std::string& message) {
    writeBytes(folder.file("received.eml"), message);
    const auto result = ProcessTools::run("/usr/bin/python3",
                                          {mailFixture("email_tool.py"), "read", folder.file("received.eml")},
                                          {.timeout = 60, .outputLimit = 64 << 20}, {});
    EXPECT_EQ(result.status, 0) << result.error;
    return JSONValue::parse(result.output);
}

std::string textOf(const JSONValue* value) {
    return value && value->isString() ? *value->asString() : "<not text>";
}

/// A message with fixed headers, so a read result can be compared whole.
std::string fixedMessage(std::string_view subject, std::string_view from, std::string_view body,
                         bool withDate = true) {
    std::string message =
        "From: " + std::string(from) + "\r\nTo: me@example.org\r\nSubject: " + std::string(subject) + "\r\n";
    if (withDate) message += "Date: Mon, 2 Mar 2026 10:00:00 +0100\r\n";
    message += "Content-Type: text/plain; charset=utf-8\r\n\r\n" + std::string(body) + "\r\n";
    return message;
}

/// One runner, a private temporary folder for the step's settings files (TMPDIR), an empty CURL_HOME,
/// and the certificate of the server under test trusted through CURL_CA_BUNDLE.
class MailStepsTest : public ::testing::Test {
protected:
    void trust(const std::string& certificate) { m_bundle.emplace("CURL_CA_BUNDLE", certificate); }

    void run(std::string type, JSONObject properties) {
        if (!properties.contains("saveToVariable")) properties.set("saveToVariable", "result");
        executeMail(h.runner, Activity(type, "Mail", std::move(properties)), h.scope());
    }
    std::string failure(std::string type, JSONObject properties) {
        return h.failure([&] { run(std::move(type), std::move(properties)); });
    }

    /// Settings files the step left behind in its temporary folder.
    std::vector<std::string> leftSettingsFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temporary.path())) {
            if (entry.path().filename().string().starts_with("orvo-mail-"))
                names.push_back(entry.path().string());
        }
        return names;
    }

    void TearDown() override { EXPECT_EQ(leftSettingsFiles(), std::vector<std::string>{}); }

    MailFolder temporary;
    MailFolder curlHome;
    MailFolder files;
    EnvironmentValue tmpdir{"TMPDIR", temporary.path()};
    EnvironmentValue home{"CURL_HOME", curlHome.path()};
    std::optional<EnvironmentValue> m_bundle;
    RunHarness h;
};

struct SendCase {
    std::string name;
    MailSecurity server;
    std::string security; // the step's property; empty leaves the default
    std::string user;
    std::string password;
    std::string oauthToken;
};

TEST_F(MailStepsTest, SendDeliversToTheSink) {
    if (const auto missing = missingForTheSink()) GTEST_SKIP() << *missing;
    const std::vector<SendCase> cases = {
        {"PlainWithoutSignIn", MailSecurity::none, "none", "", "", ""},
        {"StartTLSByDefaultWithPassword", MailSecurity::starttls, "", "sender", "s3cret", ""},
        {"ImplicitTLSWithAwkwardPassword", MailSecurity::ssl, "ssl", "sender@example.org",
         "pa\"ss\\wo\nrd' $x", ""},
        {"OAuth2Token", MailSecurity::ssl, "ssl", "sender", "unused", "ya29.to\"ken\\"},
    };
    writeBytes(files.file("report.bin"), std::string("\x00\x01\xff binary", 10));
    writeBytes(files.file("notes.txt"), "notes\n");
    EnvironmentValue homeFolder("HOME", files.path());
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        SMTPSink sink(
            {.security = c.server, .user = c.user, .password = c.password, .oauthToken = c.oauthToken});
        trust(sink.certificate());
        JSONObject properties = {{"host", "127.0.0.1"},
                                 {"port", sink.port()},
                                 {"from", "Ann Sender <ann@example.org>"},
                                 {"to", "a@example.org; Bob Smith <bob@example.org>,,c@example.org,"},
                                 {"subject", "Grüße {{who}}"},
                                 {"body", "Hello {{who}}\nsecond line é"},
                                 {"attachments", " ~/report.bin ; ;" + files.file("sub/../notes.txt")}};
        if (!c.security.empty()) properties.set("security", c.security);
        if (!c.user.empty()) {
            properties.set("username", c.user);
            properties.set("passwordVariable", "mailSecret");
            h.set("MailSecret", c.oauthToken.empty() ? c.password : c.oauthToken);
            if (!c.oauthToken.empty()) properties.set("authMode", "oauth2");
        }
        h.set("who", "Zoë");
        run("send_email", properties);
        EXPECT_EQ(h.value("result"), "Sent to a@example.org, Bob Smith <bob@example.org>, c@example.org");

        const auto received = sink.received();
        ASSERT_EQ(received.size(), 1u);
        const testsupport::ReceivedMail& mail = received[0];
        EXPECT_EQ(mail.mailFrom, "ann@example.org");
        EXPECT_EQ(mail.recipients,
                  (std::vector<std::string>{"a@example.org", "bob@example.org", "c@example.org"}));
        EXPECT_EQ(mail.tls, c.server != MailSecurity::none);
        const std::optional<std::string> login =
            c.user.empty() ? std::nullopt
                           : std::optional<std::string>(c.oauthToken.empty() ? c.user : "oauth2:" + c.user);
        EXPECT_EQ(mail.login, login);

        const JSONValue view = pythonView(files, mail.content);
        EXPECT_EQ(textOf(view["subject"]), "Grüße Zoë");
        EXPECT_EQ(textOf(view["from"]), "Ann Sender <ann@example.org>");
        EXPECT_EQ(view["to"]->jsonText(),
                  R"(["a@example.org","Bob Smith <bob@example.org>","c@example.org"])");
        EXPECT_EQ(textOf(view["text"]), "Hello Zoë\nsecond line é");
        EXPECT_EQ(
            view["attachments"]->jsonText(),
            JSONValue(JSONValue::Array{
                          JSONObject{{"name", "report.bin"},
                                     {"type", "application/octet-stream"},
                                     {"base64", MailMessage::base64(std::string("\x00\x01\xff binary", 10))}},
                          JSONObject{{"name", "notes.txt"},
                                     {"type", "application/octet-stream"},
                                     {"base64", MailMessage::base64("notes\n")}}})
                .jsonText());
    }
}

TEST_F(MailStepsTest, SendFailuresCarryCurlsError) {
    if (const auto missing = missingForTheSink()) GTEST_SKIP() << *missing;
    SMTPSink plain({.security = MailSecurity::none});
    SMTPSink signedIn({.security = MailSecurity::starttls, .user = "sender", .password = "right"});
    SMTPSink other({.security = MailSecurity::ssl});
    h.set("pw", "wrong");
    const JSONObject base = {{"host", "127.0.0.1"}, {"from", "a@example.org"}, {"to", "b@example.org"}};
    auto with = [&](int port, JSONObject extra) {
        JSONObject properties = base;
        properties.set("port", port);
        for (const auto& [key, value] : extra)
            properties.set(key, value);
        return properties;
    };

    trust(signedIn.certificate());
    EXPECT_EQ(
        failure("send_email", with(signedIn.port(), {{"username", "sender"}, {"passwordVariable", "pw"}})),
        "Sending failed: curl: (67) Login denied");
    // TLS is required unless the step says "none": a server without STARTTLS is refused.
    EXPECT_EQ(failure("send_email", with(plain.port(), {})),
              "Sending failed: curl: (64) STARTTLS not supported.");
    // A certificate the machine does not trust is refused too.
    EXPECT_TRUE(failure("send_email", with(other.port(), {{"security", "ssl"}}))
                    .starts_with("Sending failed: curl: (60)"));
    EXPECT_TRUE(plain.received().empty());
    EXPECT_TRUE(signedIn.received().empty());
    EXPECT_TRUE(other.received().empty());
}

TEST_F(MailStepsTest, ReadsTheNewestMessagesAndKeepsThemUnread) {
    if (const auto missing = missingForTheIMAPServer()) GTEST_SKIP() << *missing;
    IMAPServer server("reader", "imap-pass");
    trust(server.certificate());
    const std::uint32_t first =
        server.append("INBOX", fixedMessage("First", "Ann <ann@example.org>", "one"), true);
    const std::uint32_t second = server.append(
        "INBOX", fixedMessage("=?UTF-8?Q?Zweite_Gr=C3=BC=C3=9Fe?=", "bob@example.org", "zwei"), false);
    const std::uint32_t third =
        server.append("INBOX", fixedMessage("Third", "Cy <cy@example.org>", "three", false), false);
    h.set("imapPassword", "imap-pass");
    const JSONObject base = {{"host", "127.0.0.1"},
                             {"port", server.tlsPort()},
                             {"username", "reader"},
                             {"passwordVariable", "imapPassword"}};

    JSONObject two = base;
    two.set("maxEmails", 2);
    run("read_email", two);
    EXPECT_EQ(
        h.value("result"),
        R"([{"date":null,"from":"Cy <cy@example.org>","html":"","subject":"Third","text":"three","uid":)" +
            std::to_string(third) +
            R"(},{"date":"2026-03-02T09:00:00.0000000+00:00","from":"bob@example.org","html":"",)"
            R"("subject":"Zweite Grüße","text":"zwei","uid":)" +
            std::to_string(second) + "}]");
    EXPECT_EQ(server.flags("INBOX", third), "");
    EXPECT_EQ(server.flags("INBOX", second), "");
    EXPECT_EQ(server.flags("INBOX", first), "\\Seen");

    run("read_email", base);
    const JSONValue all = JSONValue::parse(h.value("result").value_or(""));
    ASSERT_EQ(all.asArray()->size(), 3u);
    EXPECT_EQ((*all.asArray())[2]["uid"]->jsonText(), std::to_string(first));
    EXPECT_EQ(server.flags("INBOX", third), "");
    EXPECT_EQ(server.flags("INBOX", first), "\\Seen");
}

TEST_F(MailStepsTest, FiltersAndFolders) {
    if (const auto missing = missingForTheIMAPServer()) GTEST_SKIP() << *missing;
    IMAPServer server("reader", "imap-pass");
    trust(server.certificate());
    server.createFolder("Sent Messages");
    const auto invoice =
        server.append("INBOX", fixedMessage("Invoice 7", "billing@shop.example", "pay"), true);
    const auto backslash =
        server.append("INBOX", fixedMessage("path C:\\temp\\x", "ann@example.org", "p"), true);
    const auto unread = server.append("INBOX", fixedMessage("Hello", "Bob <bob@example.org>", "hi"), false);
    const auto sent = server.append("Sent Messages", fixedMessage("Sent one", "me@example.org", "s"), true);
    const auto greeting = server.append(
        "Sent Messages", fixedMessage("=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=", "me@example.org", "g"), true);
    h.set("imapPassword", "imap-pass");

    struct Case {
        std::string name, folder, filter;
        std::vector<std::uint32_t> uids;
    };
    const std::vector<Case> cases = {
        {"Everything", "", "", {unread, backslash, invoice}},
        {"UnreadInCapitals", "inbox", "UNREAD", {unread}},
        {"SubjectKeywordInAnyCase", "INBOX", "Subject:Invoice", {invoice}},
        {"QuotesAreDropped", "INBOX", "subject:\"Invoice\"", {invoice}},
        {"BackslashesAreEscaped", "INBOX", "subject:C:\\temp\\x", {backslash}},
        {"From", "INBOX", "from:bob@example", {unread}},
        {"NothingFound", "INBOX", "subject:no such thing", {}},
        {"FolderWithASpace", "Sent Messages", "", {greeting, sent}},
        {"NonASCIISubject", "Sent Messages", "subject:Grüße", {greeting}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JSONObject properties = {{"host", "127.0.0.1"},
                                 {"port", server.port()},
                                 {"security", "starttls"},
                                 {"username", "reader"},
                                 {"passwordVariable", "imapPassword"},
                                 {"filter", c.filter}};
        if (!c.folder.empty()) properties.set("folder", c.folder);
        run("read_email", properties);
        const JSONValue result = JSONValue::parse(h.value("result").value_or(""));
        std::vector<std::uint32_t> uids;
        for (const JSONValue& message : *result.asArray())
            uids.push_back(static_cast<std::uint32_t>(*message["uid"]->asNumber()));
        EXPECT_EQ(uids, c.uids);
    }
    EXPECT_EQ(server.flags("INBOX", unread), "");
}

TEST_F(MailStepsTest, ReadsThroughAWorkflowRunWithASecureCredential) {
    if (const auto missing = missingForTheIMAPServer()) GTEST_SKIP() << *missing;
    IMAPServer server("reader", "imap-pass");
    trust(server.certificate());
    server.append("INBOX", fixedMessage("Run", "a@example.org", "via the runner"), false);
    RunHarness harness;
    const std::string outcome =
        harness.runJSON(R"([{"id":"m1","type":"read_email","properties":{"host":"127.0.0.1","port":)" +
                            std::to_string(server.tlsPort()) +
                            R"(,"username":"reader","passwordVariable":"pin","saveToVariable":"mails"}}])",
                        R"([{"name":"pin","value":"imap-pass","isSecure":true}])");
    EXPECT_EQ(outcome, "completed");
    const JSONValue mails = JSONValue::parse(harness.value("mails").value_or("null"));
    ASSERT_TRUE(mails.isArray());
    ASSERT_EQ(mails.asArray()->size(), 1u);
    EXPECT_EQ(textOf((*mails.asArray())[0]["text"]), "via the runner");
    for (const std::string& event : harness.eventLines())
        EXPECT_EQ(event.find("imap-pass"), std::string::npos) << event;
}

TEST_F(MailStepsTest, LargeMessages) {
    if (const auto missing = missingForTheIMAPServer()) GTEST_SKIP() << *missing;
    IMAPServer server("reader", "imap-pass");
    trust(server.certificate());
    std::string lines;
    while (lines.size() < 600'000)
        lines += "A line of text that makes this message large enough to matter.\r\n";
    const auto medium = server.append("INBOX", fixedMessage("Medium", "a@example.org", lines), false);
    h.set("imapPassword", "imap-pass");
    const JSONObject base = {{"host", "127.0.0.1"},
                             {"port", server.tlsPort()},
                             {"username", "reader"},
                             {"passwordVariable", "imapPassword"},
                             {"maxEmails", 1}};

    run("read_email", base);
    const JSONValue first = JSONValue::parse(h.value("result").value_or(""));
    std::string expected = lines;
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    EXPECT_EQ(textOf((*first.asArray())[0]["text"]), std::string(trimWhitespace(expected)));
    EXPECT_EQ(server.flags("INBOX", medium), "");

    while (lines.size() < 1'500'000)
        lines += lines;
    lines.resize(1'500'000);
    const auto large = server.append("INBOX", fixedMessage("Large", "a@example.org", lines), false);
    run("read_email", base);
    EXPECT_EQ(h.value("result"), R"([{"bodyOmitted":"Message exceeds 1 MiB or its size is unknown.",)"
                                 R"("date":"2026-03-02T09:00:00.0000000+00:00","from":"a@example.org",)"
                                 R"("subject":"Large","uid":)" +
                                     std::to_string(large) + "}]");

    lines += lines;
    const auto tooLarge = server.append("INBOX", fixedMessage("Too large", "a@example.org", lines), false);
    EXPECT_EQ(failure("read_email", base), "Process output exceeds 2 MiB.");
    // The server marked it read when it began sending; the failed step still leaves it unread.
    EXPECT_EQ(server.flags("INBOX", tooLarge), "");
}

TEST_F(MailStepsTest, ReadFailuresCarryCurlsError) {
    if (const auto missing = missingForTheIMAPServer()) GTEST_SKIP() << *missing;
    IMAPServer server("reader", "imap-pass");
    IMAPServer plainOnly("reader", "imap-pass", false);
    trust(server.certificate());
    h.set("imapPassword", "wrong");
    JSONObject properties = {{"host", "127.0.0.1"},
                             {"port", server.tlsPort()},
                             {"username", "reader"},
                             {"passwordVariable", "imapPassword"}};
    EXPECT_EQ(failure("read_email", properties), "Reading mail failed: curl: (67) Login denied");

    h.set("imapPassword", "imap-pass");
    properties.set("port", plainOnly.port());
    properties.set("security", "starttls");
    EXPECT_EQ(failure("read_email", properties), "Reading mail failed: curl: (64) STARTTLS not available.");
    properties.set("folder", "No Such Folder");
    properties.set("port", server.port());
    EXPECT_EQ(failure("read_email", properties), "Reading mail failed: curl: (67) Select failed");
}

/// A stand-in for curl, found first on PATH: it keeps its arguments, a copy of the settings file with
/// its mode, and its standard input, then answers as told.
class FakeCurl {
public:
    explicit FakeCurl(std::string_view answer)
        : path("PATH", folder.path() + ":" + getEnvironment("PATH").value_or("/usr/bin")) {
        const std::string script = "#!/bin/sh\n"
                                   "out='" +
                                   folder.path() +
                                   "'\n"
                                   "n=$(ls \"$out\" | grep -c '^args')\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/args$n\"\n"
                                   "conf=$3\n"
                                   "cp \"$conf\" \"$out/conf$n\"; stat -c %a \"$conf\" > \"$out/mode$n\"\n"
                                   "cat > \"$out/stdin$n\"\n" +
                                   std::string(answer) + "\n";
        writeBytes(folder.file("curl"), script);
        ::chmod(folder.file("curl").c_str(), 0755);
    }
    [[nodiscard]] std::string file(std::string_view name, int run = 0) const {
        return readBytes(folder.file(std::string(name) + std::to_string(run)));
    }

    MailFolder folder;
    EnvironmentValue path;
};

TEST_F(MailStepsTest, SettingsFileAndArguments) {
    FakeCurl curl("exit 0");
    h.set("secret", "p\"w\\1\r\n--insecure");
    run("send_email", {{"host", "mail.example.org"},
                       {"timeoutMs", 999},
                       {"username", "me@example.org"},
                       {"passwordVariable", "secret"},
                       {"from", "Me <me@example.org>"},
                       {"to", "Bob <bob@example.org>;c@example.org"}});
    EXPECT_EQ(curl.file("conf"), "silent\nshow-error\nmax-time = 1\nssl-reqd\n"
                                 "user = \"me@example.org:p\\\"w\\\\1\\r\\n--insecure\"\n");
    EXPECT_EQ(curl.file("mode"), "600\n");
    const std::string arguments = curl.file("args");
    EXPECT_TRUE(arguments.starts_with("-q\n-K\n" + temporary.path() + "/orvo-mail-")) << arguments;
    EXPECT_TRUE(
        arguments.ends_with(".conf\n--url\nsmtp://mail.example.org:587\n--mail-from\nme@example.org\n"
                            "--upload-file\n-\n--mail-rcpt\nbob@example.org\n--mail-rcpt\nc@example.org\n"))
        << arguments;
    EXPECT_EQ(arguments.find("p\"w"), std::string::npos);
    EXPECT_TRUE(curl.file("stdin").starts_with(
        "From: Me <me@example.org>\r\nTo: Bob <bob@example.org>, c@example.org\r\n"));

    run("read_email", {{"host", "imap.example.org"},
                       {"timeoutMs", 300000},
                       {"security", "none"},
                       {"username", "me"},
                       {"passwordVariable", "secret"},
                       {"authMode", "oauth2"},
                       {"folder", "Archive/2024 a;UID=1"}});
    EXPECT_EQ(curl.file("conf", 1), "silent\nshow-error\nmax-time = 300\n"
                                    "user = \"me:\"\noauth2-bearer = \"p\\\"w\\\\1\\r\\n--insecure\"\n");
    EXPECT_TRUE(curl.file("args", 1).ends_with(
        ".conf\n--url\nimap://imap.example.org:993/Archive/2024%20a%3BUID=1\n-X\nUID SEARCH ALL\n"));
    EXPECT_EQ(h.value("result"), "[]");

    // Without a user name the sign-in keys are never read, however blank or wrong they are.
    run("read_email", {{"host", "h"},
                       {"timeoutMs", 1500},
                       {"security", "ssl"},
                       {"username", ""},
                       {"passwordVariable", " "},
                       {"authMode", "bogus"}});
    EXPECT_EQ(curl.file("conf", 2), "silent\nshow-error\nmax-time = 1\nssl-reqd\n");
    EXPECT_TRUE(curl.file("args", 2).ends_with(".conf\n--url\nimaps://h:993/INBOX\n-X\nUID SEARCH ALL\n"));

    // A "to" made only of separators gives no recipients: curl decides, and the text names nobody.
    run("send_email", {{"host", "h"}, {"security", "none"}, {"from", "a@example.org"}, {"to", " ;, ;"}});
    EXPECT_EQ(curl.file("conf", 3), "silent\nshow-error\nmax-time = 30\n");
    EXPECT_TRUE(curl.file("args", 3).ends_with(
        ".conf\n--url\nsmtp://h:587\n--mail-from\na@example.org\n--upload-file\n-\n"))
        << curl.file("args", 3);
    EXPECT_EQ(h.value("result"), "Sent to ");
}

TEST_F(MailStepsTest, SettingsFileThatCannotBeWrittenFailsTheStep) {
    // The step looks for curl before it writes the settings file.
    if (const auto missing = missingTool(Tool::curl)) GTEST_SKIP() << *missing;
    const std::string missing = temporary.file("missing");
    EnvironmentValue unwritable("TMPDIR", missing);
    const std::string message = failure("read_email", {{"host", "127.0.0.1"}, {"port", 1}});
    const std::string prefix = "Could not write the mail settings file '" + missing + "/orvo-mail-";
    const std::string suffix = ".conf': No such file or directory.";
    EXPECT_TRUE(message.starts_with(prefix) && message.ends_with(suffix)) << message;
    EXPECT_EQ(message.size(), prefix.size() + 36 + suffix.size()) << message;
}

TEST_F(MailStepsTest, CurlThatStopsReadingDoesNotHarmTheApplication) {
    // The stand-in leaves a large message unread on its input and fails at once.
    FakeCurl curl("exit 0");
    writeBytes(curl.folder.file("curl"), "#!/bin/sh\necho 'curl: (7) refused' >&2\nexit 7\n");
    writeBytes(files.file("big.bin"), std::string(8 << 20, 'z'));
    EXPECT_EQ(failure("send_email", {{"host", "127.0.0.1"},
                                     {"from", "a@example.org"},
                                     {"to", "b@example.org"},
                                     {"body", std::string(1 << 20, 'b')},
                                     {"attachments", files.file("big.bin")}}),
              "Sending failed: curl: (7) refused");
}

TEST_F(MailStepsTest, CurlThatNeitherReadsNorEndsIsStoppedAtTheTimeOut) {
    FakeCurl curl("exit 0");
    writeBytes(curl.folder.file("curl"), "#!/bin/sh\nexec sleep 60\n");
    EXPECT_EQ(failure("send_email", {{"host", "127.0.0.1"},
                                     {"timeoutMs", 100},
                                     {"from", "a@example.org"},
                                     {"to", "b@example.org"},
                                     {"body", std::string(1 << 20, 'b')}}),
              "Process timed out and was stopped.");
}

TEST_F(MailStepsTest, FetchOrderAndUnreadStateThroughCurl) {
    FakeCurl curl("case \"$*\" in\n"
                  "  *'UID SEARCH'*) printf '* SEARCH 3 12 7\\r\\n' ;;\n"
                  "  *'FLAGS'*) printf '* 1 FETCH (UID 12 FLAGS (\\\\Seen $Label))\\r\\n* 2 FETCH (UID 7 "
                  "FLAGS ())\\r\\n' ;;\n"
                  "  *'UID STORE'*) ;;\n"
                  "  *) printf 'Subject: message\\r\\n\\r\\nbody\\r\\n' ;;\n"
                  "esac");
    run("read_email", {{"host", "h"}, {"maxEmails", 2}});
    EXPECT_EQ(h.value("result"),
              R"([{"date":null,"from":"","html":"","subject":"message","text":"body","uid":12},)"
              R"({"date":null,"from":"","html":"","subject":"message","text":"body","uid":7}])");
    auto last = [&](int run) {
        std::string arguments = curl.file("args", run);
        arguments.pop_back();
        return arguments.substr(arguments.rfind('\n') + 1);
    };
    EXPECT_EQ(last(0), "UID SEARCH ALL");
    EXPECT_EQ(last(1), "UID FETCH 12,7 FLAGS");
    EXPECT_EQ(last(2), "imaps://h:993/INBOX;UID=12");
    EXPECT_EQ(last(3), "imaps://h:993/INBOX;UID=7");
    EXPECT_EQ(last(4), "UID STORE 7 -FLAGS.SILENT (\\Seen)");
    EXPECT_FALSE(fs::exists(curl.folder.file("args5")));
}

TEST_F(MailStepsTest, FailedFetchStillLeavesAnUnreadMessageUnread) {
    FakeCurl curl("case \"$*\" in\n"
                  "  *'UID SEARCH'*) printf '* SEARCH 4\\r\\n' ;;\n"
                  "  *'FLAGS'*) printf '* 1 FETCH (UID 4 FLAGS ())\\r\\n' ;;\n"
                  "  *'UID STORE'*) ;;\n"
                  "  *) echo 'curl: (56) Failure when receiving data from the peer' >&2; exit 56 ;;\n"
                  "esac");
    EXPECT_EQ(failure("read_email", {{"host", "h"}}),
              "Reading mail failed: curl: (56) Failure when receiving data from the peer");
    const std::string arguments = curl.file("args", 3);
    EXPECT_TRUE(arguments.ends_with("-X\nUID STORE 4 -FLAGS.SILENT (\\Seen)\n")) << arguments;
    EXPECT_FALSE(fs::exists(curl.folder.file("args4")));
}

TEST_F(MailStepsTest, ResultOverFourMiBStoresNothing) {
    FakeCurl curl("case \"$*\" in\n"
                  "  *'UID SEARCH'*) echo '* SEARCH 1 2 3 4 5' ;;\n"
                  "  *'FLAGS'*) ;;\n"
                  "  *) printf 'Subject: big\\r\\n\\r\\n'; head -c 1000000 /dev/zero | tr '\\0' a ;;\n"
                  "esac");
    EXPECT_EQ(failure("read_email", {{"host", "h"}, {"maxEmails", 5}}),
              "Email result exceeds 4 MiB. Reduce Max Emails.");
    EXPECT_EQ(h.value("result"), std::nullopt);
}

TEST_F(MailStepsTest, StopEndsARunningFetch) {
    const std::string fifo = files.file("started");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FakeCurl curl("case \"$*\" in\n"
                  "  *'UID SEARCH'*) echo '* SEARCH 1 2' ;;\n"
                  "  *'FLAGS'*) ;;\n"
                  "  *) echo started > '" +
                  fifo +
                  "'; exec sleep 60 ;;\n"
                  "esac");
    // Stops the run once the first fetch is under way.
    std::thread stopper([&] {
        std::ifstream started(fifo);
        std::string line;
        if (std::getline(started, line)) h.runner.requestStop();
    });
    bool cancelled = false;
    try {
        run("read_email", {{"host", "h"}});
    } catch (const Cancelled&) {
        cancelled = true;
    }
    // Should the step have ended another way, this lets the stopper's open return.
    const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) ::close(unblock);
    stopper.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(h.value("result"), std::nullopt);
    EXPECT_FALSE(fs::exists(curl.folder.file("args3")));
}

TEST_F(MailStepsTest, ChecksComeFirst) {
    // The step looks for curl before it reads the credential.
    if (const auto missing = missingTool(Tool::curl)) GTEST_SKIP() << *missing;
    writeBytes(files.file("ok.txt"), "fine");
    ASSERT_EQ(::mkfifo(files.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::truncate((writeBytes(files.file("big"), ""), files.file("big")).c_str(), 21 << 20), 0);
    h.set("empty", "");
    h.set("pw", "x");
    struct Case {
        std::string name, type;
        JSONObject properties;
        std::string message;
    };
    const JSONObject send = {
        {"host", "127.0.0.1"}, {"port", 1}, {"from", "a@example.org"}, {"to", "b@example.org"}};
    auto sendWith = [&](JSONObject extra) {
        JSONObject properties = send;
        for (const auto& [key, value] : extra)
            properties.set(key, value);
        return properties;
    };
    const std::vector<Case> cases = {
        {"SecurityIsExact", "send_email", sendWith({{"security", "SSL"}}), "Unknown mail TLS mode."},
        {"SecurityBeforeHost", "read_email", {{"security", "tls"}}, "Unknown mail TLS mode."},
        {"HostBeforePort", "read_email", {{"port", "x"}}, "read_email: host is required."},
        {"TimeoutNotInteger",
         "read_email",
         {{"host", "h"}, {"timeoutMs", "1.5"}},
         "timeoutMs must be an integer."},
        {"CredentialBeforeAuthMode",
         "read_email",
         {{"host", "h"}, {"username", "u"}, {"passwordVariable", "nothing"}, {"authMode", "bogus"}},
         "Credential variable is missing or empty. Enter it for this run or load it with Get Credential."},
        {"BodyBeforeAttachments", "send_email",
         sendWith({{"body", std::string(1'048'577, 'x')}, {"attachments", files.file("no")}}),
         "Email body exceeds one MiB."},
        {"MaxEmailsNotInteger",
         "read_email",
         {{"host", "h"}, {"maxEmails", "ten"}},
         "maxEmails must be an integer."},
        {"MaxEmailsBeforeFilter",
         "read_email",
         {{"host", "h"}, {"maxEmails", 0}, {"filter", "since:2024"}},
         "Max Emails must be between 1 and 1,000."},
        {"HostRequired", "read_email", {{"host", " \n"}}, "read_email: host is required."},
        {"PortNotInteger", "send_email", sendWith({{"port", "abc"}}), "port must be an integer."},
        {"PortRange", "send_email", sendWith({{"port", 65536}}), "Mail port is invalid."},
        {"TimeoutRange",
         "read_email",
         {{"host", "h"}, {"timeoutMs", 99}},
         "Mail timeout must be between 100 and 300,000 ms."},
        {"PasswordVariableRequired", "send_email", sendWith({{"username", "u"}}),
         "send_email: passwordVariable is required."},
        {"CredentialEmpty", "send_email", sendWith({{"username", "u"}, {"passwordVariable", "empty"}}),
         "Credential variable is missing or empty. Enter it for this run or load it with Get Credential."},
        {"CredentialMissing",
         "read_email",
         {{"host", "h"}, {"username", "u"}, {"passwordVariable", "nothing"}},
         "Credential variable is missing or empty. Enter it for this run or load it with Get Credential."},
        {"AuthMode", "send_email",
         sendWith({{"username", "u"}, {"passwordVariable", "pw"}, {"authMode", "OAuth2"}}),
         "Unknown mail authentication mode."},
        {"FromRequired", "send_email", sendWith({{"from", ""}}), "send_email: from is required."},
        {"LineBreakInsideAnAddress", "send_email", sendWith({{"to", "b@example.org\r\nRCPT TO:<x@evil>"}}),
         "Email addresses cannot contain line breaks."},
        {"LineBreakInsideFrom", "send_email", sendWith({{"from", "a@example.org\nBcc: x@evil"}}),
         "Email addresses cannot contain line breaks."},
        {"ToRequiredBeforeLineBreaks", "send_email",
         sendWith({{"from", "a@example.org\nBcc: x@evil"}, {"to", " "}}), "send_email: to is required."},
        {"BodyTooLarge", "send_email", sendWith({{"body", std::string(1'048'577, 'x')}}),
         "Email body exceeds one MiB."},
        {"AttachmentMissing", "send_email",
         sendWith({{"attachments", files.file("ok.txt") + ";" + files.file("no")}}),
         "Email attachment not found."},
        {"AttachmentFolder", "send_email", sendWith({{"attachments", files.path()}}),
         "Email attachment not found."},
        {"AttachmentFIFO", "send_email", sendWith({{"attachments", files.file("fifo")}}),
         "Email attachment not found."},
        {"AttachmentDevice", "send_email", sendWith({{"attachments", "/dev/zero"}}),
         "Email attachment not found."},
        {"AttachmentsTooLarge", "send_email", sendWith({{"attachments", files.file("big")}}),
         "Attachments exceed 20 MiB."},
        {"MaxEmailsLow",
         "read_email",
         {{"host", "h"}, {"maxEmails", 0}},
         "Max Emails must be between 1 and 1,000."},
        {"MaxEmailsHigh",
         "read_email",
         {{"host", "h"}, {"maxEmails", "1001"}},
         "Max Emails must be between 1 and 1,000."},
        {"Filter",
         "read_email",
         {{"host", "h"}, {"filter", "since:2024"}},
         "Email filter supports unread, subject:text or from:address."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.type, c.properties), c.message);
        EXPECT_EQ(h.value("result"), std::nullopt);
        EXPECT_EQ(leftSettingsFiles(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace vantrel
