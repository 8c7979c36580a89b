// DataActivities/ProcessTools.cpp: the child-process runner (posix_spawn, one poll loop) and
// long-lived children.
#include "VantrelCore/DataActivities/ProcessTools.h"

#include "VantrelCore/DataActivities/ProcessTreeInternal.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/FileDescriptor.h"
#include "VantrelCore/Support/ProgramSearch.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a shell to pass SIGTERM on and exit; short enough that a stop feels immediate.
constexpr auto kTerminationGrace = std::chrono::milliseconds(200);
// Without a process descriptor (or a stop descriptor) the loop cannot sleep until the exit (or the stop),
// so it looks this often.
constexpr int kFallbackPollMs = 20;
constexpr std::size_t kChunkSize = 64 * 1024;

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw StepFailure(std::string("Could not create a pipe: ") + std::strerror(errno) + ".");
    return {FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::vector<std::string> childEnvironment(const ProcessTools::Options& options) {
    std::vector<std::string> entries = environmentSnapshot();
    auto replace = [&entries](std::string_view name, std::string entry) {
        std::erase_if(entries, [name](const std::string& existing) {
            return existing.size() > name.size() && existing.compare(0, name.size(), name) == 0 &&
                   existing[name.size()] == '=';
        });
        entries.push_back(std::move(entry));
    };
    std::string_view ownPath;
    for (const std::string& entry : entries) {
        if (entry.starts_with("PATH=")) ownPath = std::string_view(entry).substr(5);
    }
    replace("PATH", "PATH=" + programSearchPath(ownPath));
    for (const auto& [name, value] : options.environment) {
        assert(!name.empty() && name.find('=') == std::string::npos && "environment names hold no '='");
        replace(name, name + "=" + value);
    }
    return entries;
}

std::int32_t statusFromWait(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 128;
}

/// posix_spawn attributes and file actions, destroyed on every exit.
struct SpawnSetup {
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

[[noreturn]] void throwLaunchFailure(const std::string& executable,
                                     const std::optional<std::string>& directory, int code) {
    std::string message = "Could not start '" + executable + "'";
    if (directory) message += " in '" + *directory + "'";
    throw StepFailure(message + ": " + std::strerror(code) + ".");
}

/// Starts the program in a process group of its own, with default signal handling, no blocked signal
/// and no descriptor of the application besides the three standard streams, which `actions` sets up.
/// Throws StepFailure naming the path (and the folder) and the system's reason.
pid_t spawnInOwnGroup(const std::string& executable, const std::vector<std::string>& arguments,
                      SpawnSetup& setup, const std::optional<std::string>& directory,
                      std::vector<std::string> environment) {
    posix_spawn_file_actions_t* actions = &setup.actions;
    if (directory) posix_spawn_file_actions_addchdir_np(actions, directory->c_str());
    // Descriptors opened elsewhere without close-on-exec must not leak into the program either.
    posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);

    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal :
         {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setsigmask(&setup.attributes, &noneBlocked);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawnError =
        ::posix_spawn(&pid, executable.c_str(), actions, &setup.attributes, argv.data(), envp.data());
    if (spawnError != 0) throwLaunchFailure(executable, directory, spawnError);
    return pid;
}

Clock::duration spanOf(double seconds) {
    // Callers bound the time-out; this only keeps the conversion defined for odd values.
    const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e9) : (seconds > 0 ? 1e9 : 0.0);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

/// Reads once from a readable pipe; false at the end of the stream or on an error.
bool readChunk(FileDescriptor& fd, char* buffer, ProcessTools::OutputCollector& collector, bool error) {
    const ssize_t count = ::read(fd.get(), buffer, kChunkSize);
    if (count > 0) {
        collector.append(std::string_view(buffer, static_cast<std::size_t>(count)), error);
        return true;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    fd.reset();
    return false;
}

// After the program ended, reads exactly what the pipe held at that moment, so a background process
// that keeps the pipe open (or keeps writing) cannot hold the call.
void drainRemaining(FileDescriptor& fd, char* buffer, ProcessTools::OutputCollector& collector, bool error) {
    if (!fd.valid()) return;
    int pending = 0;
    if (::ioctl(fd.get(), FIONREAD, &pending) != 0) return;
    while (pending > 0) {
        const ssize_t count = ::read(fd.get(), buffer, std::min<std::size_t>(kChunkSize, pending));
        if (count <= 0) {
            if (count < 0 && errno == EINTR) continue;
            break;
        }
        collector.append(std::string_view(buffer, static_cast<std::size_t>(count)), error);
        pending -= static_cast<int>(count);
    }
    fd.reset();
}

} // namespace

void ProcessTools::OutputCollector::append(std::string_view chunk, bool error) {
    if (chunk.empty()) return;
    (error ? m_error : m_output).append(chunk);
    if (m_output.size() + m_error.size() > m_limit) m_overflow = true;
}

ProcessTools::Child::Child(pid_t pid, std::string treeMark)
    : m_pid(pid)
    , m_processFd(openProcessDescriptor(pid))
    , m_treeMark(std::move(treeMark))
    , m_reaped(false) {}

ProcessTools::Child::Child(Child&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_processFd(std::move(other.m_processFd))
    , m_treeMark(std::move(other.m_treeMark))
    , m_reaped(std::exchange(other.m_reaped, true)) {}

ProcessTools::Child& ProcessTools::Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        if (!m_reaped) stop();
        m_pid = std::exchange(other.m_pid, -1);
        m_processFd = std::move(other.m_processFd);
        m_treeMark = std::move(other.m_treeMark);
        m_reaped = std::exchange(other.m_reaped, true);
    }
    return *this;
}

ProcessTools::Child::~Child() {
    if (!m_reaped) stop();
}

bool ProcessTools::Child::isRunning() const {
    if (m_reaped) return false;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        return info.si_pid != m_pid;
    // Reaped elsewhere (SIGCHLD ignored by other code): the program is gone.
    return errno != ECHILD;
}

void ProcessTools::Child::signalGroup(int signal) const {
    // The unreaped leader keeps the group id reserved, so this cannot reach an unrelated group.
    if (!m_reaped) ::killpg(m_pid, signal);
}

void ProcessTools::Child::stop() {
    if (m_reaped) return;
    // The group alone misses processes that made a session or group of their own (a browser's crash
    // handlers do). They are found before anything is signalled: once the program ends, its children
    // pass to another parent and are no longer its descendants (the mark still finds them).
    const std::vector<PinnedProcess> tree = findProcessTree(m_pid, m_treeMark);
    signalGroup(SIGTERM);
    signalEach(tree, SIGTERM);
    waitForEnd(Clock::now() + kTerminationGrace);
    // Also ends members that ignored SIGTERM or outlived the leader.
    signalGroup(SIGKILL);
    signalEach(tree, SIGKILL);
    // And those started during the grace outside the group.
    signalEach(findProcessTree(m_pid, m_treeMark), SIGKILL);
    reap();
}

std::int32_t ProcessTools::Child::reap() {
    if (m_reaped) return -1;
    int waitStatus = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(m_pid, &waitStatus, 0);
    } while (waited < 0 && errno == EINTR);
    m_reaped = true;
    // Only when something else reaped the child (SIGCHLD ignored elsewhere) is the status unknown; it
    // must not read as success.
    return waited == m_pid ? statusFromWait(waitStatus) : -1;
}

