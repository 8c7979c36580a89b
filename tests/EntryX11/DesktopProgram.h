// tests/EntryX11/DesktopProgram.h: programs started on the test session's display and the person
// at its keyboard and pointer (xdotool), for the tests of the orvo-vantrel program.
#pragma once

#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"

#include <fcntl.h>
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

namespace vantrel::entrytest {

inline constexpr std::chrono::milliseconds kPatience{30000};

/// Polls `done` every 50 ms; false when it did not hold within `patience`.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

/// The standard output of a command (argv, no shell), without its last line break.
inline std::string output(const std::vector<std::string>& argv) {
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

/// A program started with extra environment variables and arguments, its standard output written to
/// `outputFile` when one is named; ended with SIGKILL if still running at the end.
class Program {
public:
    Program(const std::string& path, const std::vector<std::string>& environment,
            std::vector<std::string> arguments = {}, const std::string& outputFile = {}) {
        std::vector<std::string> variables = environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            variables.emplace_back(*entry); // the first occurrence of a name wins
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = path;
        std::vector<char*> argv{program.data()};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!outputFile.empty())
            ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        ::posix_spawn_file_actions_destroy(&actions);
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

/// A private home, data and settings folder for the program, and the person at the display.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test session's display";
        for (const char* folder : {"home", "data", "config"})
            std::filesystem::create_directories(folder_ / folder);
    }

    [[nodiscard]] std::vector<std::string> environment() const {
        return {"HOME=" + folder_ / "home", "XDG_DATA_HOME=" + folder_ / "data",
                "XDG_CONFIG_HOME=" + folder_ / "config", "QT_QPA_PLATFORM=xcb"};
    }
    [[nodiscard]] std::string dataFolder() const { return folder_ / "data/Orvo Vantrel"; }
    [[nodiscard]] std::string tasksFolder() const { return dataFolder() + "/Tasks"; }

    /// The project files' names, sorted.
    [[nodiscard]] std::vector<std::string> projectFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(tasksFolder(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    /// The program's visible window with the title; empty when there is none.
    [[nodiscard]] static std::string visibleWindow(pid_t pid, const std::string& title = "Orvo Vantrel") {
        const std::string windows = output({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                            std::to_string(pid), "--name", "^" + title + "$"});
        return windows.substr(0, windows.find('\n'));
    }

    /// The active window, as `visibleWindow` names it; empty when there is none.
    [[nodiscard]] static std::string activeWindow() {
        const std::string window = output({"xdotool", "getactivewindow"});
        return window.substr(0, window.find('\n'));
    }

    /// The titles of the windows on the screen, one per line, for a failure to show where things stood.
    [[nodiscard]] static std::string windowsShown() {
        return output({"xdotool", "search", "--onlyvisible", "--name", "", "getwindowname", "%@"});
    }

    /// Waits for the program's window with the title (its main window by default) to show; empty (and a
    /// failure) when it does not.
    std::string waitForWindow(const Program& program, const std::string& title = "Orvo Vantrel") {
        std::string window;
        EXPECT_TRUE(eventually([&] { return !(window = visibleWindow(program.pid(), title)).empty(); }))
            << "the window \"" << title << "\" did not appear";
        return window;
    }

    /// Presses the keys in the window through XTest, as a person would.
    static void press(const std::string& window, const std::string& keys) {
        (void)output({"xdotool", "windowactivate", "--sync", window});
        (void)output({"xdotool", "key", "--clearmodifiers", keys});
    }

    /// A new project in the started program, which a recording goes to; its path, empty (and a failure)
    /// when none came.
    std::string newProject(const std::string& window) {
        const std::vector<std::string> before = projectFiles();
        press(window, "ctrl+n");
        std::string project;
        EXPECT_TRUE(eventually([&] {
            for (const std::string& name : projectFiles())
                if (name.ends_with(".vantrel.json") &&
                    std::find(before.begin(), before.end(), name) == before.end())
                    project = tasksFolder() + "/" + name;
            return !project.empty();
        })) << "no new project";
        return project;
    }

    /// Starts a recording with its shortcut in the program's window, which goes away while it runs.
    static void startRecording(const Program& program, const std::string& window) {
        press(window, "ctrl+shift+r");
        ASSERT_TRUE(eventually([&] { return visibleWindow(program.pid()).empty(); }))
            << "the recording did not start (the window stayed)";
    }

    /// Stops the recording with F6, as a person does: the window comes back and the project, `before`
    /// until then, is saved with the steps.
    static void stopRecording(const Program& program, const std::string& project, const std::string& before) {
        (void)output({"xdotool", "key", "F6"});
        ASSERT_TRUE(eventually([&] { return !visibleWindow(program.pid()).empty(); }))
            << "the window did not come back after the recording";
        // It asks to be the active window only once it has handled its own mapping, which a loaded
        // machine delays: until then, keys pressed into another window may yet go to it.
        ASSERT_TRUE(eventually([&] { return activeWindow() == visibleWindow(program.pid()); }))
            << "the window came back but was not made the active one";
        ASSERT_TRUE(eventually([&] { return testsupport::readBytes(project) != before; }))
            << "the recording was not saved";
    }

    testsupport::TemporaryFolder folder_{"vantrel-app-"};
};

} // namespace vantrel::entrytest
