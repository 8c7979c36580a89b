// fuzz/DesktopEntryFuzz.cpp: desktop-entry files as the workspace reads them from the data folders, a
// name asked for and a running window's class. Input: the name, a NUL byte, the window class, a NUL
// byte, then the entries' files, each after a record separator (0x1E; the files may hold NUL bytes).
// The first byte of the name also says how big the first file is made on disk, around the 1 MiB cap.
// An Exec line becomes an argv that starts with a program and ends with the given arguments, or
// nothing; a file is the entry its text parses to, and none beyond the cap; the entry found by a name is
// the first whose Name equals it ignoring case, else the first whose GenericName does, never one that
// needs a terminal; a window is described by the first entry of its class, else by the first whose
// program is the window's.
#include "Platform/X11/DesktopEntry.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/Text.h"

#include "FuzzCheck.h"
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

using namespace vantrel;

namespace {

constexpr std::size_t kCap = 1 << 20;

// One file for the whole campaign, rewritten for each input and removed when the program ends.
struct EntryFile {
    std::string path;
    EntryFile() {
        path = (std::filesystem::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
        const int fd = ::mkstemps(path.data(), 0);
        if (fd >= 0) ::close(fd);
    }
    ~EntryFile() { ::unlink(path.c_str()); }
};

const std::string& entryFile() {
    static const EntryFile file;
    return file.path;
}

// The entry file as it lies on disk: the text, then (for some inputs) comment lines that bring it to
// within a few bytes of the cap on either side.
std::string onDisk(std::string_view text, std::uint8_t shape) {
    std::string bytes(text);
    if ((shape & 0x80) == 0 || bytes.size() + 16 > kCap) return bytes;
    const std::size_t target = kCap - 2 + (shape & 3); // cap - 2 … cap + 1
    bytes += "\n#";
    bytes.append(target - bytes.size(), 'x');
    return bytes;
}

bool sameName(const std::string& field, const std::string& wanted) {
    return !field.empty() && lowercased(field) == wanted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    const std::size_t firstNul = input.find('\0');
    const std::string asked(input.substr(0, firstNul));
    std::string_view rest =
        firstNul == std::string_view::npos ? std::string_view() : input.substr(firstNul + 1);
    const std::size_t secondNul = rest.find('\0');
    const std::string wmClass(rest.substr(0, secondNul));
    rest = secondNul == std::string_view::npos ? std::string_view() : rest.substr(secondNul + 1);

    std::vector<std::string_view> files;
    for (std::size_t start = 0; start <= rest.size() && !rest.empty();) {
        const std::size_t end = std::min(rest.find('\x1e', start), rest.size());
        files.push_back(rest.substr(start, end - start));
        start = end + 1;
    }

    std::vector<DesktopEntry> entries;
    const std::vector<std::string> arguments = {"a b", ""};
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string id = "e" + std::to_string(i);
        const std::string path = "/apps/" + id + ".desktop";
        auto entry = DesktopEntry::parse(files[i], id, path);
        if (i == 0) {
            // The first file is read from disk as the workspace reads every entry.
            const std::string bytes = onDisk(files[i], asked.empty() ? 0 : std::uint8_t(asked[0]));
            std::ofstream(entryFile(), std::ios::binary | std::ios::trunc) << bytes;
            auto read = DesktopEntry::read(entryFile(), id);
            if (read) read->path = path;
            const bool fits = bytes.size() <= kCap;
            fuzz::check(read == (fits ? DesktopEntry::parse(bytes, id, path) : std::nullopt),
                        "a file is the entry its text parses to, and none beyond the cap",
                        std::to_string(bytes.size()), read ? read->name : "<none>");
        }
        if (!entry) continue;
        if (const auto argv = entry->launchArguments(arguments)) {
            fuzz::check(argv->size() > arguments.size() && !argv->front().empty(), "a launch names a program",
                        entry->exec);
            fuzz::check(std::equal(arguments.begin(), arguments.end(), argv->end() - 2),
                        "the given arguments come last, one entry each", entry->exec);
        }
        entries.push_back(std::move(*entry));
    }

    // Found by a name: the first entry of that name, else the first of that kind, ignoring case, and
    // never one that runs in a terminal.
    const std::string wanted = lowercased(asked);
    const auto usable = [](const DesktopEntry& entry) { return !entry.terminal; };
    const auto byName = std::find_if(entries.begin(), entries.end(), [&](const DesktopEntry& entry) {
        return usable(entry) && sameName(entry.name, wanted);
    });
    const auto byKind = std::find_if(entries.begin(), entries.end(), [&](const DesktopEntry& entry) {
        return usable(entry) && sameName(entry.genericName, wanted);
    });
    const DesktopEntry* expected = byName != entries.end()   ? &*byName
                                   : byKind != entries.end() ? &*byKind
                                                             : nullptr;
    const DesktopEntry* found = entryNamed(entries, asked);
    fuzz::check(found == expected, "found by its name first, then by its kind, first in order", asked,
                found ? found->id : "<none>");
    fuzz::check(entryNamed(entries, wanted) == found, "a name is found whatever its case", asked, wanted);

    // A window of this class and of the shell's program: the first entry of its class, else the first
    // whose Exec program is that program, and the identity it reports comes from that entry.
    static const std::string executable = ProcessTools::find("sh").value_or("/bin/sh");
    const auto runs = [&](const DesktopEntry& entry) {
        const auto argv = entry.launchArguments({});
        if (!argv) return false;
        const auto program = argv->front().find('/') == std::string::npos ? ProcessTools::find(argv->front())
                                                                          : std::optional(argv->front());
        std::error_code error;
        return program && std::filesystem::equivalent(*program, executable, error);
    };
    const auto byClass = std::find_if(entries.begin(), entries.end(), [&](const DesktopEntry& entry) {
        return !wmClass.empty() && entry.startupWMClass == wmClass;
    });
    const auto byProgram = std::find_if(entries.begin(), entries.end(), runs);
    const DesktopEntry* describing = byClass != entries.end()     ? &*byClass
                                     : byProgram != entries.end() ? &*byProgram
                                                                  : nullptr;
    const DesktopEntry* matched = matchingEntry(entries, wmClass, executable);
    fuzz::check(matched == describing, "a window is described by its class's entry, else its program's",
                wmClass, matched ? matched->id : "<none>");
    const ApplicationIdentity identity = applicationIdentity(entries, wmClass, executable, std::nullopt);
    if (matched != nullptr) {
        fuzz::check(identity == ApplicationIdentity{matched->id, matched->name},
                    "the entry names the window");
    } else {
        fuzz::check(identity == ApplicationIdentity{wmClass, "sh"}, "without an entry, its class and program",
                    wmClass, identity.bundleId + " / " + identity.name);
    }
    return 0;
}
