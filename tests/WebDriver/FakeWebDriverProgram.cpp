// tests/WebDriver/FakeWebDriverProgram.cpp: a stand-in browser driver that the session tests launch. It takes
// the port as a driver does ("--port=N" or "--port N") and behaves as its options say:
//   --mode=serve        the fake WebDriver server on the port (default)
//   --mode=never-ready  answers /status, but never with a "value"
//   --mode=exit         ends at once with status 3
//   --mode=refuse       answers /status, refuses every new session with a two-line message
//   --mode=stranger     leaves a process of its group that serves another session on the port once the
//                       driver has ended, then ends
//   --mode=squatter     has a server of another session (another program in all but name) take the port,
//                       and runs on (with --end-after-requests=N, until that server has had N requests)
//   --mode=unrelated    that server (with --ready-fd=N, the pipe to tell once it listens, closed again
//                       after N requests with --end-after-requests=N)
//   --record=FILE       appends every request to FILE (see FakeWebDriverServer::recordTo)
//   --pid-file=FILE     appends its process id, and those of the processes it starts, to FILE
//   --with-child        starts a process of its group that ignores SIGTERM, as a browser's might
//   --ignore-term       ignores SIGTERM itself
//   --session-reply=J   answers a new session with the JSON text J instead
//   --status-reply=S,J  answers /status with the status S and the text J instead
//   --fail-timeouts     refuses the session's time-outs
//   --hang-delete       never answers the DELETE of the session
//   --end-after-requests=N  ends once it has had N requests (serve, never-ready): a driver that gave its
//                       answer and then went away, so that a test waits for events instead of a deadline
// The session id is "session-" and the process id.
#include "WebDriver/FakeWebDriverServer.h"
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vantrel::webdrivertest::FakeWebDriverServer;
using vantrel::webdrivertest::Reply;

struct Settings {
    std::string mode = "serve";
    int port = 0;
    std::string record;
    std::string pidFile;
    bool withChild = false;
    bool ignoreTerm = false;
    std::string sessionReply;
    int statusCode = 0;
    std::string statusReply;
    bool failTimeouts = false;
    bool hangDelete = false;
    int readyFd = -1;
    int endAfterRequests = 0;
};

void notePid(const Settings& settings, pid_t pid) {
    if (!settings.pidFile.empty()) std::ofstream(settings.pidFile, std::ios::app) << pid << '\n';
}

// A member of the driver's group that outlives a SIGTERM, as a browser's helper processes can.
void startChild(const Settings& settings) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGTERM, SIG_IGN);
        for (;;)
            ::pause();
    }
    if (child > 0) notePid(settings, child);
}

// Serves until ended; with --end-after-requests, `afterRequests` runs once the server has had that many.
[[noreturn]] void serve(FakeWebDriverServer& server, const Settings& settings,
                        const std::function<void()>& afterRequests) {
    if (settings.endAfterRequests > 0) {
        while (!server.waitForRequests(static_cast<std::size_t>(settings.endAfterRequests))) {
        }
        afterRequests();
    }
    server.serveUntilStopped();
    std::_Exit(0);
}

// A server of another session on the port that tells `readyFd` once it listens (the squatter's), then
// serves until ended.
[[noreturn]] void serveAsUnrelated(const Settings& settings) {
    FakeWebDriverServer server(settings.port, "stranger-session", [&](FakeWebDriverServer& prepared) {
        if (!settings.record.empty()) prepared.recordTo(settings.record);
    });
    notePid(settings, ::getpid());
    [[maybe_unused]] const ssize_t written = ::write(settings.readyFd, "1", 1);
    // The driver waits for the pipe's end: it goes away once this server has had its requests.
    serve(server, settings, [&] { ::close(settings.readyFd); });
}

// A process of the driver's group that takes the port once the driver has ended (its pipe `gone` reads
// its end then), so that whatever answers there while the driver runs is the driver itself.
[[noreturn]] void serveAsStranger(const Settings& settings, int readyFd, int gone) {
    notePid(settings, ::getpid());
    [[maybe_unused]] const ssize_t written = ::write(readyFd, "1", 1);
    ::close(readyFd);
    char byte = 0;
    while (::read(gone, &byte, 1) > 0) {
    }
    FakeWebDriverServer server(settings.port, "stranger-session", [&](FakeWebDriverServer& prepared) {
        if (!settings.record.empty()) prepared.recordTo(settings.record);
    });
    server.serveUntilStopped();
    std::_Exit(0);
}

