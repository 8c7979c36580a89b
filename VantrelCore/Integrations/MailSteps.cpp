// Integrations/MailSteps.cpp: send_email and read_email steps, each server exchange one run of curl.
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/Integrations/MailMessage.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/TemporaryFile.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <vector>

namespace vantrel {

namespace {

constexpr std::int64_t kMinimumTimeoutMs = 100;
constexpr std::int64_t kMaximumTimeoutMs = 300'000;
constexpr std::int64_t kDefaultTimeoutMs = 30'000;
constexpr std::size_t kMaxBodyBytes = 1'048'576;
constexpr std::size_t kMaxAttachmentBytes = 20'971'520;
constexpr std::size_t kSendOutputLimit = 67'108'864;
constexpr std::size_t kSearchOutputLimit = 67'108'864;
constexpr std::size_t kFetchOutputLimit = 2'097'152;
constexpr std::size_t kBodyShownLimit = 1'048'576;
constexpr std::size_t kMaxResultBytes = 4'194'304;
constexpr std::int64_t kMaxEmails = 1'000;
constexpr std::string_view kBodyOmitted = "Message exceeds 1 MiB or its size is unknown.";

/// A value in curl's configuration syntax: in double quotes, with backslash, quote, CR and LF escaped,
/// so that no value can end its line early and curl reads it back exactly.
std::string quotedConfigValue(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

/// The private curl configuration of one step run; removed on every way out of the step. Sign-in
/// data goes in here, never on the command line.
class ConfigFile : public TemporaryFile {
public:
    explicit ConfigFile(std::string_view text)
        : TemporaryFile("mail-", ".conf", text, "mail settings file") {}
};

/// What every curl run of one step shares.
struct Connection {
    std::string curl;
    std::string server;
    double timeout = 0;
    const ConfigFile* config = nullptr;
    std::stop_token stop;

    /// Runs curl with the configuration file first; `-q` first of all keeps a user's .curlrc from
    /// adding options (TLS settings among them) that the step did not ask for.
    [[nodiscard]] ProcessTools::Result run(std::vector<std::string> arguments, std::size_t outputLimit,
                                           std::optional<std::string> input = std::nullopt) const {
        std::vector<std::string> all = {"-q", "-K", config->path()};
        all.insert(all.end(), std::make_move_iterator(arguments.begin()),
                   std::make_move_iterator(arguments.end()));
        ProcessTools::Options options;
        options.input = std::move(input);
        options.timeout = timeout;
        options.outputLimit = outputLimit;
        return ProcessTools::run(curl, all, options, stop);
    }
};

[[noreturn]] void failReading(const ProcessTools::Result& result) {
    throw StepFailure("Reading mail failed: " + std::string(trimWhitespace(result.error)));
}

/// Filter keywords are ASCII; comparing only ASCII letters keeps the length of the keyword in the original.
bool startsWithASCIIIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

/// An address text with its line breaks made spaces, so none reaches a header or the SMTP session. A
/// break at either end (a value read from a file often ends in one) is harmless; one inside an address
/// could smuggle in a header or a recipient, and is refused.
std::string cleanedAddressText(std::string_view text) {
    if (hasLineBreak(trimWhitespace(text))) throw StepFailure("Email addresses cannot contain line breaks.");
    std::string cleaned(text);
    std::replace_if(
        cleaned.begin(), cleaned.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return cleaned;
}

std::vector<std::string> recipientsOf(std::string_view to) {
    std::vector<std::string> recipients;
    std::size_t start = 0;
    while (start <= to.size()) {
        const std::size_t end = std::min(to.find_first_of(",;", start), to.size());
        const std::string_view piece = trimSpaces(to.substr(start, end - start));
        if (!piece.empty()) recipients.emplace_back(piece);
        start = end + 1;
    }
    return recipients;
}

std::vector<MailMessage::Attachment> readAttachments(std::string_view list) {
    std::vector<MailMessage::Attachment> attachments;
    std::size_t total = 0;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string_view piece = trimSpaces(list.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        const std::string path = resolvedPath(piece);
        // Regular files only, read no further than the bytes still allowed: a device or a FIFO
        // named here fails at once instead of hanging or filling memory.
        auto content = readRegularFile(path, kMaxAttachmentBytes - total);
        if (!content) throw StepFailure("Email attachment not found.");
        if (content->size() > kMaxAttachmentBytes - total) throw StepFailure("Attachments exceed 20 MiB.");
        total += content->size();
        attachments.push_back({lastPathComponent(path), std::move(*content)});
    }
    return attachments;
}

void sendMail(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
              const Connection& connection) {
    const std::string fromText = runner.required(step, "from", scope);
    const std::string toText = runner.required(step, "to", scope);
    const std::string from = cleanedAddressText(fromText);
    std::vector<std::string> recipients = recipientsOf(toText);
    for (std::string& recipient : recipients)
        recipient = std::string(trimSpaces(cleanedAddressText(recipient)));
    std::erase_if(recipients, [](const std::string& recipient) { return recipient.empty(); });

    const std::string body = runner.text(step, "body", scope);
    if (body.size() > kMaxBodyBytes) throw StepFailure("Email body exceeds one MiB.");
    const std::vector<MailMessage::Attachment> attachments =
        readAttachments(runner.text(step, "attachments", scope));
    const std::string subject = runner.text(step, "subject", scope);
    std::string message = MailMessage::build(from, recipients, subject, body, attachments);

    std::vector<std::string> arguments = {
        "--url", connection.server, "--mail-from", MailMessage::address(from), "--upload-file", "-"};
    for (const std::string& recipient : recipients) {
        arguments.emplace_back("--mail-rcpt");
        arguments.push_back(MailMessage::address(recipient));
    }
    const ProcessTools::Result result =
        connection.run(std::move(arguments), kSendOutputLimit, std::move(message));
    if (result.status != 0) throw StepFailure("Sending failed: " + std::string(trimWhitespace(result.error)));

    std::string confirmation = "Sent to ";
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        if (i > 0) confirmation += ", ";
        confirmation += recipients[i];
    }
    runner.output(step, std::move(confirmation), scope);
}

bool isPathCharacter(unsigned char c) {
    // The characters a URL path keeps as they are; ";" is not among them, so a folder name cannot add
    // parameters such as ";UID=" to the mailbox address.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string mailboxSegment(std::string_view folder) {
    if (lowercased(folder) == "inbox") return "INBOX";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string segment;
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        if (isPathCharacter(byte)) {
            segment += c;
        } else {
            segment += '%';
            segment += kHex[byte >> 4];
            segment += kHex[byte & 15];
        }
    }
    return segment;
}

std::string searchCriterion(std::string_view filter) {
    if (filter.empty()) return "ALL";
    if (filter.size() == 6 && startsWithASCIIIgnoringCase(filter, "unread")) return "UNSEEN";
    auto quotedRest = [&](std::size_t keywordLength) {
        std::string rest;
        for (const char c : filter.substr(keywordLength)) {
            if (c == '"' || c == '\r' || c == '\n') continue;
            if (c == '\\') rest += '\\'; // a quoted IMAP string escapes its backslashes
            rest += c;
        }
        return "\"" + rest + "\"";
    };
    if (startsWithASCIIIgnoringCase(filter, "subject:")) return "SUBJECT " + quotedRest(8);
    if (startsWithASCIIIgnoringCase(filter, "from:")) return "FROM " + quotedRest(5);
    throw StepFailure("Email filter supports unread, subject:text or from:address.");
}

/// The UIDs in a SEARCH response: every piece between white space that is a decimal number.
std::vector<std::uint64_t> uidsOf(std::string_view response) {
    std::vector<std::uint64_t> uids;
    std::size_t start = 0;
    while (start < response.size()) {
        const std::size_t end = std::min(response.find_first_of(" \t\r\n\v\f", start), response.size());
        const std::string_view piece = response.substr(start, end - start);
        start = end + 1;
        std::uint64_t uid = 0;
        const auto [stop, error] = std::from_chars(piece.data(), piece.data() + piece.size(), uid);
        if (!piece.empty() && error == std::errc() && stop == piece.data() + piece.size())
            uids.push_back(uid);
    }
    return uids;
}

/// UID → whether the message carries \Seen, from the untagged FETCH responses of a FLAGS fetch. A UID
/// the response does not mention is left out, and its seen state is then left alone.
std::vector<std::pair<std::uint64_t, bool>> seenStates(std::string_view response) {
    std::vector<std::pair<std::uint64_t, bool>> states;
    std::size_t start = 0;
    while (start < response.size()) {
        const std::size_t end = std::min(response.find('\n', start), response.size());
        const std::string line = lowercased(response.substr(start, end - start));
        start = end + 1;
        const std::size_t uidAt = line.find("uid ");
        const std::size_t flagsAt = line.find("flags (");
        if (uidAt == std::string::npos || flagsAt == std::string::npos) continue;
        std::uint64_t uid = 0;
        const char* digits = line.data() + uidAt + 4;
        if (std::from_chars(digits, line.data() + line.size(), uid).ec != std::errc()) continue;
        const std::size_t flagsEnd = line.find(')', flagsAt);
        const std::string_view flags = std::string_view(line).substr(
            flagsAt + 7, flagsEnd == std::string::npos ? std::string::npos : flagsEnd - flagsAt - 7);
        bool seen = false;
        std::size_t at = 0;
        while (at < flags.size()) {
            const std::size_t next = std::min(flags.find(' ', at), flags.size());
            if (flags.substr(at, next - at) == "\\seen") seen = true;
            at = next + 1;
        }
        states.emplace_back(uid, seen);
    }
    return states;
}

std::string joinedUIDs(const std::vector<std::uint64_t>& uids) {
    std::string text;
    for (const std::uint64_t uid : uids) {
        if (!text.empty()) text += ',';
        text += std::to_string(uid);
    }
    return text;
}

std::string messageJSON(std::uint64_t uid, const std::string& bytes) {
    const MailMessage::Parsed parsed = MailMessage::parse(bytes);
    JSONObject object;
    object.set("uid", JSONValue(static_cast<double>(uid)));
    object.set("subject", parsed.subject);
    object.set("from", parsed.from);
    object.set("date", parsed.date ? JSONValue(*parsed.date) : JSONValue());
    if (bytes.size() <= kBodyShownLimit) {
        object.set("text", parsed.text);
        object.set("html", parsed.html);
    } else {
        object.set("bodyOmitted", kBodyOmitted);
    }
    return JSONValue(std::move(object)).jsonText();
}

void readMail(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
              const Connection& connection) {
    const std::int64_t maxEmails = runner.integer(step, "maxEmails", 10, scope);
    if (maxEmails < 1 || maxEmails > kMaxEmails) throw StepFailure("Max Emails must be between 1 and 1,000.");
    const std::string mailbox =
        connection.server + "/" + mailboxSegment(runner.text(step, "folder", scope, "INBOX"));
    const std::string criterion = searchCriterion(runner.text(step, "filter", scope));

    const ProcessTools::Result search =
        connection.run({"--url", mailbox, "-X", "UID SEARCH " + criterion}, kSearchOutputLimit);
    if (search.status != 0) failReading(search);
    std::vector<std::uint64_t> uids = uidsOf(search.output);
    std::sort(uids.begin(), uids.end(), std::greater<>());
    if (uids.size() > static_cast<std::size_t>(maxEmails)) uids.resize(static_cast<std::size_t>(maxEmails));
    if (uids.empty()) {
        runner.output(step, "[]", scope);
        return;
    }

    // Fetching a whole message through its URL marks it read on the server. The flags are read first so
    // that a message that was unread is made unread again right after its fetch.
    const ProcessTools::Result flags = connection.run(
        {"--url", mailbox, "-X", "UID FETCH " + joinedUIDs(uids) + " FLAGS"}, kSearchOutputLimit);
    if (flags.status != 0) failReading(flags);
    const auto states = seenStates(flags.output);

    std::string result = "[";
    std::size_t total = 0;
    bool first = true;
    for (const std::uint64_t uid : uids) {
        throwIfStopped(connection.stop);
        const std::string uidText = std::to_string(uid);
        const bool wasUnread = std::any_of(states.begin(), states.end(), [uid](const auto& state) {
            return state.first == uid && !state.second;
        });
        auto markUnread = [&] {
            return connection.run(
                {"--url", mailbox, "-X", "UID STORE " + uidText + " -FLAGS.SILENT (\\Seen)"},
                kSearchOutputLimit);
        };
        // The server marks the message read as soon as it starts sending it, so a fetch that fails
        // part-way (an error, the time-out, the output cap) would otherwise leave an unread message
        // read. The fetch's own failure is the one to report.
        auto markUnreadAfterFailure = [&] {
            if (!wasUnread) return;
            try {
                static_cast<void>(markUnread());
            } catch (const StepFailure&) {
            }
        };
        ProcessTools::Result fetch;
        try {
            fetch = connection.run({"--url", mailbox + ";UID=" + uidText}, kFetchOutputLimit);
        } catch (const StepFailure&) {
            markUnreadAfterFailure();
            throw;
        }
        if (fetch.status != 0) {
            markUnreadAfterFailure();
            failReading(fetch);
        }
        if (wasUnread) {
            const ProcessTools::Result restore = markUnread();
            if (restore.status != 0) failReading(restore);
        }
        const std::string object = messageJSON(uid, fetch.outputData);
        total += object.size();
        if (total > kMaxResultBytes) throw StepFailure("Email result exceeds 4 MiB. Reduce Max Emails.");
        if (!first) result += ',';
        first = false;
        result += object;
    }
    result += ']';
    runner.output(step, std::move(result), scope);
}

// What sets sending and reading apart before the transfer: their defaults and their URL schemes.
struct MailProtocol {
    std::string_view defaultSecurity;
    std::int64_t defaultPort = 0;
    std::string_view plainScheme;
    std::string_view implicitTLSScheme;
    void (*transfer)(WorkflowRunner&, const Activity&, const RunScope&, const Connection&) = nullptr;
};

constexpr MailProtocol kSMTP{"starttls", 587, "smtp", "smtps", sendMail};
constexpr MailProtocol kIMAP{"ssl", 993, "imap", "imaps", readMail};

template <const MailProtocol& protocol>
void mailStep(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string security = runner.text(step, "security", scope, protocol.defaultSecurity);
    if (security != "starttls" && security != "ssl" && security != "none")
        throw StepFailure("Unknown mail TLS mode.");
    const std::string host = runner.required(step, "host", scope);
    const std::int64_t port = runner.integer(step, "port", protocol.defaultPort, scope);
    if (port < 1 || port > 65'535) throw StepFailure("Mail port is invalid.");
    const std::int64_t timeoutMs = runner.integer(step, "timeoutMs", kDefaultTimeoutMs, scope);
    if (timeoutMs < kMinimumTimeoutMs || timeoutMs > kMaximumTimeoutMs)
        throw StepFailure("Mail timeout must be between 100 and 300,000 ms.");
    const std::optional<std::string> curl = ProcessTools::find("curl");
    if (!curl) throw StepFailure("curl is missing from this computer.");

    std::string directives =
        "silent\nshow-error\nmax-time = " + std::to_string(std::max<std::int64_t>(1, timeoutMs / 1000)) +
        "\n";
    if (security != "none") directives += "ssl-reqd\n";
    const std::string username = runner.text(step, "username", scope);
    if (!username.empty()) {
        const std::string variable = runner.required(step, "passwordVariable", scope);
        const std::optional<std::string> secret = scope.variables->get(variable);
        if (!secret || secret->empty()) {
            throw StepFailure("Credential variable is missing or empty. Enter it for this run or load it "
                              "with Get Credential.");
        }
        const std::string authMode = runner.text(step, "authMode", scope, "password");
        if (authMode == "password") {
            directives += "user = " + quotedConfigValue(username + ":" + *secret) + "\n";
        } else if (authMode == "oauth2") {
            directives += "user = " + quotedConfigValue(username + ":") + "\n";
            directives += "oauth2-bearer = " + quotedConfigValue(*secret) + "\n";
        } else {
            throw StepFailure("Unknown mail authentication mode.");
        }
    }
    const ConfigFile config(directives);

    Connection connection;
    connection.curl = *curl;
    const std::string_view scheme = security == "ssl" ? protocol.implicitTLSScheme : protocol.plainScheme;
    connection.server = std::string(scheme) + "://" + host + ":" + std::to_string(port);
    connection.timeout = static_cast<double>(timeoutMs) / 1000.0 + 5.0;
    connection.config = &config;
    connection.stop = runner.stopToken();
    protocol.transfer(runner, step, scope, connection);
}

constexpr TypeHandler kMailTypes[] = {
    {"send_email", mailStep<kSMTP>},
    {"read_email", mailStep<kIMAP>},
};

} // namespace

void executeMail(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    // A type handed here directly that is not send_email reads.
    handlerOf(kMailTypes, step.type(), mailStep<kIMAP>)(runner, step, scope);
}

void registerMailSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::mail, executeMail);
    handlers.set(kMailTypes);
}

} // namespace vantrel
