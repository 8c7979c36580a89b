// tests/TestSupport/ToolProcess.cpp: spawning the headless runner tool with its output on a pipe.
#include "TestSupport/ToolProcess.h"

#include "TestSupport/TestPaths.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace vantrel::testsupport {

ToolProcessResult runToolProcess(const std::string& file, const ToolProcessOptions& options) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    if (options.mergeErrors) posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    const std::string tool = testsupport::kRunTool;
    std::vector<char*> argv = {const_cast<char*>(tool.c_str())};
    if (options.onDesktop) argv.push_back(const_cast<char*>("--desktop"));
    argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        throw std::runtime_error("spawn failed");
    }
    ToolProcessResult result;
    std::size_t lineStart = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t newline = result.output.find('\n', lineStart); newline != std::string::npos;
             newline = result.output.find('\n', lineStart)) {
            result.lines.push_back(result.output.substr(lineStart, newline - lineStart));
            lineStart = newline + 1;
            if (options.onLine) options.onLine(result.lines.back(), pid);
        }
    }
    ::close(ends[0]);
    if (lineStart < result.output.size()) result.lines.push_back(result.output.substr(lineStart));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace vantrel::testsupport