// A server of another session on the port: a different program answering where the driver should. Either
// the driver ends and the server stays in its group, or (`stay`) the driver runs on without the port and
// the server is another program in every way the application could look: out of the driver's session
// and group, not its descendant (a double fork), and started afresh with an empty environment.
int leaveStranger(const Settings& settings, bool stay) {
    int ready[2];
    int gone[2];
    if (::pipe(ready) != 0 || ::pipe(gone) != 0) return 2;
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        ::close(ready[0]);
        ::close(gone[1]);
        if (!stay) serveAsStranger(settings, ready[1], gone[0]);
        ::close(gone[0]);
        ::setsid();
        if (::fork() != 0) std::_Exit(0);
        const std::string port = "--port=" + std::to_string(settings.port);
        const std::string record = "--record=" + settings.record;
        const std::string pidFile = "--pid-file=" + settings.pidFile;
        const std::string readyFd = "--ready-fd=" + std::to_string(ready[1]);
        const std::string endAfter = "--end-after-requests=" + std::to_string(settings.endAfterRequests);
        std::vector<char*> arguments{const_cast<char*>("fake-stranger"),
                                     const_cast<char*>("--mode=unrelated"), const_cast<char*>(port.c_str()),
                                     const_cast<char*>(readyFd.c_str()), const_cast<char*>(endAfter.c_str())};
        if (!settings.record.empty()) arguments.push_back(const_cast<char*>(record.c_str()));
        if (!settings.pidFile.empty()) arguments.push_back(const_cast<char*>(pidFile.c_str()));
        arguments.push_back(nullptr);
        char* noEnvironment[] = {nullptr};
        ::execve("/proc/self/exe", arguments.data(), noEnvironment);
        std::_Exit(2);
    }
    ::close(ready[1]);
    ::close(gone[0]);
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(ready[0], &byte, 1);
    if (!stay) return 0;
    // The squatter's end of the pipe closes after its requests (or never): the driver runs on until then.
    if (settings.endAfterRequests > 0) {
        while (::read(ready[0], &byte, 1) > 0) {
        }
        return 0;
    }
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument.starts_with("--mode=")) {
            settings.mode = argument.substr(7);
        } else if (argument.starts_with("--port=")) {
            settings.port = std::atoi(argv[index] + 7);
        } else if (argument == "--port" && index + 1 < argc) {
            settings.port = std::atoi(argv[++index]);
        } else if (argument.starts_with("--record=")) {
            settings.record = argument.substr(9);
        } else if (argument.starts_with("--pid-file=")) {
            settings.pidFile = argument.substr(11);
        } else if (argument == "--with-child") {
            settings.withChild = true;
        } else if (argument == "--ignore-term") {
            settings.ignoreTerm = true;
        } else if (argument.starts_with("--session-reply=")) {
            settings.sessionReply = argument.substr(16);
        } else if (argument.starts_with("--status-reply=")) {
            const std::string_view reply = argument.substr(15);
            settings.statusCode = std::atoi(std::string(reply.substr(0, reply.find(','))).c_str());
            settings.statusReply = reply.substr(reply.find(',') + 1);
        } else if (argument == "--fail-timeouts") {
            settings.failTimeouts = true;
        } else if (argument == "--hang-delete") {
            settings.hangDelete = true;
        } else if (argument.starts_with("--end-after-requests=")) {
            settings.endAfterRequests = std::atoi(argv[index] + 21);
        } else if (argument.starts_with("--ready-fd=")) {
            settings.readyFd = std::atoi(argv[index] + 11);
        } else {
            std::fprintf(stderr, "fake driver: unknown argument %s\n", argv[index]);
            return 2;
        }
    }
    if (settings.mode == "unrelated") serveAsUnrelated(settings);
    notePid(settings, ::getpid());
    if (settings.ignoreTerm) ::signal(SIGTERM, SIG_IGN);
    if (settings.withChild) startChild(settings);

    if (settings.mode == "exit") return 3;
    if (settings.mode == "stranger" || settings.mode == "squatter")
        return leaveStranger(settings, settings.mode == "squatter");
    if (settings.mode != "serve" && settings.mode != "never-ready" && settings.mode != "refuse") {
        std::fprintf(stderr, "fake driver: unknown mode\n");
        return 2;
    }
    try {
        const std::string session = "/session/session-" + std::to_string(::getpid());
        // Scripted before it listens, so that even the first request gets its scripted answer.
        FakeWebDriverServer server(settings.port, session.substr(9), [&](FakeWebDriverServer& prepared) {
            if (!settings.record.empty()) prepared.recordTo(settings.record);
            if (settings.mode == "never-ready")
                prepared.script("GET", "/status", Reply{200, R"({"ready":false})"});
            if (settings.mode == "refuse") {
                prepared.script(
                    "POST", "/session",
                    Reply{500,
                          R"({"value":{"error":"session not created","message":)"
                          R"("session not created: the browser did not start\nfrom the fake driver"}})"});
            }
            if (settings.statusCode != 0)
                prepared.script("GET", "/status", Reply{settings.statusCode, settings.statusReply});
            if (!settings.sessionReply.empty())
                prepared.script("POST", "/session", Reply{200, settings.sessionReply});
            if (settings.failTimeouts)
                prepared.script(
                    "POST", session + "/timeouts",
                    Reply{500, R"({"value":{"error":"unknown command","message":"no time-outs here"}})"});
            if (settings.hangDelete)
                prepared.script("DELETE", session, Reply{200, R"({"value":null})", "application/json", true});
        });
        serve(server, settings, [] { std::_Exit(0); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fake driver: %s\n", error.what());
        return 1;
    }
}
