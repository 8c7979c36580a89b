// Platform/X11/ProcessControl.cpp: pidfd targets and detached, reaped launches.
#include "Platform/X11/ProcessControl.h"

#include "Platform/X11/DesktopEntry.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/Paths.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

std::optional<ProcessHandle> ProcessHandle::open(std::int32_t pid) {
    if (pid <= 1 || pid == getpid()) return std::nullopt;
    // The handle comes first: once it is held, the owner checked below is the owner of this process.
    FileDescriptor descriptor(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (!descriptor.valid()) return std::nullopt;
    struct stat status {};
    if (stat(("/proc/" + std::to_string(pid)).c_str(), &status) != 0 || status.st_uid != getuid())
        return std::nullopt;
    return ProcessHandle(pid, std::move(descriptor));
}

bool ProcessHandle::signal(int signalNumber) const {
    return syscall(SYS_pidfd_send_signal, m_descriptor.get(), signalNumber, nullptr, 0) == 0;
}

bool isThisHost(std::string_view machine) {
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host) != 0) return false;
    return !machine.empty() && machine == host;
}

std::optional<std::int32_t> launchDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    std::string program = argv.front();
    if (program.find('/') == std::string::npos) {
        const auto found = ProcessTools::find(program);
        if (!found) return std::nullopt;
        program = *found;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    for (const int stream : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    // Its own session: closing or stopping the program's terminal or process group leaves it running.
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<std::string> environment = environmentSnapshot();
    std::vector<char*> variables;
    for (std::string& entry : environment)
        variables.push_back(entry.data());
    variables.push_back(nullptr);
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return std::nullopt;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return static_cast<std::int32_t>(pid);
}

std::optional<std::int32_t> launchApplication(const std::string& location,
                                              const std::vector<std::string>& arguments) {
    if (location.ends_with(".desktop")) {
        std::string id = lastPathComponent(location);
        id.resize(id.size() - std::string_view(".desktop").size());
        const auto entry = DesktopEntry::read(location, id);
        if (!entry) return std::nullopt;
        const auto argv = entry->launchArguments(arguments);
        if (!argv) return std::nullopt;
        return launchDetached(*argv);
    }
    std::vector<std::string> argv{location};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return launchDetached(argv);
}

} // namespace vantrel
