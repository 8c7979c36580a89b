// DataActivities/ProcessTreeInternal.cpp: finding a started program's processes in /proc (parent links and
// the inherited mark) and signalling them through process descriptors.
#include "VantrelCore/DataActivities/ProcessTreeInternal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>

namespace vantrel {

namespace {

struct ProcessStat {
    pid_t parent = 0;
    unsigned long long startTime = 0;
    bool zombie = false;
};

std::optional<std::string> readProcFile(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            return text;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

// "pid (comm) state ppid pgrp session ... starttime ...": the command may hold spaces and parentheses,
// so the fields are counted from the last ")". The start time is the 20th field after it.
std::optional<ProcessStat> readStat(pid_t pid) {
    const std::optional<std::string> text = readProcFile(pid, "stat");
    if (!text) return std::nullopt;
    const std::size_t close = text->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    ProcessStat stat;
    std::size_t position = close + 1;
    for (int field = 1; field <= 20; ++field) {
        while (position < text->size() && (*text)[position] == ' ')
            ++position;
        const std::size_t end = std::min(text->find(' ', position), text->size());
        if (position >= end) return std::nullopt;
        const char* first = text->data() + position;
        const char* last = text->data() + end;
        if (field == 1) stat.zombie = *first == 'Z' || *first == 'X';
        if (field == 2 && std::from_chars(first, last, stat.parent).ec != std::errc()) return std::nullopt;
        if (field == 20 && std::from_chars(first, last, stat.startTime).ec != std::errc())
            return std::nullopt;
        position = end;
    }
    return stat;
}

bool holdsMark(pid_t pid, std::string_view mark) {
    const std::optional<std::string> environment = readProcFile(pid, "environ");
    if (!environment) return false;
    const std::string entry = std::string(kProcessTreeMarkVariable) + "=" + std::string(mark);
    // Entries are separated (and usually ended) by NUL; the mark must be a whole entry.
    const std::string wrapped = std::string(1, '\0') + *environment + std::string(1, '\0');
    return wrapped.find(std::string(1, '\0') + entry + std::string(1, '\0')) != std::string::npos;
}

std::vector<pid_t> processIds() {
    std::vector<pid_t> ids;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) return ids;
    while (const dirent* entry = ::readdir(proc.get())) {
        pid_t pid = 0;
        const std::string_view name = entry->d_name;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (error == std::errc() && end == name.data() + name.size() && pid > 0) ids.push_back(pid);
    }
    return ids;
}

} // namespace

int openProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    // A process descriptor is always close-on-exec.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) return static_cast<int>(fd);
#else
    (void)pid;
#endif
    return -1;
}

std::string newProcessTreeMark() {
    static std::atomic<unsigned long long> counter = 0;
    static const unsigned long long salt = [] {
        std::random_device seed;
        return (static_cast<unsigned long long>(seed()) << 32) ^ seed();
    }();
    char text[64];
    std::snprintf(text, sizeof text, "%d-%llu-%016llx", static_cast<int>(::getpid()), ++counter, salt);
    return text;
}

std::vector<PinnedProcess> findProcessTree(pid_t root, std::string_view mark) {
    std::map<pid_t, ProcessStat> stats;
    std::multimap<pid_t, pid_t> children;
    std::set<pid_t> found;
    for (const pid_t pid : processIds()) {
        const std::optional<ProcessStat> stat = readStat(pid);
        if (!stat || pid == root) continue;
        stats.emplace(pid, *stat);
        children.emplace(stat->parent, pid);
        if (!mark.empty() && !stat->zombie && holdsMark(pid, mark)) found.insert(pid);
    }
    std::set<pid_t> descendants;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto child = first; child != last; ++child) {
            if (descendants.insert(child->second).second) pending.push_back(child->second);
        }
    }
    found.insert(descendants.begin(), descendants.end());

    std::vector<PinnedProcess> pinned;
    for (const pid_t pid : found) {
        const ProcessStat& seen = stats.at(pid);
        if (seen.zombie) continue;
        PinnedProcess process{pid, seen.startTime, FileDescriptor(openProcessDescriptor(pid))};
        // Checked once the descriptor is open: from then on the id cannot pass to another process, so
        // an unchanged start time means the descriptor holds the process the scan saw.
        const std::optional<ProcessStat> now = readStat(pid);
        if (!now || now->startTime != seen.startTime || now->zombie) continue;
        pinned.push_back(std::move(process));
    }
    return pinned;
}

void signalEach(const std::vector<PinnedProcess>& processes, int signal) {
    for (const PinnedProcess& process : processes) {
#ifdef SYS_pidfd_send_signal
        if (process.descriptor.valid()) {
            ::syscall(SYS_pidfd_send_signal, process.descriptor.get(), signal, nullptr, 0);
            continue;
        }
#endif
        const std::optional<ProcessStat> now = readStat(process.pid);
        if (now && now->startTime == process.startTime && !now->zombie) ::kill(process.pid, signal);
    }
}

} // namespace vantrel
