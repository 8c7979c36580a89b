// DataActivities/FileSteps.cpp: read_file, write_file, list_files and file_operation, and the rules the file
// family shares.
#include "VantrelCore/DataActivities/AtomicWrite.h"
#include "VantrelCore/DataActivities/FileDataInternal.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/FileDescriptor.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vantrel {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// ---- read_file ----

std::optional<std::string> decodeASCII(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    }
    return std::string(bytes);
}

// Little-endian whatever the byte-order mark says; an odd length or an unpaired surrogate is invalid.
std::optional<std::string> decodeUTF16LE(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string text;
    text.reserve(bytes.size());
    auto unit = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t first = unit(i);
        if (first >= 0xDC00 && first <= 0xDFFF) return std::nullopt;
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return std::nullopt;
            const char16_t second = unit(i + 2);
            if (second < 0xDC00 || second > 0xDFFF) return std::nullopt;
            appendUTF8(text, 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (second - 0xDC00));
            i += 2;
        } else {
            appendUTF8(text, first);
        }
    }
    return text;
}

// ---- write_file ----

// O_NONBLOCK keeps the open of a FIFO without a reader from waiting for one.
int openForWriting(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | flags, 0666);
    if (fd >= 0) {
        const int current = ::fcntl(fd, F_GETFL);
        if (current >= 0) ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    }
    return fd;
}

void writeAll(int fd, std::string_view bytes, const std::string& path) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            failWithSystemError("Could not write file", path, errno);
        }
        written += static_cast<std::size_t>(count);
    }
}

void overwriteFile(const std::string& path, std::string_view bytes) {
    FileDescriptor fd(openForWriting(path, O_CREAT | O_TRUNC));
    if (!fd.valid()) failWithSystemError("Could not write file", path, errno);
    writeAll(fd.get(), bytes, path);
    if (fd.close() != 0) failWithSystemError("Could not write file", path, errno);
}

// ---- list_files ----

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An entry that exists (a link is followed, so a dangling link does not) and is not a folder.
bool isListedFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// The names in a folder, without "." and "..". An unreadable folder is the system's error, or nothing
// when `skipUnreadable` is set.
std::optional<std::vector<std::string>> readEntryNames(const std::string& folder, bool skipUnreadable) {
    Directory directory(::opendir(folder.c_str()));
    if (!directory) {
        if (skipUnreadable && (errno == EACCES || errno == EPERM)) return std::nullopt;
        failWithSystemError("Could not list folder", folder, errno);
    }
    std::vector<std::string> names;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) {
            if (errno != 0) failWithSystemError("Could not list folder", folder, errno);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> entryNames(const std::string& folder) {
    return *readEntryNames(folder, false);
}

// Walks every folder below `folder`; links to folders are looked at as entries, not entered, and a
// subfolder that may not be read is left out rather than ending the walk.
void walk(const std::string& folder, const std::string& relative, const std::string& filter,
          const std::stop_token& stop, std::vector<std::string>& found) {
    const auto names = readEntryNames(folder, !relative.empty());
    if (!names) return;
    for (const std::string& name : *names) {
        throwIfStopped(stop);
        const std::string path = joined(folder, name);
        const std::string below = relative.empty() ? name : relative + "/" + name;
        struct stat own {};
        if (::lstat(path.c_str(), &own) != 0) continue;
        if (S_ISDIR(own.st_mode)) {
            walk(path, below, filter, stop, found);
        } else if (isListedFile(path) && fileNameMatches(filter, name)) {
            found.push_back(below);
        }
    }
}

// ---- file_operation ----

bool existsWithoutFollowing(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A folder itself, not a link to one (a link is moved or copied as a link).
bool isRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Canonical form of a path that may not exist yet: its deepest existing folder resolved, the rest kept.
std::string canonicalPrefix(const std::string& path) {
    std::string existing = path;
    std::string rest;
    while (true) {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(existing.c_str(), nullptr),
                                                             &std::free);
        if (resolved) {
            std::string result = resolved.get();
            if (!rest.empty()) result = joined(result, rest);
            return result;
        }
        if (existing == "/" || existing.empty()) return path;
        const std::string name = lastPathComponent(existing);
        rest = rest.empty() ? name : name + "/" + rest;
        existing = parentPath(existing);
    }
}

bool isInside(const std::string& path, const std::string& folder) {
    const std::string inner = canonicalPrefix(path);
    const std::string outer = canonicalPrefix(folder);
    return inner == outer || inner.starts_with(outer == "/" ? outer : outer + "/");
}

void copyFileContent(const std::string& source, const std::string& destination, mode_t mode) {
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid()) failWithSystemError("Could not copy", source, errno);
    // O_EXCL: whatever appeared at the destination meanwhile is never replaced.
    FileDescriptor out(
        ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777));
    if (!out.valid()) failWithSystemError("Could not copy to", destination, errno);
    std::vector<char> buffer(1 << 16);
    while (true) {
        const ssize_t count = ::read(in.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            failWithSystemError("Could not copy", source, errno);
        }
        if (count == 0) break;
        writeAll(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(count)), destination);
    }
    if (out.close() != 0) failWithSystemError("Could not copy to", destination, errno);
}

