// tests/PlatformX11/FixtureApplication.cpp: starting, reading and ending a fixture application.
#include "FixtureApplication.h"

#include "TestSupport/TestPaths.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>

extern char** environ;

namespace vantrel::testsupport {

FixtureApplication::FixtureApplication(Toolkit toolkit, std::vector<std::string> arguments)
    : m_toolkit(toolkit) {
    const std::string program = toolkit == Toolkit::qt      ? testsupport::kQtFixture
                                : toolkit == Toolkit::gtk   ? testsupport::kGtkFixture
                                : toolkit == Toolkit::crowd ? testsupport::kCrowdFixture
                                                            : testsupport::kGtk4Fixture;
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        m_pid = -1;
        return;
    }
    m_output = pipe[0];
    m_reader = std::thread([this] {
        std::string pending;
        char buffer[4096];
        while (true) {
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::lock_guard lock(m_mutex);
                m_lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
                m_changed.notify_all();
            }
        }
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    });
    m_started = printed("ready");
}

FixtureApplication::~FixtureApplication() {
    stop();
}

std::string FixtureApplication::title() const {
    switch (m_toolkit) {
    case Toolkit::qt:
        return "Vantrel Qt Fixture";
    case Toolkit::gtk:
        return "Vantrel GTK Fixture";
    case Toolkit::crowd:
        return "Vantrel Crowd Fixture";
    case Toolkit::gtk4:
        break;
    }
    return "Vantrel GTK 4 Fixture";
}

std::string toolkitName(Toolkit toolkit) {
    switch (toolkit) {
    case Toolkit::qt:
        return "Qt";
    case Toolkit::gtk:
        return "GTK";
    case Toolkit::crowd:
        return "Crowd";
    case Toolkit::gtk4:
        break;
    }
    return "GTK4";
}

bool FixtureApplication::printed(std::string_view line) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end() || m_closed;
    }) && std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

std::vector<std::string> FixtureApplication::lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void FixtureApplication::stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (m_reader.joinable()) m_reader.join();
    if (m_output >= 0) {
        ::close(m_output);
        m_output = -1;
    }
}

bool eventually(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (predicate()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace vantrel::testsupport
