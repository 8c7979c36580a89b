// tests/TestSupport/MailServers.cpp: starting and stopping the test mail servers, and reading what they hold.
#include "TestSupport/MailServers.h"

#include "TestSupport/Loopback.h"
#include "TestSupport/ToolCheck.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Environment.h"

#include "TestSupport/TestPaths.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vantrel::testsupport {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStartMilliseconds = 30'000;
constexpr std::string_view kDovecot = "/usr/sbin/dovecot";
constexpr std::string_view kFolderPrefix = "vantrel-mail-";
constexpr std::string_view kSetpriv = "/usr/bin/setpriv";

// Every server runs under this guard, started through setpriv so that the kernel sends it SIGTERM
// when the test process dies without running its destructors (a crash, or a kill at ctest's
// time-out). It then kills its whole process group (Dovecot's children outlive their master) from a
// new session of its own, so the kill cannot cut the cleanup short, and removes the server's folder.
// Arguments: the test process's id, the folder, then the server program and its arguments.
constexpr std::string_view kGuardScript =
    "owner=$1 folder=$2\n"
    "shift 2\n"
    "cleanup() {\n"
    "  exec /usr/bin/setsid /bin/sh -c 'kill -KILL \"-$1\"; rm -rf -- \"$2\" || rm -rf -- \"$2\"' "
    "cleanup \"$$\" \"$folder\"\n"
    "}\n"
    "trap cleanup TERM\n"
    "[ \"$PPID\" = \"$owner\" ] || cleanup\n"
    "\"$@\" &\n"
    "wait $!\n";

std::string scriptPath(std::string_view name) {
    return std::string(testsupport::kSourceDir) + "/tests/Integrations/mail/" + std::string(name);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool accepts(int port) {
    const int fd = connectToLoopback(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

/// True when the server on the port greets with a line that holds `token` within `milliseconds`.
bool greets(int port, std::string_view token, int milliseconds) {
    const int fd = connectToLoopback(port);
    if (fd < 0) return false;
    std::string greeting;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (greeting.find('\n') == std::string::npos && greeting.size() < 4096) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) break;
        char buffer[512];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) break;
        greeting.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return greeting.find(token) != std::string::npos;
}

ProcessTools::Result runTool(const std::string& program, const std::vector<std::string>& arguments) {
    return ProcessTools::run(program, arguments, {.timeout = 60, .outputLimit = 16 << 20}, {});
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

/// Starts a program in a process group of its own (so a Ctrl-C at the test reaches neither it nor what
/// it starts), with default signal handling and the current environment. Standard input is `inputFd`
/// or the null device; standard output `outputFd`, else `outputFile`, else the null device; standard
/// error `errorFile`, else the null device. Gives the process id; throws std::runtime_error.
pid_t spawnInGroup(const std::vector<std::string>& command, int inputFd, int outputFd,
                   const std::string& outputFile, const std::string& errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                         outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> arguments = command;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = environmentSnapshot();
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) throw std::runtime_error("cannot start " + command[0] + ": " + std::strerror(error));
    return pid;
}

/// Removes the folders of test processes that ended without cleaning up (killed at a time-out, or
/// crashed): each name carries its owner's process id, and a folder whose owner no longer exists is
/// abandoned. Folders of live test processes, this one's among them, are left alone.
void removeAbandonedFolders() {
    std::error_code error;
    for (fs::directory_iterator entry("/tmp", fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(kFolderPrefix)) continue;
        const std::string_view rest = std::string_view(name).substr(kFolderPrefix.size());
        pid_t owner = 0;
        const auto [stop, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), owner);
        if (failure != std::errc() || owner <= 0 || stop == rest.data() + rest.size() || *stop != '-')
            continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove_all(entry->path(), ignored);
    }
}

} // namespace

