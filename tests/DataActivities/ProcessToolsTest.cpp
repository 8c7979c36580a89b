// tests/DataActivities/ProcessToolsTest.cpp: program lookup and the child-process runner against real
// programs.
#include "VantrelCore/DataActivities/ProcessTools.h"

#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/ProcessEnd.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/StepFailure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testsupport::endsSoon;

void writeFile(const std::string& path, std::string_view text, mode_t mode) {
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

/// Restores `PATH` after a test changes it.
class ProcessToolsTest : public testing::Test {
protected:
    static void unsetPath() { testsupport::unsetEnvironment("PATH"); }

    static ProcessTools::Result sh(const std::string& script, ProcessTools::Options options = {},
                                   std::stop_token stop = {}) {
        return ProcessTools::run("/bin/sh", {"-c", script}, options, stop);
    }

    /// The message of the StepFailure that `run` throws, or a note that it did not.
    template <typename Call> static std::string failureOf(Call call) {
        try {
            (void)call();
        } catch (const StepFailure& failure) {
            return failure.what();
        }
        return "(no failure)";
    }

    testsupport::TemporaryFolder m_folder{"orvo-proc-test-"};

private:
    testsupport::EnvironmentValue m_savedPath{"PATH"};
};

// --- find ---

TEST_F(ProcessToolsTest, FindSearchesPathInOrderSkippingEmptyRelativeAndUnfitEntries) {
    const std::string a = m_folder / "a";
    const std::string b = m_folder / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    writeFile(a + "/orvo-tool", "#!/bin/sh\n", 0755);
    writeFile(b + "/orvo-tool", "#!/bin/sh\n", 0755);
    writeFile(b + "/orvo-only-b", "#!/bin/sh\n", 0755);
    writeFile(a + "/orvo-plain", "not a program", 0644);
    writeFile(b + "/orvo-plain", "#!/bin/sh\n", 0755);
    fs::create_directories(a + "/orvo-folder"); // a folder with execute bits is not a program
    ::chmod((a + "/orvo-folder").c_str(), 0755);

    // A relative entry naming folder b from the current folder must not be used.
    std::string relative;
    for (const auto& part : fs::current_path().relative_path()) {
        (void)part;
        relative += "../";
    }
    relative += fs::path(b).relative_path().string();
    writeFile(b + "/orvo-relative-only", "#!/bin/sh\n", 0755);

    setEnvironment("PATH", a + "::" + relative + ":" + b + "/");
    EXPECT_EQ(ProcessTools::find("orvo-tool"), a + "/orvo-tool");
    EXPECT_EQ(ProcessTools::find("orvo-only-b"), b + "/orvo-only-b");
    EXPECT_EQ(ProcessTools::find("orvo-plain"), b + "/orvo-plain");
    EXPECT_EQ(ProcessTools::find("orvo-folder"), std::nullopt);
    EXPECT_EQ(ProcessTools::find("sh"), "/usr/bin/sh"); // after PATH, the fixed folders

    setEnvironment("PATH", a + ":" + relative);
    EXPECT_EQ(ProcessTools::find("orvo-relative-only"), std::nullopt);
    EXPECT_EQ(ProcessTools::find(""), std::nullopt);
    EXPECT_EQ(ProcessTools::find("a/orvo-tool"), std::nullopt);
}

TEST_F(ProcessToolsTest, FindWithoutPathSearchesTheFixedFolders) {
    unsetPath();
    EXPECT_EQ(ProcessTools::find("sh"), "/usr/bin/sh");
    EXPECT_EQ(ProcessTools::find("orvo-no-such-program"), std::nullopt);
}

TEST_F(ProcessToolsTest, ChildrenGetTheExtendedPathWithoutEmptyEntries) {
    setEnvironment("PATH", "/orvo/a::relative:/orvo/b/");
    const std::string expected =
        "/orvo/a:/orvo/b/:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    EXPECT_EQ(ProcessTools::childSearchPath(), expected);
    EXPECT_EQ(sh("printf %s \"$PATH\"").output, expected);

    unsetPath();
    EXPECT_EQ(sh("printf %s \"$PATH\"").output,
              "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
}

// --- results ---

struct RunCase {
    std::string name;
    std::string script;
    std::optional<std::string> input;
    ProcessTools::Result expected;
};

TEST_F(ProcessToolsTest, ReportsStatusOutputErrorAndRawBytes) {
    const std::vector<RunCase> cases = {
        {"StandardOutput", "echo hi", std::nullopt, {0, "hi\n", "", "hi\n"}},
        {"StatusAndErrorText", "echo oops >&2; exit 3", std::nullopt, {3, "", "oops\n", ""}},
        {"InvalidUTF8",
         "printf '\\377a\\303'",
         std::nullopt,
         {0,
          "\xEF\xBF\xBD"
          "a\xEF\xBF\xBD",
          "",
          "\xFF"
          "a\xC3"}},
        {"NoInputReadsEndOfFile", "cat; echo end", std::nullopt, {0, "end\n", "", "end\n"}},
        {"InputIsWrittenAndClosed",
         "cat",
         std::string("line 1\nline 2"),
         {0, "line 1\nline 2", "", "line 1\nline 2"}},
        {"EmptyInput", "cat; echo end", std::string(), {0, "end\n", "", "end\n"}},
        {"KilledByASignalIsNeverZero", "kill -9 $$", std::nullopt, {137, "", "", ""}},
        {"TerminatedBySIGTERM", "kill -TERM $$", std::nullopt, {143, "", "", ""}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sh(c.script, {.input = c.input, .timeout = 30}), c.expected);
    }
}

TEST_F(ProcessToolsTest, ArgumentsAreSeparateAndNeverGoThroughAShell) {
    const auto result = ProcessTools::run("/usr/bin/printf", {"[%s]", "a b", "$(id)", "'; echo x"}, {}, {});
    EXPECT_EQ(result.output, "[a b][$(id)][\'; echo x]");
}

TEST_F(ProcessToolsTest, LargeInputAndOutputFlowTogetherWithoutDeadlock) {
    std::string input(3 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < input.size(); i += 97)
        input[i] = '\n';
    const auto result =
        ProcessTools::run("/bin/cat", {}, {.input = input, .timeout = 60, .outputLimit = 8 << 20}, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.outputData == input);
}

TEST_F(ProcessToolsTest, InputToAProgramThatDoesNotReadItIsDropped) {
    const std::string input(1024 * 1024, 'x');
    EXPECT_EQ(ProcessTools::run("/bin/true", {}, {.input = input, .timeout = 30}, {}).status, 0);
}

TEST_F(ProcessToolsTest, EnvironmentAndWorkingFolder) {
    const auto result = sh("printf '%s|%s|%s' \"$ORVO_TEST_VALUE\" \"$HOME\" \"$(pwd -P)\"",
                           {.directory = m_folder.path(), .environment = {{"ORVO_TEST_VALUE", "a b=c"}}});
    EXPECT_EQ(result.output,
              "a b=c|" + getEnvironment("HOME").value_or("") + "|" + fs::canonical(m_folder.path()).string());
}

TEST_F(ProcessToolsTest, ChildrenGetDefaultSignalsAndNoInheritedDescriptors) {
    // A descriptor opened without close-on-exec elsewhere in the application.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const std::string fd = std::to_string(leaked);
    const auto result = ProcessTools::run(
        "/bin/bash", {"-c", "yes | head -n 1; test -e /proc/$$/fd/" + fd + " && echo leaked || echo closed"},
        {}, {});
    ::close(leaked);
    // With SIGPIPE ignored, `yes` would complain about a broken pipe on its standard error.
    EXPECT_EQ(result, (ProcessTools::Result{0, "y\nclosed\n", "", "y\nclosed\n"}));
    // The application itself ignores SIGPIPE, so a child closing its input never ends it.
    struct sigaction current {};
    ::sigaction(SIGPIPE, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
}

TEST_F(ProcessToolsTest, BackgroundProcessHoldingTheOutputDoesNotHoldTheCall) {
    const auto result = sh("sleep 60 & echo $!; echo done >&2", {.timeout = 30});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "done\n");
    const pid_t background = std::stoi(result.output);
    ::kill(background, SIGKILL);
    EXPECT_TRUE(endsSoon(background));
}

TEST_F(ProcessToolsTest, LaunchFailuresNameThePathAndTheReason) {
    const std::string missingFolder = m_folder / "missing";
    writeFile(m_folder / "not-executable", "#!/bin/sh\n", 0644);
    EXPECT_EQ(failureOf([] { return ProcessTools::run("/orvo/no-such-program", {}, {}, {}); }),
              "Could not start '/orvo/no-such-program': No such file or directory.");
    EXPECT_EQ(failureOf([&] { return ProcessTools::run("/bin/sh", {}, {.directory = missingFolder}, {}); }),
              "Could not start '/bin/sh' in '" + missingFolder + "': No such file or directory.");
    if (::geteuid() != 0) {
        EXPECT_EQ(failureOf([&] { return ProcessTools::run(m_folder / "not-executable", {}, {}, {}); }),
                  "Could not start '" + (m_folder / "not-executable") + "': Permission denied.");
    }
}

// --- ending a program early ---

/// The pid the program reports through a FIFO once it runs, read on a helper thread.
class PidFromFifo {
public:
    explicit PidFromFifo(std::string path)
        : m_path(std::move(path)) {
        if (::mkfifo(m_path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    }
    /// Blocks until the program has written its line.
    std::vector<pid_t> read() const {
        std::ifstream fifo(m_path);
        std::vector<pid_t> pids;
        for (pid_t pid = 0; fifo >> pid;)
            pids.push_back(pid);
        return pids;
    }
    /// Unblocks a reader still waiting for a program that never wrote (it then reads nothing).
    void release() const {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

TEST_F(ProcessToolsTest, TimeOutStopsTheWholeGroup) {
    const PidFromFifo fifo(m_folder / "pids");
    std::vector<pid_t> pids;
    std::thread reader([&] { pids = fifo.read(); });
    const std::string message =
        failureOf([&] { return sh("sleep 60 & echo $$ $! > '" + fifo.path() + "'; wait", {.timeout = 1}); });
    fifo.release();
    reader.join();
    EXPECT_EQ(message, "Process timed out and was stopped.");
    ASSERT_EQ(pids.size(), 2U);
    for (pid_t pid : pids)
        EXPECT_TRUE(endsSoon(pid)) << pid;
}

TEST_F(ProcessToolsTest, TimeOutAlsoBoundsWritingTheInput) {
    const std::string input(4 * 1024 * 1024, 'x');
    EXPECT_EQ(failureOf([&] {
                  return ProcessTools::run("/bin/sleep", {"60"}, {.input = input, .timeout = 0.2}, {});
              }),
              "Process timed out and was stopped.");
}

TEST_F(ProcessToolsTest, StopInTheMiddleEndsTheProgramAndItsChildren) {
    const PidFromFifo fifo(m_folder / "pids");
    std::stop_source stop;
    std::vector<pid_t> pids;
    std::thread stopper([&] {
        pids = fifo.read();
        stop.request_stop();
    });
    bool cancelled = false;
    try {
        // SIGTERM is ignored by the shell: the grace and SIGKILL must still end it.
        (void)sh("trap '' TERM; sleep 60 & echo $$ $! > '" + fifo.path() + "'; wait; wait", {.timeout = 60},
                 stop.get_token());
    } catch (const Cancelled&) {
        cancelled = true;
    }
    fifo.release();
    stopper.join();
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(pids.size(), 2U);
    for (pid_t pid : pids)
        EXPECT_TRUE(endsSoon(pid)) << pid;
}

TEST_F(ProcessToolsTest, StopBeforeTheStartLaunchesNothing) {
    std::stop_source stop;
    stop.request_stop();
    const std::string marker = m_folder / "ran";
    EXPECT_THROW((void)sh("touch '" + marker + "'", {}, stop.get_token()), Cancelled);
    EXPECT_FALSE(fs::exists(marker));
}

struct CapCase {
    std::string name;
    std::size_t limit;
    std::string script;
    std::string expected; // the failure, or "" for a normal end
};

TEST_F(ProcessToolsTest, OutputCapCountsBothStreamsWhileTheProgramRuns) {
    const std::vector<CapCase> cases = {
        {"OneByteOver", 1'048'576, "head -c 1048577 /dev/zero; sleep 60", "Process output exceeds 1 MiB."},
        {"SplitOverBothStreams", 1'048'576,
         "head -c 600000 /dev/zero; head -c 448577 /dev/zero >&2; sleep 60", "Process output exceeds 1 MiB."},
        {"NumberIsWholeMiBRoundedDown", 3 * 1'048'576 + 524'288, "head -c 4000000 /dev/zero; sleep 60",
         "Process output exceeds 3 MiB."},
        {"ExactlyTheCapIsAllowed", 1'048'576,
         "head -c 600000 /dev/zero; head -c 448576 /dev/zero >&2; sleep 0.3", ""},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] { return sh(c.script, {.timeout = 60, .outputLimit = c.limit}); }),
                  c.expected.empty() ? "(no failure)" : c.expected);
    }
}

TEST(ProcessToolsOutputCollectorTest, OverflowIsSetPastTheLimitAndNeverCleared) {
    ProcessTools::OutputCollector collector(4);
    collector.append("ab", false);
    collector.append("", true);
    collector.append("cd", true);
    EXPECT_FALSE(collector.overflow());
    collector.append("e", false);
    EXPECT_TRUE(collector.overflow());
    EXPECT_EQ(collector.output(), "abe");
    EXPECT_EQ(collector.error(), "cd");
}

} // namespace
} // namespace vantrel
