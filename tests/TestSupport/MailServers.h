// tests/TestSupport/MailServers.h: a Dovecot IMAP server and a Python SMTP sink, started on 127.0.0.1 by the
// mail tests themselves, each with a self-signed certificate in a temporary folder of its own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// A folder under /tmp (mode 0755, so Dovecot's unprivileged processes can reach what lies inside),
/// removed with everything in it, also by a small guard process should the test process die first.
/// Its name carries the test process's id; making one first removes the folders of test processes
/// that no longer exist (those whose guard was killed with them).
class MailFolder {
public:
    MailFolder();
    ~MailFolder();
    MailFolder(const MailFolder&) = delete;
    MailFolder& operator=(const MailFolder&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] std::string file(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
    pid_t m_guard = -1;
    int m_guardInput = -1;
};

/// A server program under a small guard that leads a process group of its own; destruction kills the
/// whole group and reaps the guard. Should the test process die without destroying it, the guard
/// kills the group and removes the server's folder. The guard watches the thread that made it, so
/// make servers on the test's own thread.
class ServerProcess {
public:
    /// Starts the program with the arguments; standard output goes to `outputFile`, or to a pipe
    /// read by `readLine` when it is empty, and standard error to `errorFile`. `folder` is what the
    /// guard removes. Throws std::runtime_error when it cannot be started.
    ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& outputFile, const std::string& errorFile, const std::string& folder);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Waits up to `milliseconds` (-1: without a bound) for the program to end; true when it has
    /// ended, and then whatever it left running in its group has been killed.
    bool waitForExit(int milliseconds);
    /// The next line of the program's standard output (without its line feed); nothing when the
    /// output ends or no line comes within `milliseconds`.
    std::optional<std::string> readLine(int milliseconds);
    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_processFd = -1;
    int m_outputFd = -1;
    std::string m_pending;
    bool m_reaped = false;
};

/// How a test server speaks TLS.
enum class MailSecurity { none, starttls, ssl };

/// One message the SMTP sink accepted.
struct ReceivedMail {
    std::string mailFrom;
    std::vector<std::string> recipients;
    bool tls = false;
    /// The name the client signed in with ("oauth2:" + name for a bearer token); nothing without sign-in.
    std::optional<std::string> login;
    /// The message bytes exactly as received.
    std::string content;
};

/// The SMTP sink (aiosmtpd run by /usr/bin/python3). With a user it requires sign-in, by password
/// or, when `oauthToken` is set, by XOAUTH2 with that token. Throws std::runtime_error with the
/// sink's own error output when it cannot start.
class SMTPSink {
public:
    struct Options {
        MailSecurity security = MailSecurity::none;
        std::string user{};
        std::string password{};
        std::string oauthToken{};
    };
    explicit SMTPSink(const Options& options);

    [[nodiscard]] int port() const { return m_port; }
    /// The certificate the sink presents (also made for MailSecurity::none, for mismatched tests).
    [[nodiscard]] std::string certificate() const { return m_folder.file("cert.pem"); }
    /// The accepted messages in arrival order.
    [[nodiscard]] std::vector<ReceivedMail> received() const;

private:
    MailFolder m_folder;
    int m_port = 0;
    std::optional<ServerProcess> m_process;
};

/// Dovecot's IMAP server with one passwd-file user and Maildir mailboxes in its temporary folder.
/// `port` takes plain connections (with STARTTLS when TLS is offered), `tlsPort` implicit TLS.
/// Throws std::runtime_error with Dovecot's log when it cannot start.
class IMAPServer {
public:
    IMAPServer(std::string user, std::string password, bool offerTLS = true);

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] int tlsPort() const { return m_tlsPort; }
    [[nodiscard]] std::string certificate() const { return m_folder.file("cert.pem"); }

    /// These talk plain IMAP through Python's imaplib, independently of the code under test.
    /// Each throws std::runtime_error when the server refuses.
    void createFolder(std::string_view name) const;
    /// Stores the message in the folder, read or unread; gives its UID.
    std::uint32_t append(std::string_view folder, std::string_view message, bool seen) const;
    /// The message's flags as the server lists them ("\\Seen", or "" for an unread message).
    [[nodiscard]] std::string flags(std::string_view folder, std::uint32_t uid) const;

private:
    /// Writes the configuration with fresh ports and starts Dovecot; false when it did not come up.
    bool start(bool offerTLS);
    [[nodiscard]] std::string tool(const std::vector<std::string>& arguments) const;
    /// The greeting of this server alone, told apart from other tests' servers by its folder's name.
    [[nodiscard]] std::string greetingToken() const;

    MailFolder m_folder;
    std::string m_user;
    int m_port = 0;
    int m_tlsPort = 0;
    std::optional<ServerProcess> m_process;
};

/// Writes a self-signed certificate for 127.0.0.1 and localhost (cert.pem, key.pem) into the folder.
void makeCertificate(const MailFolder& folder);

} // namespace vantrel::testsupport
