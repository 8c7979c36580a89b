// tests/PlatformX11/StartedProgram.cpp: starting and ending a program of the desktop.
#include "StartedProgram.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string_view>

extern char** environ;

namespace vantrel::testsupport {

StartedProgram::StartedProgram(std::vector<std::string> argv, const std::string& folder, Settings settings) {
    std::vector<std::string> environment;
    if (settings == Settings::inMemory) environment.emplace_back("GSETTINGS_BACKEND=memory");
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (settings == Settings::session || !std::string_view(*entry).starts_with("GSETTINGS_BACKEND="))
            environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> arguments;
    for (std::string& argument : argv)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A group of its own, so that what it starts goes with it (LibreOffice's launcher runs the office
    // as its child, which may start again in its place).
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    if (::posix_spawnp(&m_pid, arguments.front(), &actions, &attributes, arguments.data(), envp.data()) != 0)
        m_pid = -1;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
}

StartedProgram::~StartedProgram() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

bool isStopped(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(status, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

} // namespace vantrel::testsupport
