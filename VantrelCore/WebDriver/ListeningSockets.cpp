// WebDriver/ListeningSockets.cpp: the listening sockets of a loopback port and their holders, from /proc.
#include "VantrelCore/WebDriver/ListeningSockets.h"

#include "VantrelCore/Support/Files.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace vantrel {

namespace {

// Large enough for the socket tables of a busy machine; a longer table is read in part.
constexpr std::size_t kTableLimit = 64 * 1024 * 1024;
constexpr std::string_view kListening = "0A";

// Local addresses (as the tables write them) that take connections to 127.0.0.1: the address itself and
// every address, over IPv4 and over IPv6 (a dual-stack socket takes IPv4 connections too).
bool takesLoopback(std::string_view address) {
    return address == "0100007F" || address == "00000000" || address == "00000000000000000000000000000000" ||
           address == "0000000000000000FFFF00000100007F";
}

// The inodes of the listening sockets that take connections to 127.0.0.1:port; nothing when neither table
// can be read.
std::optional<std::set<std::string>> listeners(int port) {
    std::optional<std::set<std::string>> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const std::optional<std::string> text = readRegularFile(table, kTableLimit);
        if (!text) continue;
        if (!inodes) inodes.emplace();
        std::istringstream lines(*text);
        std::string line;
        std::getline(lines, line); // the heading
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
                inode;
            const std::size_t colon = local.find(':');
            if (state != kListening || colon == std::string::npos) continue;
            unsigned long localPort = 0;
            try {
                localPort = std::stoul(local.substr(colon + 1), nullptr, 16);
            } catch (const std::exception&) {
                continue;
            }
            if (static_cast<int>(localPort) == port &&
                takesLoopback(std::string_view(local).substr(0, colon)))
                inodes->insert(inode);
        }
    }
    return inodes;
}

// The process group of a process; nothing for one that is gone or a zombie.
std::optional<pid_t> liveGroupOf(const std::string& pid) {
    const std::optional<std::string> stat = readRegularFile("/proc/" + pid + "/stat", 4096);
    if (!stat) return std::nullopt;
    // pid (command) state parent group ...: the command may hold spaces and parentheses.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    if (!(fields >> state >> parent >> group) || state == 'Z' || state == 'X') return std::nullopt;
    return group;
}

// The socket inodes among the process's descriptors.
std::set<std::string> socketsOf(const std::string& pid) {
    std::set<std::string> inodes;
    const std::string folder = "/proc/" + pid + "/fd";
    DIR* descriptors = ::opendir(folder.c_str());
    if (descriptors == nullptr) return inodes;
    while (const dirent* entry = ::readdir(descriptors)) {
        char target[128];
        const std::string link = folder + "/" + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        const std::string_view text(target, static_cast<std::size_t>(length));
        if (text.starts_with("socket:[") && text.ends_with("]"))
            inodes.emplace(text.substr(8, text.size() - 9));
    }
    ::closedir(descriptors);
    return inodes;
}

} // namespace

std::optional<bool> isPortHeldByGroup(int port, pid_t group) {
    std::optional<std::set<std::string>> open = listeners(port);
    if (!open) return std::nullopt;
    if (open->empty()) return false;
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return std::nullopt;
    bool held = false;
    while (const dirent* entry = ::readdir(processes)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (liveGroupOf(pid) != group) continue;
        for (const std::string& inode : socketsOf(pid))
            held = open->erase(inode) > 0 || held;
    }
    ::closedir(processes);
    // Whatever the group does not hold is held by another program (or is on its way out).
    return held && open->empty();
}

} // namespace vantrel
