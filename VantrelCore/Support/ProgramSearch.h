// Support/ProgramSearch.h: where outside programs are found by name, for every part that starts one or
// asks whether one is installed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// Searched after `PATH` by `findProgram`, and appended to the `PATH` of every program the steps start.
inline constexpr std::array<std::string_view, 6> kProgramFolders = {
    "/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"};

/// The full path of the first regular file named `name` that the user may execute, searched in the
/// absolute folders of `PATH` (empty and relative entries skipped), then in `kProgramFolders`.
/// Nothing when none is found or the name is empty or holds a "/". Never fails.
[[nodiscard]] std::optional<std::string> findProgram(std::string_view name);

/// The absolute entries of the `PATH` value, then `kProgramFolders`, joined with ":" (no empty entry):
/// a program started with it finds what `findProgram` finds.
[[nodiscard]] std::string programSearchPath(std::string_view path);

} // namespace vantrel
