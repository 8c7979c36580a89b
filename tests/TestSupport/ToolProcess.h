// tests/TestSupport/ToolProcess.h: runs the headless runner tool on a workflow file and collects its lines.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vantrel::testsupport {

/// How the tool is started.
struct ToolProcessOptions {
    /// Standard error goes to the same pipe as standard output, so nothing the tool prints escapes.
    bool mergeErrors = false;
    /// The tool runs from this folder instead of the test's own.
    std::string folder;
    /// The tool runs with --desktop: the real driver on the current display.
    bool onDesktop = false;
    /// Sees each output line as it arrives, with the tool's process id (to signal it mid-run).
    std::function<void(const std::string& line, pid_t pid)> onLine;
};

struct ToolProcessResult {
    int exitCode = -1;              // -1 when the tool did not exit normally
    std::vector<std::string> lines; // every output line, in order (a last one without a line break too)
    std::string output;             // everything the tool printed
};

/// Runs vantrel-run (this build's) on the file and waits for it. Throws std::runtime_error when it cannot start.
ToolProcessResult runToolProcess(const std::string& file, const ToolProcessOptions& options = {});

} // namespace vantrel::testsupport
