// DataActivities/ProcessTools.h: finding outside programs and running them under a time-out, an output cap
// and a stop.
#pragma once

#include <array>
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
/// Thread: any; each call of `run` owns its child process, pipes and collector.
class ProcessTools {
public:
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
    static constexpr std::array<std::string_view, 6> kProgramFolders = {
        "/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"};

    /// The full path of the first regular file named `name` that the user may execute, searched in the
    /// absolute folders of `PATH` (empty and relative entries skipped), then in `kProgramFolders`.
    /// Nothing when none is found or the name is empty or holds a "/". Never fails.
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
