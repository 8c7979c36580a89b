// tests/TestSupport/CaseProcesses.cpp: every process a desktop test case caused ends with the case.
#include "CaseProcesses.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testsupport {
namespace {

constexpr const char* kMark = "VANTREL_TEST_CASE_PROCESS";

std::string markOfThisProcess() {
    return std::string(kMark) + "=" + std::to_string(::getpid());
}

// The processes whose environment holds the mark; a program may change its own environment later, but
// the one it was started with stays in /proc.
std::vector<pid_t> markedProcesses(const std::string& mark) {
    std::vector<pid_t> marked;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        const std::string variables((std::istreambuf_iterator<char>(environ)),
                                    std::istreambuf_iterator<char>());
        for (std::size_t start = 0; start < variables.size();) {
            const std::size_t end = std::min(variables.find('\0', start), variables.size());
            if (variables.compare(start, end - start, mark) == 0) {
                marked.push_back(pid);
                break;
            }
            start = end + 1;
        }
    }
    return marked;
}

class CaseProcessesEnd : public testing::Environment {
public:
    void TearDown() override { (void)endCaseProcesses(); }
};

} // namespace

void endCaseProcessesWithTheProgram() {
    const std::string mark = markOfThisProcess();
    ::setenv(kMark, mark.substr(mark.find('=') + 1).c_str(), 1);
    testing::AddGlobalTestEnvironment(new CaseProcessesEnd);
}

int endCaseProcesses() {
    const std::string mark = markOfThisProcess();
    int ended = 0;
    // A process may start another while the first is being ended: look again until none is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (std::vector<pid_t> marked = markedProcesses(mark);
         !marked.empty() && std::chrono::steady_clock::now() < deadline; marked = markedProcesses(mark)) {
        for (const pid_t pid : marked) {
            if (::kill(pid, SIGKILL) == 0) ++ended;
        }
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ended;
}

} // namespace vantrel::testsupport
