// Support/TemporaryFile.h: private files in the system's temporary folder that go away with their owner.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

/// The system's temporary folder: TMPDIR when it holds an absolute path (standardised), else "/tmp".
[[nodiscard]] std::string temporaryFolder();

/// A file that only the user can read, created in `temporaryFolder()` under the name "orvo-", `tag`, a
/// fresh upper-case UUID and `extension`, holding `contents`; removed when the object ends, whatever
/// the outcome of the work that used it. Thread: the owner's.
class TemporaryFile {
public:
    /// Creates the file exclusively and never through a link, so a name planted in a shared
    /// temporary folder cannot redirect the write. Throws StepFailure "Could not write the ",
    /// `description`, " '", the path, "': ", the system's reason, "." when it cannot be created or
    /// written (and leaves nothing behind).
    TemporaryFile(std::string_view tag, std::string_view extension, std::string_view contents,
                  std::string_view description);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    [[noreturn]] void fail(int code, std::string_view description);

    std::string m_path;
    bool m_created = false;
};

} // namespace vantrel
