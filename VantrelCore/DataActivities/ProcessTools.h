// DataActivities/ProcessTools.h: finding outside programs, running them under a time-out, an output cap
// and a stop, and starting programs that outlive the call.
#pragma once

#include "VantrelCore/Support/FileDescriptor.h"
#include "VantrelCore/Support/ProgramSearch.h"

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

/// The one place where the core finds outside programs and runs them. No state of its own.
/// Thread: any; each call of `run` owns its child process, pipes and collector; each `Child` has one owner.
class ProcessTools {
public:
    /// One started program, the leader of a process group of its own. Until the program has been
    /// reaped, destroying the handle stops the program with its group and its other processes (`stop`),
    /// so no way out of the owner leaves the program, or anything it started, running. Move-only; a
    /// moved-from handle holds nothing. Thread: the owner's.
    class Child {
    public:
        Child(Child&& other) noexcept;
        Child& operator=(Child&& other) noexcept;
        Child(const Child&) = delete;
        Child& operator=(const Child&) = delete;
        ~Child();

        /// The program's process id, which is also its group id.
        [[nodiscard]] pid_t id() const { return m_pid; }
        /// True until the program has ended. An ended program stays unreaped (its id stays reserved)
        /// until `reap` or `stop`.
        [[nodiscard]] bool isRunning() const;
        /// True once the program has been reaped; the handle then does nothing more.
        [[nodiscard]] bool isReaped() const { return m_reaped; }
        /// Sends the signal to every process of the program's group. Does nothing once the program has
        /// been reaped: its group id may then belong to an unrelated program.
        void signalGroup(int signal) const;
        /// SIGTERM to the whole group, SIGKILL to the whole group after a short grace (also reaching
        /// members that outlived the leader or ignored SIGTERM), then reaps the program. The same two
        /// signals go to every process outside the group that descends from the program, or that
        /// carries the mark `start` gives (one that made a session of its own and was handed to another
        /// parent), as found in /proc before the first signal; those found again before the SIGKILL
        /// get it too. Such processes are reached through process descriptors taken when they were
        /// found, so an id that passed to an unrelated program meanwhile is not signalled. Does nothing
        /// once reaped.
        void stop();
        /// Waits until the program ends and reaps it. Gives the status as `Result::status` does; -1 when
        /// it was reaped already (here or elsewhere).
        std::int32_t reap();
        /// A descriptor that becomes readable when the program ends; -1 where the system has none.
        [[nodiscard]] int processDescriptor() const { return m_processFd.get(); }

    private:
        friend class ProcessTools;
        Child(pid_t pid, std::string treeMark);
        void waitForEnd(std::chrono::steady_clock::time_point until) const;

        pid_t m_pid = -1;
        FileDescriptor m_processFd;
        /// The value of the mark every process of the program inherits; empty for `run`'s programs.
        std::string m_treeMark;
        bool m_reaped = true;
    };

    /// A program that ended by itself.
    struct Result {
        /// The exit status; a program ended by a signal reports 128 + the signal number (never 0), and -1
        /// stands for a status the system could not give.
        std::int32_t status = 0;
        /// Standard output decoded as UTF-8, ill-formed bytes as U+FFFD.
        std::string output;
        /// Standard error decoded the same way.
        std::string error;
        /// The standard-output bytes exactly as received.
        std::string outputData;
        bool operator==(const Result&) const = default;
    };

    /// How one program is run. Designated initialisers read well at the call site:
    /// `ProcessTools::run(path, args, {.timeout = 5, .outputLimit = 1 << 20}, stop)`.
    struct Options {
        /// Working folder of the program; nothing keeps the application's own.
        std::optional<std::string> directory{};
        /// Bytes written to the program's standard input, then closed; nothing gives it the null device.
        std::optional<std::string> input{};
        /// Seconds the program may run, counted from the moment the whole input has been written.
        /// Writing the input is bounded by the same span.
        double timeout = 60;
        /// Standard output and standard error together may hold this many bytes while the program runs.
        std::size_t outputLimit = kStepOutputLimit;
        /// Variables set in (or replacing those of) the environment the program receives. `PATH` given
        /// here replaces the extended search path too.
        std::vector<std::pair<std::string, std::string>> environment{};
    };