// Copies a file, a link (as a link) or a folder with everything below it; never replaces anything.
void copyItem(const std::string& source, const std::string& destination) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) failWithSystemError("Could not copy", source, errno);
    if (S_ISLNK(info.st_mode)) {
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(source.c_str(), target.data(), target.size());
        if (length < 0) failWithSystemError("Could not copy", source, errno);
        if (::symlink(std::string(target.data(), static_cast<std::size_t>(length)).c_str(),
                      destination.c_str()) != 0)
            failWithSystemError("Could not copy to", destination, errno);
    } else if (S_ISDIR(info.st_mode)) {
        if (::mkdir(destination.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0)
            failWithSystemError("Could not copy to", destination, errno);
        for (const std::string& name : entryNames(source))
            copyItem(joined(source, name), joined(destination, name));
        ::chmod(destination.c_str(), info.st_mode & 07777);
    } else if (S_ISREG(info.st_mode)) {
        copyFileContent(source, destination, info.st_mode);
    } else {
        throw StepFailure("Could not copy '" + source + "': only files, folders and links can be copied.");
    }
}

// Removes a file, a link or a folder with everything below it.
void removeItem(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        for (const std::string& name : entryNames(path))
            removeItem(joined(path, name));
        if (::rmdir(path.c_str()) != 0) failWithSystemError("Could not remove", path, errno);
    } else if (::unlink(path.c_str()) != 0) {
        failWithSystemError("Could not remove", path, errno);
    }
}

// Removes a partly made copy when copying fails, so a failed move leaves only its source.
class PartialCopy {
public:
    explicit PartialCopy(std::string path)
        : m_path(std::move(path)) {}
    ~PartialCopy() {
        if (m_path.empty()) return;
        try {
            removeItem(m_path);
        } catch (const StepFailure&) {
            // The copy's own failure is the one the step reports.
        }
    }
    PartialCopy(const PartialCopy&) = delete;
    PartialCopy& operator=(const PartialCopy&) = delete;
    void keep() { m_path.clear(); }

private:
    std::string m_path;
};

// Creates the folder and every missing folder above it; an existing folder is fine.
void createFolders(const std::string& path) {
    if (path == "/" || path.empty() || isFolder(path)) return;
    const std::string parent = parentPath(path);
    if (!existsWithoutFollowing(parent)) createFolders(parent);
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && isFolder(path)))
        failWithSystemError("Could not create folder", path, errno);
}

void moveItem(const std::string& source, const std::string& destination) {
    if (!existsWithoutFollowing(source)) failWithSystemError("Could not move", source, ENOENT);
    if (isRealFolder(source) && isInside(destination, source))
        throw StepFailure("Cannot move folder '" + source + "' into itself.");
    // RENAME_NOREPLACE: a destination that appeared after the check is never replaced.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return;
    const int error = errno;
    if (error == EEXIST) throw StepFailure("Destination already exists.");
    if (error != EXDEV) failWithSystemError("Could not move '" + source + "' to", destination, error);
    // Another file system: copy, then remove the source.
    PartialCopy partial(destination);
    copyItem(source, destination);
    partial.keep();
    removeItem(source);
}

} // namespace

// ---- shared rules ----

std::string pathProperty(const WorkflowRunner& runner, const Activity& step, std::string_view key,
                         const RunScope& scope) {
    return resolvedPath(runner.required(step, key, scope));
}

std::string variableValue(const WorkflowRunner& runner, const Activity& step, std::string_view key,
                          const RunScope& scope) {
    const std::string name = runner.required(step, key, scope);
    auto value = scope.variables->get(name);
    if (!value) throw StepFailure("Variable '" + name + "' does not exist.");
    return std::move(*value);
}

