// Platform/X11/DesktopEntry.h: XDG desktop entries: reading one, and turning its Exec line into an argv.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The keys of a desktop entry's "[Desktop Entry]" group that the workspace uses (unlocalised values).
struct DesktopEntry {
    std::string id;   // "org.example.Editor.desktop" names "org.example.Editor"
    std::string path; // the file
    std::string name;
    std::string genericName; // what kind of application it is ("Text Editor"); empty when not stated
    std::string exec;
    std::string icon;
    std::optional<std::string> startupWMClass;
    bool terminal = false; // runs inside a terminal, so it shows no window of its own when started here
    bool operator==(const DesktopEntry&) const = default;

    /// Parses the file's text; nothing when it has no "[Desktop Entry]" group with a Name, or when it is
    /// Hidden (an entry the user deleted, which also hides entries of the same id further down the
    /// data folders). The string escapes (\s, \n, \t, \r, \\) of values are undone.
    [[nodiscard]] static std::optional<DesktopEntry> parse(std::string_view text, std::string id,
                                                           std::string path);
    /// Reads and parses the file; nothing when it cannot be read or parsed, or is bigger than 1 MiB.
    [[nodiscard]] static std::optional<DesktopEntry> read(const std::string& path, std::string id);

    /// The program and its arguments by the desktop-entry rules: the Exec line split at spaces outside
    /// double quotes (inside them \" \` \$ \\ stand for the character), field codes expanded (%% a
    /// percent sign, %i "--icon" and the icon when there is one, %c the name, %k the file; the file
    /// and URL codes %f %F %u %U and the deprecated ones removed), then the given arguments appended
    /// one entry each. Nothing for an unknown field code, an unfinished quote or an empty line. No
    /// shell ever sees the line, so ";", "|" and "$" are plain characters.
    [[nodiscard]] std::optional<std::vector<std::string>>
    launchArguments(const std::vector<std::string>& arguments) const;
};

/// The entry that opens the application known by this name: the first whose Name is the name, else the
/// first whose GenericName is it ("Text Editor" finds the installed editor), in the order given (the
/// data folders' order); case is ignored (root-locale lower case). Entries that run in a terminal are passed
/// over: started here they would show nothing. Absent when none.
[[nodiscard]] const DesktopEntry* entryNamed(const std::vector<DesktopEntry>& entries, std::string_view name);

/// What the workspace reports of a running application: its bundle identifier and shown name.
struct ApplicationIdentity {
    std::string bundleId;
    std::string name;
    bool operator==(const ApplicationIdentity&) const = default;
};

/// The entry that describes a running application: the first whose StartupWMClass equals the window's
/// `WM_CLASS` class, else the first whose Exec program is the process's executable. Absent when none.
[[nodiscard]] const DesktopEntry* matchingEntry(const std::vector<DesktopEntry>& entries,
                                                std::string_view wmClass, const std::string& executable);

/// The bundle identifier is the matching entry's id, else the `WM_CLASS` class; the name is the
/// entry's Name, else the accessibility name (when known and not empty), else the executable's name.
[[nodiscard]] ApplicationIdentity applicationIdentity(const std::vector<DesktopEntry>& entries,
                                                      std::string_view wmClass, const std::string& executable,
                                                      const std::optional<std::string>& accessibilityName);

} // namespace vantrel
