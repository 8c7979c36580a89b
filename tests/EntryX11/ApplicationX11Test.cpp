// The orvo-vantrel program itself on the test session's display, with a private home, data and
// settings folder: its window, the examples, the menu's shortcuts pressed through XTest, the one
// instance, and quitting by Ctrl+Q and by SIGTERM in the middle of a run.
#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/JSONValue.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 30s;

/// Polls `done` every 50 ms; false when it did not hold within `patience`.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

/// The standard output of a command (argv, no shell), without its last line break.
std::string output(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& argument : argv) {
        std::string quoted = "'";
        for (char c : argument)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += quoted + "' ";
    }
    std::string text;
    if (FILE* pipe = ::popen((command + "2>/dev/null").c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t count = 0;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), count);
        ::pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

/// A program started with extra environment variables; ended with SIGKILL if still running at the end.
class Program {
public:
    Program(const std::string& path, const std::vector<std::string>& environment) {
        std::vector<std::string> variables = environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            variables.emplace_back(*entry); // the first occurrence of a name wins
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = path;
        char* argv[] = {program.data(), nullptr};
        if (::posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) m_pid = -1;
    }
    ~Program() {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }
    /// The exit status once the program ended within the patience; nothing while it runs.
    std::optional<int> waitForExit(std::chrono::milliseconds patience = kPatience) {
        (void)eventually(
            [&] {
                int status = 0;
                if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return m_status.has_value();
            },
            patience);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

class ApplicationX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test session's display";
        for (const char* folder : {"home", "data", "config"})
            fs::create_directories(folder_ / folder);
    }

    [[nodiscard]] std::vector<std::string> environment() const {
        return {"HOME=" + folder_ / "home", "XDG_DATA_HOME=" + folder_ / "data",
                "XDG_CONFIG_HOME=" + folder_ / "config", "QT_QPA_PLATFORM=xcb"};
    }
    [[nodiscard]] std::string dataFolder() const { return folder_ / "data/Orvo Vantrel"; }
    [[nodiscard]] std::string tasksFolder() const { return dataFolder() + "/Tasks"; }

    [[nodiscard]] std::vector<std::string> projectFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(tasksFolder(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    /// The program's visible main window, by its title.
    [[nodiscard]] static std::string visibleMainWindow(pid_t pid) {
        const std::string windows = output(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Orvo Vantrel$"});
        return windows.substr(0, windows.find('\n'));
    }

    std::string waitForWindow(const Program& program) {
        std::string window;
        EXPECT_TRUE(eventually([&] { return !(window = visibleMainWindow(program.pid())).empty(); }))
            << "the main window did not appear";
        return window;
    }

    /// Presses the keys in the window through XTest, as a person would.
    static void press(const std::string& window, const std::string& keys) {
        (void)output({"xdotool", "windowactivate", "--sync", window});
        (void)output({"xdotool", "key", "--clearmodifiers", keys});
    }

    testsupport::TemporaryFolder folder_{"vantrel-app-"};
};

TEST_F(ApplicationX11Test, OpensSeedsMakesANewProjectKeepsOneInstanceAndQuits) {
    Program first(VANTREL_PROGRAM, environment());
    ASSERT_GT(first.pid(), 0);
    const std::string window = waitForWindow(first);
    ASSERT_FALSE(window.empty());
    const std::vector<std::string> examples = {
        "Fruit Price List.vantrel.json", "Loops and Decisions.vantrel.json", "Write a Note.vantrel.json"};
    EXPECT_EQ(projectFiles(), examples);

    press(window, "ctrl+n");
    EXPECT_TRUE(eventually([&] { return projectFiles().size() == examples.size() + 1; }));
    EXPECT_TRUE(fs::exists(tasksFolder() + "/New Workflow 4.vantrel.json"));

    // A second launch over the same data folder opens nothing, exits 0 and brings the first back.
    (void)output({"xdotool", "windowminimize", "--sync", window});
    ASSERT_TRUE(eventually([&] { return visibleMainWindow(first.pid()).empty(); }));
    Program second(VANTREL_PROGRAM, environment());
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_TRUE(eventually([&] { return !visibleMainWindow(first.pid()).empty(); }))
        << "the first window was not raised";

    press(window, "ctrl+q");
    EXPECT_EQ(first.waitForExit(), 0);
}

TEST_F(ApplicationX11Test, TerminatingDuringARunRecordsTheRunAsStopped) {
    fs::create_directories(tasksFolder());
    testsupport::writeBytes(
        tasksFolder() + "/Long wait.vantrel.json",
        R"({"format":"orvo-vantrel-workflow","version":1,"name":"Long wait","variables":[],"activities":[)"
        R"({"id":"W","type":"delay","name":"Wait","properties":{"duration":600000}}]})");
    Program program(VANTREL_PROGRAM, environment());
    const std::string window = waitForWindow(program);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(projectFiles(),
              std::vector<std::string>{"Long wait.vantrel.json"}); // a project loads: no examples

    // The only project is selected at start; Ctrl+R runs it, and the heads-up panel shows the run.
    press(window, "ctrl+r");
    ASSERT_TRUE(eventually([&] {
        return output({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program.pid()), ""})
                   .find('\n') != std::string::npos;
    })) << "no heads-up panel came up for the run";

    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.waitForExit(), 0);
    const JSONValue history = JSONValue::parse(testsupport::readBytes(dataFolder() + "/run-history.json"));
    ASSERT_TRUE(history.isArray());
    ASSERT_EQ(history.asArray()->size(), 1u);
    const JSONObject* record = history.asArray()->front().asObject();
    ASSERT_NE(record, nullptr);
    const JSONValue* status = record->find("status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(*status, JSONValue(std::string("Stopped")));
}

} // namespace
} // namespace vantrel
