// Support/Files.h: whole-file reads with a bound, atomic whole-file writes, file name patterns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// Reads at most `maxBytes` bytes of a regular file (a FIFO, device or folder gives nothing, and so
/// does any open or read error). The result holds maxBytes + 1 bytes or fewer; callers check
/// `size() > limit` to detect an over-size file without reading it whole.
[[nodiscard]] std::optional<std::string> readRegularFile(std::string_view path, std::size_t maxBytes);

/// Writes the bytes to a temporary file in the target's folder, flushes it and renames it over the
/// target, so a reader sees the old or the new content, never a part. An existing target keeps its
/// permission bits. Throws std::system_error on failure; the target is then untouched.
void writeFileAtomically(std::string_view path, std::string_view bytes);

/// Whether a file name matches a shell file name pattern ("*.txt", "report-?.csv", "[ab]*"), both
/// UTF-8, taken character by character whatever locale the program runs with: a "?" matches one
/// accented letter, never one byte of it. No flags: a leading "." and "/" are ordinary characters.
[[nodiscard]] bool fileNameMatches(const std::string& pattern, const std::string& name);

} // namespace vantrel
