// tests/WebDriver/WebDriverTestSupport.h: small fixtures of the browser session tests: a temporary folder,
// stand-in driver programs, process checks, and a runner that records its events (header only).
#pragma once

#include "TestSupport/QuietDriver.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

#include "TestSupport/TestPaths.h"
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

namespace vantrel::webdrivertest {

/// A fresh folder under the system's temporary folder, removed with its contents.
class Folder {
public:
    explicit Folder(std::string_view prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] std::string operator/(std::string_view name) const {
        return m_path + "/" + std::string(name);
    }

private:
    std::string m_path;
};

inline void writeFile(const std::string& path, std::string_view text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Single-quoted for the shell.
inline std::string shellQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// Makes `folder/name`: a script that runs the fake driver program with the options and then the
/// arguments it is launched with. Gives its path.
inline std::string makeFakeDriver(const Folder& folder, std::string_view name,
                                  const std::vector<std::string>& options) {
    std::string script = "#!/bin/sh\nexec " + shellQuoted(testsupport::kFakeWebDriver);
    for (const std::string& option : options)
        script += " " + shellQuoted(option);
    script += " \"$@\"\n";
    const std::string path = folder / name;
    writeFile(path, script, 0755);
    return path;
}

/// The process ids a fake driver noted in its pid file, in order.
inline std::vector<pid_t> notedPids(const std::string& path) {
    std::vector<pid_t> pids;
    std::ifstream file(path);
    for (pid_t pid = 0; file >> pid;)
        pids.push_back(pid);
    return pids;
}

/// The live (not zombie) processes whose process group is `group`.
inline std::vector<pid_t> groupMembers(pid_t group) {
    std::vector<pid_t> members;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return members;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile("/proc/" + name + "/stat");
        // pid (comm) state ppid pgrp ...: the command may hold spaces and parentheses.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t processGroup = 0;
        fields >> state >> parent >> processGroup;
        if (processGroup == group && state != 'Z' && state != 'X') members.push_back(std::stoi(name));
    }
    ::closedir(proc);
    return members;
}

/// True once no live process of the group is left; waits a few seconds for processes that were killed
/// and are still on their way out.
inline bool groupEndsSoon(pid_t group) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!groupMembers(group).empty()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// True while the process exists and is not a zombie.
inline bool isAlive(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

/// Waits (a few seconds at most) until the process is gone or a zombie.
inline bool endsSoon(pid_t pid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (isAlive(pid)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// Waits until the file holds at least `lines` lines; false after ten seconds.
inline bool waitForLines(const std::string& path, std::size_t lines) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const std::string text = readFile(path);
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// A desktop that does nothing: browser tests never reach it.
using IdleDesktop = testsupport::QuietDriver;

/// A runner over `IdleDesktop` with the given handlers, noting step and log events as lines:
/// "started NAME", "done NAME", "skipped NAME", "failed NAME: MESSAGE", "log info: TEXT". Thread: the
/// run's worker writes the lines; read them after the run.
class RecordingRun {
public:
    explicit RecordingRun(StepHandlers handlers)
        : runner(
              desktop, [this](const RunEvent& event) { note(event); }, std::move(handlers)) {}

    IdleDesktop desktop;
    std::vector<std::string> events;
    WorkflowRunner runner;

private:
    void note(const RunEvent& event) {
        std::lock_guard lock(m_mutex);
        if (const auto* started = std::get_if<StepStartedEvent>(&event)) {
            events.push_back("started " + started->name);
        } else if (const auto* finished = std::get_if<StepFinishedEvent>(&event)) {
            const auto& outcome = finished->outcome;
            const std::string name = m_names.count(finished->id) ? m_names[finished->id] : finished->id;
            if (outcome.kind == StepOutcome::Kind::failed) {
                events.push_back("failed " + name + ": " + outcome.message);
            } else {
                events.push_back((outcome.kind == StepOutcome::Kind::done ? "done " : "skipped ") + name);
            }
        } else if (const auto* log = std::get_if<LogEvent>(&event)) {
            events.push_back("log " + std::string(logLevelText(log->level)) + ": " + log->text);
        }
        if (const auto* started = std::get_if<StepStartedEvent>(&event)) m_names[started->id] = started->name;
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_names;
};

} // namespace vantrel::webdrivertest