    /// The output cap of the command and script steps: 1 MiB.
    static constexpr std::size_t kStepOutputLimit = 1'048'576;

    /// Searched after `PATH` by `find`, and appended to the `PATH` of every program `run` starts.
    static constexpr std::array<std::string_view, 6> kProgramFolders = vantrel::kProgramFolders;

    /// `findProgram` (Support/ProgramSearch.h): the first executable file of that name on `PATH`, then
    /// in `kProgramFolders`.
    [[nodiscard]] static std::optional<std::string> find(std::string_view name);

    /// The `PATH` that `run` gives programs: the application's absolute `PATH` entries, then
    /// `kProgramFolders`, joined with ":" (no empty entry).
    [[nodiscard]] static std::string childSearchPath();

    /// Runs the executable (a literal path, never looked up) with the arguments as separate argv entries,
    /// never through a shell. The program runs in a process group of its own with default signal
    /// handling, and inherits no descriptor of the application besides its three standard streams.
    /// Returns only for a program that ended by itself; the status is not judged here.
    /// Throws:
    /// - `Cancelled` when `stop` is requested while the program runs;
    /// - StepFailure "Process timed out and was stopped." past the time-out;
    /// - StepFailure "Process output exceeds N MiB." (N = outputLimit / 1 MiB, rounded down) when the
    ///   two streams together pass the cap while the program runs;
    /// - StepFailure naming the path and the system's reason when the program cannot be started.
    /// On the three stopping paths the whole process group gets SIGTERM, then SIGKILL after a short
    /// grace, and the program is reaped before the call returns. A background process that keeps the
    /// output open after the program ended does not hold the call: what the pipes hold when the
    /// program ends is read, and the call returns. A program that closes its input early is survived
    /// only when the calling program ignores SIGPIPE (prepareProcess, Support/ProcessSetup.h).
    [[nodiscard]] static Result run(const std::string& executable, const std::vector<std::string>& arguments,
                                    const Options& options, std::stop_token stop);

    /// Starts the executable (a literal path, never looked up) with the arguments as separate argv
    /// entries, never through a shell, and returns at once with the running program, for a program that
    /// lives as long as something of the application (a browser driver for its session). As for `run`,
    /// the program runs in a process group of its own with default signal handling and inherits no
    /// descriptor besides its three standard streams; here standard input is the application's and
    /// standard output and standard error go to the null device, so no pipe has to be read. The
    /// environment and the working folder are the application's, except that VANTREL_PROCESS_TREE is
    /// set to a value of this program's own, which every process it starts inherits, so that `stop`
    /// finds them all wherever they moved.
    /// Throws StepFailure naming the path and the system's reason when the program cannot be started.
    [[nodiscard]] static Child start(const std::string& executable,
                                     const std::vector<std::string>& arguments);

    /// The output collector of one `run`: the bytes of the two streams and whether their sum passed the
    /// cap. Only the call's own thread touches it (the pipes are read inside the waiting loop), so it
    /// needs no lock.
    class OutputCollector {
    public:
        explicit OutputCollector(std::size_t limit)
            : m_limit(limit) {}
        /// Appends the whole chunk to the error or the output buffer; an empty chunk is ignored.
        /// Marks overflow once the two buffers together hold more than the limit; never cleared.
        void append(std::string_view chunk, bool error);
        [[nodiscard]] bool overflow() const { return m_overflow; }
        [[nodiscard]] const std::string& output() const { return m_output; }
        [[nodiscard]] const std::string& error() const { return m_error; }
        [[nodiscard]] std::string takeOutput() { return std::move(m_output); }
        [[nodiscard]] std::string takeError() { return std::move(m_error); }

    private:
        std::string m_output;
        std::string m_error;
        std::size_t m_limit;
        bool m_overflow = false;
    };
};

} // namespace vantrel
