// Support/Files.h: whole-file reads with a bound, atomic whole-file writes, file name patterns.
#pragma once

#include "VantrelCore/Support/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

/// Reads at most `maxBytes` bytes of a regular file (a FIFO, device or folder gives nothing, and so
/// does any open or read error). The result holds maxBytes + 1 bytes or fewer; callers check
/// `size() > limit` to detect an over-size file without reading it whole.
[[nodiscard]] std::optional<std::string> readRegularFile(std::string_view path, std::size_t maxBytes);

/// Opens a regular file for reading, following symbolic links (a FIFO is never waited on; a FIFO,
/// device or folder gives no descriptor, and so does any open error). The descriptor is closed on exec.
[[nodiscard]] FileDescriptor openRegularFile(std::string_view path);

/// Reads exactly `out.size()` bytes at `offset` of an open file without using or moving its position,
/// so several threads may read one descriptor. False when the file ends first or a read fails.
[[nodiscard]] bool readFileAt(int fd, std::uint64_t offset, std::span<char> out);

/// Writes the bytes to a temporary file in the target's folder, flushes it and renames it over the
/// target, so a reader sees the old or the new content, never a part. An existing target keeps its
/// permission bits. Throws std::system_error on failure; the target is then untouched.
void writeFileAtomically(std::string_view path, std::string_view bytes);

/// Takes a file's content piece by piece, in order.
using ContentSink = std::function<void(std::string_view)>;

/// As above, with the content handed over in pieces, so that it need never be whole in memory: `write`
/// is called once, with a sink that writes each piece before it returns. What `write` throws leaves the
/// target untouched and is passed on.
void writeFileAtomically(std::string_view path, const std::function<void(const ContentSink&)>& write);

/// Whether a file name matches a shell file name pattern ("*.txt", "report-?.csv", "[ab]*"), both
/// UTF-8, taken character by character whatever locale the program runs with: a "?" matches one
/// accented letter, never one byte of it. No flags: a leading "." and "/" are ordinary characters.
[[nodiscard]] bool fileNameMatches(const std::string& pattern, const std::string& name);

} // namespace vantrel
