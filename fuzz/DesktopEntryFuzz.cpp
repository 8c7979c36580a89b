// fuzz/DesktopEntryFuzz.cpp: a desktop-entry file as the workspace reads it, then a name asked for. An
// Exec line becomes an argv that starts with a program and ends with the given arguments, or nothing;
// an entry is found by a name only through its own name or its kind, and never when it needs a terminal.
#include "Platform/X11/DesktopEntry.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = fuzz::pieces(fuzz::bytes(data, size));
    const std::string asked(pieces.size() > 1 ? pieces[1] : std::string_view("Text Editor"));
    const auto entry = DesktopEntry::parse(pieces[0], "fuzz", "/apps/fuzz.desktop");
    if (!entry) return 0;
    const std::vector<std::string> arguments = {"a b", ""};
    if (const auto argv = entry->launchArguments(arguments)) {
        fuzz::check(argv->size() > arguments.size() && !argv->front().empty(), "a launch names a program",
                    entry->exec);
        fuzz::check(std::equal(arguments.begin(), arguments.end(), argv->end() - 2),
                    "the given arguments come last, one entry each", entry->exec);
    }
    const std::vector<DesktopEntry> entries = {*entry};
    if (const DesktopEntry* found = entryNamed(entries, asked)) {
        fuzz::check(!found->terminal, "an entry found by name opens a window of its own");
        fuzz::check(found->name == asked || found->genericName == asked, "found by its name or its kind",
                    asked, found->name + " / " + found->genericName);
    }
    return 0;
}