void ProcessTools::Child::waitForEnd(Clock::time_point until) const {
    while (isRunning()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return;
        if (m_processFd.valid()) {
            // A readable descriptor means the program has ended, even where waitid cannot see it
            // (children reaped elsewhere); going round again would only spin.
            pollfd entry{m_processFd.get(), POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left)) == 1) return;
        } else {
            ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left, 5)));
        }
    }
}

ProcessTools::Child ProcessTools::start(const std::string& executable,
                                        const std::vector<std::string>& arguments) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string mark = newProcessTreeMark();
    std::vector<std::string> environment = environmentSnapshot();
    const std::string_view markName = kProcessTreeMarkVariable;
    std::erase_if(environment, [markName](const std::string& entry) {
        return entry.size() > markName.size() && entry.starts_with(markName) && entry[markName.size()] == '=';
    });
    environment.push_back(std::string(markName) + "=" + mark);
    return Child(spawnInOwnGroup(executable, arguments, setup, std::nullopt, std::move(environment)),
                 std::move(mark));
}

std::string ProcessTools::childSearchPath() {
    return programSearchPath(getEnvironment("PATH").value_or(""));
}

std::optional<std::string> ProcessTools::find(std::string_view name) {
    return findProgram(name);
}

ProcessTools::Result ProcessTools::run(const std::string& executable,
                                       const std::vector<std::string>& arguments, const Options& options,
                                       std::stop_token stop) {
    throwIfStopped(stop);

    Pipe out = makePipe();
    Pipe err = makePipe();
    std::optional<Pipe> in;
    if (options.input) in = makePipe();

    SpawnSetup setup;
    posix_spawn_file_actions_t* actions = &setup.actions;
    if (in) {
        posix_spawn_file_actions_adddup2(actions, in->read.get(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions, err.write.get(), STDERR_FILENO);
    Child child(spawnInOwnGroup(executable, arguments, setup, options.directory, childEnvironment(options)),
                {});

    // The output ends stay blocking: they are read only once poll says so, and this call is their only
    // reader, so a read never waits.
    out.write.reset();
    err.write.reset();
    FileDescriptor input;
    if (in) {
        in->read.reset();
        input = std::move(in->write);
        setNonBlocking(input.get());
    }

    // A token that can never be stopped needs nothing to wake the loop.
    FileDescriptor wake(stop.stop_possible() ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1);
    const auto wakeUp = [fd = wake.get()] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    };
    std::optional<std::stop_callback<decltype(wakeUp)>> notify;
    if (wake.valid()) notify.emplace(stop, wakeUp);

    OutputCollector collector(options.outputLimit);
    const std::unique_ptr<char[]> buffer(new char[kChunkSize]);
    const std::string_view pendingInput =
        options.input ? std::string_view(*options.input) : std::string_view();
    std::size_t inputWritten = 0;
    const Clock::duration span = spanOf(options.timeout);
    Clock::time_point deadline = Clock::now() + span;
    bool ended = false;

    for (;;) {
        if (ended || (child.processDescriptor() < 0 && !child.isRunning())) break;
        const bool stopped = stop.stop_requested();
        const bool late = !stopped && Clock::now() >= deadline;
        if (stopped || late || collector.overflow()) {
            // A program that has already ended gets its result, whatever arrived meanwhile: the exit is
            // looked at first, as on every round.
            if (!child.isRunning()) break;
            if (stopped) throw Cancelled{}; // the Child guard stops the group
            if (late) throw StepFailure("Process timed out and was stopped.");
            throw StepFailure("Process output exceeds " + std::to_string(options.outputLimit / 1'048'576) +
                              " MiB.");
        }

        std::array<pollfd, 5> entries{};
        std::size_t count = 0;
        auto watch = [&](int fd, short events) -> pollfd* {
            if (fd < 0) return nullptr;
            entries[count] = {fd, events, 0};
            return &entries[count++];
        };
        const std::size_t outIndex = count;
        const bool watchOut = watch(out.read.get(), POLLIN) != nullptr;
        const std::size_t errIndex = count;
        const bool watchErr = watch(err.read.get(), POLLIN) != nullptr;
        const std::size_t inIndex = count;
        const bool watchIn = watch(input.get(), POLLOUT) != nullptr;
        const std::size_t processIndex = count;
        const bool watchProcess = watch(child.processDescriptor(), POLLIN) != nullptr;
        watch(wake.get(), POLLIN);

        int waitMs = millisecondsUntil(deadline);
        if (!watchProcess || (!wake.valid() && stop.stop_possible()))
            waitMs = std::min(waitMs, kFallbackPollMs);
        const int ready = ::poll(entries.data(), count, waitMs);
        if (ready <= 0) continue;

        if (watchOut && entries[outIndex].revents != 0) readChunk(out.read, buffer.get(), collector, false);
        if (watchErr && entries[errIndex].revents != 0) readChunk(err.read, buffer.get(), collector, true);
        if (watchIn && entries[inIndex].revents != 0) {
            const std::size_t size = std::min(kChunkSize, pendingInput.size() - inputWritten);
            const ssize_t written =
                size == 0 ? 0 : ::write(input.get(), pendingInput.data() + inputWritten, size);
            if (written > 0) inputWritten += static_cast<std::size_t>(written);
            // A program that closed its input (or exited) simply gets no more; closing errors are ignored.
            const bool failed = written < 0 && errno != EAGAIN && errno != EINTR;
            if (failed || inputWritten == pendingInput.size()) {
                input.reset();
                deadline = Clock::now() + span;
            }
        }
        if (watchProcess && entries[processIndex].revents != 0) ended = true;
    }

    // The program has ended: anything it wrote is already in the pipes.
    const std::int32_t status = child.reap();
    drainRemaining(out.read, buffer.get(), collector, false);
    drainRemaining(err.read, buffer.get(), collector, true);

    Result result;
    result.status = status;
    result.outputData = collector.takeOutput();
    result.output = decodeUTF8Lossy(result.outputData);
    result.error = decodeUTF8Lossy(collector.takeError());
    return result;
}

} // namespace vantrel