MailFolder::MailFolder() {
    removeAbandonedFolders();
    // Always under /tmp: Dovecot's unprivileged processes must pass through every folder above it, and a
    // test's own TMPDIR may be private. The process id in the name tells a later test whose it is.
    std::string pattern = "/tmp/" + std::string(kFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    ::chmod(pattern.c_str(), 0755);
    m_path = pattern;
    // The guard waits for the end of a pipe that only this process holds open, so however the test
    // process ends (a crash, a kill at ctest's time-out), the guard sees it and removes the folder.
    int pipe[2] = {-1, -1};
    if (::pipe2(pipe, O_CLOEXEC) == 0) {
        try {
            m_guard = spawnInGroup(
                {"/bin/sh", "-c", "read -r _; rm -rf -- \"$1\" || rm -rf -- \"$1\"", "folder-guard", m_path},
                pipe[0], -1, "", "");
            m_guardInput = pipe[1];
        } catch (const std::runtime_error&) {
            ::close(pipe[1]);
        }
        ::close(pipe[0]);
    }
}

MailFolder::~MailFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
    if (m_guardInput >= 0) ::close(m_guardInput);
    if (m_guard > 0) {
        int status = 0;
        while (::waitpid(m_guard, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& outputFile, const std::string& errorFile,
                             const std::string& folder) {
    int outputPipe[2] = {-1, -1};
    if (outputFile.empty() && ::pipe2(outputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> guarded = {std::string(kSetpriv),
                                        "--pdeathsig",
                                        "TERM",
                                        "/bin/sh",
                                        "-c",
                                        std::string(kGuardScript),
                                        "guard",
                                        std::to_string(::getpid()),
                                        folder,
                                        program};
    guarded.insert(guarded.end(), arguments.begin(), arguments.end());
    try {
        m_pid = spawnInGroup(guarded, -1, outputPipe[1], outputFile, errorFile);
    } catch (...) {
        if (outputPipe[0] >= 0) ::close(outputPipe[0]);
        if (outputPipe[1] >= 0) ::close(outputPipe[1]);
        throw;
    }
    if (outputPipe[1] >= 0) ::close(outputPipe[1]);
    m_outputFd = outputPipe[0];
    m_processFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

ServerProcess::~ServerProcess() {
    if (!m_reaped) {
        // A test server keeps nothing worth a clean shutdown, and Dovecot's takes seconds. The unreaped
        // leader keeps the group id reserved, so this reaches only the server and its children.
        ::killpg(m_pid, SIGKILL);
        waitForExit(-1);
    }
    if (m_processFd >= 0) ::close(m_processFd);
    if (m_outputFd >= 0) ::close(m_outputFd);
}

bool ServerProcess::waitForExit(int milliseconds) {
    if (m_reaped) return true;
    if (milliseconds != 0 && m_processFd >= 0) {
        pollfd entry{m_processFd, POLLIN, 0};
        ::poll(&entry, 1, milliseconds);
    }
    // Looks without reaping first: while the ended leader is not reaped its group id stays reserved,
    // so whatever the server left running in the group can still be killed, and nothing else.
    siginfo_t info{};
    const int options = WEXITED | WNOWAIT | (milliseconds < 0 && m_processFd < 0 ? 0 : WNOHANG);
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, options) != 0 || info.si_pid != m_pid) return false;
    ::killpg(m_pid, SIGKILL);
    int status = 0;
    if (::waitpid(m_pid, &status, 0) == m_pid) m_reaped = true;
    return m_reaped;
}

std::optional<std::string> ServerProcess::readLine(int milliseconds) {
    if (m_outputFd < 0) return std::nullopt;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (const std::size_t end = m_pending.find('\n'); end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd entry{m_outputFd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t count = ::read(m_outputFd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return std::nullopt;
        m_pending.append(buffer, static_cast<std::size_t>(count));
    }
}

void makeCertificate(const MailFolder& folder) {
    const auto result =
        runTool("/usr/bin/openssl",
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", folder.file("key.pem"), "-out", folder.file("cert.pem"), "-days", "2", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    if (result.status != 0) throw std::runtime_error("openssl could not make a certificate: " + result.error);
    ::chmod(folder.file("key.pem").c_str(), 0600);
}

SMTPSink::SMTPSink(const Options& options) {
    makeCertificate(m_folder);
    const std::string box = m_folder.file("box");
    fs::create_directory(box);
    std::vector<std::string> arguments = {
        scriptPath("smtp_sink.py"), "--folder",  box, "--cert", m_folder.file("cert.pem"), "--key",
        m_folder.file("key.pem"),   "--security"};
    arguments.emplace_back(options.security == MailSecurity::none       ? "none"
                           : options.security == MailSecurity::starttls ? "starttls"
                                                                        : "ssl");
    if (!options.user.empty()) {
        arguments.insert(arguments.end(), {"--user", options.user});
        writeAll(m_folder.file("password"), options.password);
        arguments.insert(arguments.end(), {"--password-file", m_folder.file("password")});
        if (!options.oauthToken.empty()) {
            writeAll(m_folder.file("token"), options.oauthToken);
            arguments.insert(arguments.end(), {"--oauth-token-file", m_folder.file("token")});
        }
    }
    const std::string errors = m_folder.file("sink.err");
    m_process.emplace(kPython, arguments, "", errors, m_folder.path());
    const auto line = m_process->readLine(kStartMilliseconds);
    if (!line || !line->starts_with("port ")) {
        throw std::runtime_error("The SMTP sink (python3-aiosmtpd) did not start: " + readAll(errors));
    }
    m_port = std::atoi(line->c_str() + 5);
}

std::vector<ReceivedMail> SMTPSink::received() const {
    std::vector<ReceivedMail> mails;
    for (int number = 1;; ++number) {
        const std::string base = m_folder.file("box/" + std::to_string(number));
        if (!fs::exists(base + ".json")) break;
        const JSONValue meta = JSONValue::parse(readAll(base + ".json"));
        ReceivedMail mail;
        mail.mailFrom = meta["mailFrom"]->stringValue().value_or("");
        if (const auto* list = meta["recipients"]->asArray()) {
            for (const JSONValue& recipient : *list)
                mail.recipients.push_back(recipient.stringValue().value_or(""));
        }
        mail.tls = meta["tls"]->asBool().value_or(false);
        if (const JSONValue* login = meta["login"]; login && login->isString())
            mail.login = *login->asString();
        mail.content = readAll(base + ".eml");
        mails.push_back(std::move(mail));
    }
    return mails;
}

IMAPServer::IMAPServer(std::string user, std::string password, bool offerTLS)
    : m_user(std::move(user)) {
    makeCertificate(m_folder);
    const passwd* dovecotUser = ::getpwnam("dovecot");
    if (dovecotUser == nullptr)
        throw std::runtime_error("The dovecot user is missing: install dovecot-imapd.");
    const std::string mail = m_folder.file("mail");
    fs::create_directory(mail);
    if (::chown(mail.c_str(), dovecotUser->pw_uid, dovecotUser->pw_gid) != 0)
        throw std::runtime_error("cannot hand the mail folder to the dovecot user");
    writeAll(m_folder.file("users"), m_user + ":{PLAIN}" + password + "::::::\n");
    writeAll(m_folder.file("password"), password);

    // A port found free can be taken by a parallel test before Dovecot binds it; then Dovecot ends at
    // once, and a second pair of ports is tried.
    for (int attempt = 1;; ++attempt) {
        if (start(offerTLS)) return;
        const std::string log = readAll(m_folder.file("dovecot.err")) + readAll(m_folder.file("dovecot.log"));
        if (attempt == 3 || log.find("Address already in use") == std::string::npos)
            throw std::runtime_error("Dovecot (dovecot-imapd) did not start: " + log);
        m_process.reset();
    }
}

bool IMAPServer::start(bool offerTLS) {
    const std::string mail = m_folder.file("mail");
    m_port = freeLoopbackPort();
    m_tlsPort = offerTLS ? freeLoopbackPort() : 0;
    const std::string& root = m_folder.path();
    std::string config = "base_dir = " + root + "/run\n" + "state_dir = " + root + "/state\n" +
                         "log_path = " + root + "/dovecot.log\n" +
                         "protocols = imap\n"
                         "listen = 127.0.0.1\n"
                         "default_internal_user = dovecot\n"
                         "default_internal_group = dovecot\n"
                         "default_login_user = dovenull\n"
                         "first_valid_uid = 1\n"
                         "disable_plaintext_auth = no\n"
                         "auth_mechanisms = plain login\n"
                         "auth_failure_delay = 0\n"
                         "login_greeting = " +
                         greetingToken() + "\n" + "mail_location = maildir:" + mail + "/%u\n" +
                         "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + root + "/users\n}\n" +
                         "userdb {\n  driver = static\n  args = uid=dovecot gid=dovecot home=" + mail +
                         "/%u\n}\n";
    if (offerTLS) {
        config +=
            "ssl = yes\nssl_cert = <" + certificate() + "\nssl_key = <" + m_folder.file("key.pem") + "\n";
    } else {
        config += "ssl = no\n";
    }
    config += "service imap-login {\n  inet_listener imap {\n    address = 127.0.0.1\n    port = " +
              std::to_string(m_port) + "\n  }\n";
    config += "  inet_listener imaps {\n    address = 127.0.0.1\n    port = " + std::to_string(m_tlsPort) +
              "\n" + (offerTLS ? "    ssl = yes\n" : "") + "  }\n}\n";
    writeAll(m_folder.file("dovecot.conf"), config);

    m_process.emplace(std::string(kDovecot),
                      std::vector<std::string>{"-F", "-c", m_folder.file("dovecot.conf")},
                      m_folder.file("dovecot.out"), m_folder.file("dovecot.err"), m_folder.path());
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStartMilliseconds);
    for (;;) {
        // Waits on the process itself: a Dovecot that gave up (a port taken meanwhile) ends the wait
        // at once. Only our own greeting counts: a parallel test's server may hold the port. Dovecot
        // binds all its listeners before it serves any, so the greeting vouches for both ports.
        if (m_process->waitForExit(20)) return false;
        if (greets(m_port, greetingToken(), 2000) && (!offerTLS || accepts(m_tlsPort))) return true;
        if (Clock::now() > deadline) return false;
    }
}

std::string IMAPServer::greetingToken() const {
    return "Test server " + fs::path(m_folder.path()).filename().string() + " ready.";
}

std::string IMAPServer::tool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {scriptPath("imap_tool.py"), std::to_string(m_port), m_user,
                                    m_folder.file("password")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto result = runTool(kPython, all);
    if (result.status != 0) {
        throw std::runtime_error("imap_tool failed: " + result.error + "\nDovecot's log:\n" +
                                 readAll(m_folder.file("dovecot.log")));
    }
    return trimmed(result.output);
}

void IMAPServer::createFolder(std::string_view name) const {
    static_cast<void>(tool({"create", std::string(name)}));
}

std::uint32_t IMAPServer::append(std::string_view folder, std::string_view message, bool seen) const {
    const std::string file = m_folder.file("append-" + std::to_string(::getpid()) + ".eml");
    writeAll(file, message);
    const std::string uid = tool({"append", std::string(folder), file, seen ? "seen" : "unseen"});
    ::unlink(file.c_str());
    return static_cast<std::uint32_t>(std::stoul(uid));
}

std::string IMAPServer::flags(std::string_view folder, std::uint32_t uid) const {
    return tool({"flags", std::string(folder), std::to_string(uid)});
}

} // namespace vantrel::testsupport
