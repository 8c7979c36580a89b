// Support/Files.cpp: bounded reads of regular files, atomic whole-file writes and name patterns on POSIX.
#include "VantrelCore/Support/Files.h"

#include "VantrelCore/Support/FileDescriptor.h"
#include "VantrelCore/Support/UUID.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace vantrel {
namespace {

// fnmatch reads names in the character encoding of the thread's locale. Names and patterns are UTF-8, so
// they match under a UTF-8 character type for the call: in the C locale a "?" would match one byte of
// an accented letter, and a bracket holding one would match nothing.
class UTF8Matching {
public:
    UTF8Matching() {
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (utf8 != locale_t{}) m_previous = ::uselocale(utf8);
    }
    ~UTF8Matching() {
        if (m_previous != locale_t{}) ::uselocale(m_previous);
    }
    UTF8Matching(const UTF8Matching&) = delete;
    UTF8Matching& operator=(const UTF8Matching&) = delete;

private:
    locale_t m_previous{};
};

// The new content staged beside its target under a temporary name; removed on every exit unless the
// rename made it the target.
class StagedReplacement {
public:
    explicit StagedReplacement(std::string path)
        : m_path(std::move(path)) {}
    ~StagedReplacement() {
        if (!m_kept) ::unlink(m_path.c_str());
    }
    StagedReplacement(const StagedReplacement&) = delete;
    StagedReplacement& operator=(const StagedReplacement&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Takes errno before the message is built, as building it may allocate and change errno.
[[noreturn]] void failWithErrno(std::string_view what, const std::string& path) {
    const int error = errno;
    fail(error, std::string(what) + path);
}

bool hasNul(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A link is written through, so the link stays and its target gets the new content.
std::string writeTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

} // namespace

FileDescriptor openRegularFile(std::string_view path) {
    if (path.empty() || hasNul(path)) return FileDescriptor();
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; regular files ignore it.
    FileDescriptor fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) return fd;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileDescriptor();
    return fd;
}

bool readFileAt(int fd, std::uint64_t offset, std::span<char> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        constexpr auto kLastOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
        if (offset > kLastOffset || filled > kLastOffset - offset) return false;
        const ssize_t count =
            ::pread(fd, out.data() + filled, out.size() - filled, static_cast<off_t>(offset + filled));
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (count == 0) return false;
        filled += static_cast<std::size_t>(count);
    }
    return true;
}

std::optional<std::string> readRegularFile(std::string_view path, std::size_t maxBytes) {
    const FileDescriptor fd = openRegularFile(path);
    if (!fd.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::nullopt;

    const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::string content;
    const auto expected = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
    content.resize(std::min(limit, expected + 1));
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == content.size()) content.resize(std::min(limit, content.size() * 2 + 4096));
        const ssize_t count = ::read(fd.get(), content.data() + filled, content.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    content.resize(filled);
    return content;
}

void writeFileAtomically(std::string_view path, std::string_view bytes) {
    writeFileAtomically(path, [bytes](const ContentSink& sink) { sink(bytes); });
}

void writeFileAtomically(std::string_view pathText, const std::function<void(const ContentSink&)>& write) {
    if (pathText.empty() || hasNul(pathText)) fail(EINVAL, "Invalid file path");
    const std::string path = writeTarget(std::string(pathText));
    const std::string folder = folderOf(path);

    std::optional<mode_t> keptMode;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        keptMode = existing.st_mode & 07777;

    // The temporary name adds 43 bytes to the target's; a long target name is cut short in it so the
    // temporary name stays within the folder's limit on name length.
    constexpr std::size_t kKeptNameBytes = 128;
    const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const std::string name = path.substr(nameStart, kKeptNameBytes);
    StagedReplacement temporary(folder + "/." + name + ".orvo-" + makeHexID() + ".tmp");
    FileDescriptor fd(
        ::open(temporary.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.valid()) {
        const int error = errno;
        temporary.keep(); // nothing was created, and an existing file of that name is not ours
        fail(error, "Cannot create a temporary file in " + folder);
    }
    if (keptMode && ::fchmod(fd.get(), *keptMode) != 0) failWithErrno("Cannot set the mode of ", path);

    write([&](std::string_view bytes) {
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t count = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
            if (count < 0) {
                if (errno == EINTR) continue;
                failWithErrno("Cannot write ", path);
            }
            written += static_cast<std::size_t>(count);
        }
    });
    if (::fsync(fd.get()) != 0) failWithErrno("Cannot write ", path);
    if (fd.close() != 0) failWithErrno("Cannot write ", path);
    if (::rename(temporary.path().c_str(), path.c_str()) != 0) failWithErrno("Cannot replace ", path);
    temporary.keep();

    // Make the rename itself durable; the new content is in place either way.
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.valid()) ::fsync(folderFd.get());
}

bool fileNameMatches(const std::string& pattern, const std::string& name) {
    const UTF8Matching utf8;
    return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

} // namespace vantrel
