// Support/Paths.h: lexical path handling shared by every step that takes a path.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

/// The user's home folder ($HOME, else the password database entry).
[[nodiscard]] std::string homeFolder();

/// Expands a leading "~" or "~/..." to the home folder and "~user/..." to that user's home;
/// any other text comes back unchanged.
[[nodiscard]] std::string expandTilde(std::string_view path);

/// Lexical normalisation: collapses repeated "/", removes "." components, resolves ".." against the
/// preceding component (never above "/" for absolute paths) and drops a trailing "/" (except for "/").
/// Does not touch the file system.
[[nodiscard]] std::string standardizedPath(std::string_view path);

/// The path rule of path properties: leading tilde expanded, made absolute against the current working
/// folder, then `standardizedPath`.
[[nodiscard]] std::string resolvedPath(std::string_view path);

/// The last path component ("" for "/").
[[nodiscard]] std::string lastPathComponent(std::string_view path);
/// Everything before the last component, standardised ("/" for a top-level entry).
[[nodiscard]] std::string parentPath(std::string_view path);

} // namespace vantrel