std::string readWholeFile(const std::string& path) {
    auto bytes = readRegularFile(path, SIZE_MAX);
    if (!bytes) throw StepFailure("Could not find file '" + path + "'.");
    return std::move(*bytes);
}

void failWithSystemError(std::string_view action, const std::string& path, int error) {
    throw StepFailure(std::string(action) + " '" + path + "': " + std::strerror(error) + ".");
}

void atomicWrite(std::string_view text, std::string_view path) {
    try {
        writeFileAtomically(path, text);
    } catch (const std::system_error& error) {
        failWithSystemError("Could not write file", std::string(path), error.code().value());
    }
}

// ---- the four file steps ----

void executeReadFile(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string encoding = runner.text(step, "encoding", scope, "utf-8");
    if (encoding != "utf-8" && encoding != "ascii" && encoding != "utf-16")
        throw StepFailure("Unsupported file encoding.");
    const std::string path = pathProperty(runner, step, "filePath", scope);
    const std::string bytes = readWholeFile(path);

    std::optional<std::string> text;
    if (encoding == "utf-8") {
        if (isValidUTF8(bytes)) text = bytes;
    } else if (encoding == "ascii") {
        text = decodeASCII(bytes);
    } else {
        text = decodeUTF16LE(bytes);
    }
    if (!text) throw StepFailure("The file is not valid " + encoding + " text.");
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    (void)runner.output(step, std::move(*text), scope);
}

void executeWriteFile(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string path = pathProperty(runner, step, "filePath", scope);
    const std::string content = runner.text(step, "content", scope);
    const std::string mode = runner.text(step, "mode", scope, "overwrite");
    if (mode == "overwrite") {
        overwriteFile(path, content);
    } else if (mode == "append") {
        FileDescriptor fd(openForWriting(path, O_APPEND));
        if (!fd.valid()) {
            overwriteFile(path, content);
            return;
        }
        writeAll(fd.get(), content, path);
        (void)fd.close(); // a close error after the bytes went out is not reported for appends
    } else {
        throw StepFailure("Unknown file write mode.");
    }
}

void executeListFiles(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string folder = pathProperty(runner, step, "folderPath", scope);
    std::string filter = runner.text(step, "filter", scope, "*.*");
    const bool recursive = WorkflowRunner::flag(step, "recursive");
    if (!isFolder(folder)) throw StepFailure("Could not find folder '" + folder + "'.");
    if (filter == "*.*") filter = "*";

    std::vector<std::string> found;
    if (recursive) {
        walk(folder, "", filter, runner.stopToken(), found);
    } else {
        for (const std::string& name : entryNames(folder)) {
            if (isListedFile(joined(folder, name)) && fileNameMatches(filter, name)) found.push_back(name);
        }
    }
    JSONValue::Array paths;
    paths.reserve(found.size());
    for (const std::string& relative : found)
        paths.emplace_back(decodeUTF8Lossy(joined(folder, relative)));
    std::sort(paths.begin(), paths.end(),
              [](const JSONValue& a, const JSONValue& b) { return *a.asString() < *b.asString(); });
    (void)runner.output(step, JSONValue(std::move(paths)).jsonText(), scope);
}

void executeFileOperation(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string source = pathProperty(runner, step, "sourcePath", scope);
    const std::string operation = runner.text(step, "operation", scope, "copy");
    if (operation == "create_folder") {
        createFolders(source);
    } else if (operation == "delete") {
        struct stat info {};
        if (::stat(source.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            throw StepFailure("Source file does not exist.");
        if (::unlink(source.c_str()) != 0) failWithSystemError("Could not delete", source, errno);
    } else if (operation == "move" || operation == "rename" || operation == "copy") {
        const std::string destination = pathProperty(runner, step, "destPath", scope);
        // A dangling link counts: it is something that a move or copy would replace.
        if (existsWithoutFollowing(destination)) throw StepFailure("Destination already exists.");
        if (operation == "copy") {
            if (!existsWithoutFollowing(source)) failWithSystemError("Could not copy", source, ENOENT);
            if (isRealFolder(source) && isInside(destination, source))
                throw StepFailure("Cannot copy folder '" + source + "' into itself.");
            copyItem(source, destination);
        } else {
            moveItem(source, destination);
        }
    } else {
        throw StepFailure("Unknown file operation.");
    }
}

} // namespace vantrel
