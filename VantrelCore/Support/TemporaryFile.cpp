// Support/TemporaryFile.cpp: exclusive private temporary files removed by their owner.
#include "VantrelCore/Support/TemporaryFile.h"

#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/FileDescriptor.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantrel {

std::string temporaryFolder() {
    const std::string folder = getEnvironment("TMPDIR").value_or("");
    if (!folder.empty() && folder.front() == '/') return standardizedPath(folder);
    return "/tmp";
}

TemporaryFile::TemporaryFile(std::string_view tag, std::string_view extension, std::string_view contents,
                             std::string_view description)
    : m_path(temporaryFolder() + "/orvo-" + std::string(tag) + uppercased(makeUUID()) +
             std::string(extension)) {
    // Private from the first byte: these files may hold code or sign-in data.
    FileDescriptor fd(::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) fail(errno, description);
    m_created = true;
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(fd.get(), contents.data() + written, contents.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) fail(count < 0 ? errno : EIO, description);
        written += static_cast<std::size_t>(count);
    }
    if (fd.close() != 0) fail(errno, description);
}

TemporaryFile::~TemporaryFile() {
    if (m_created) ::unlink(m_path.c_str()); // a removal error helps nobody at this point
}

void TemporaryFile::fail(int code, std::string_view description) {
    if (m_created) ::unlink(m_path.c_str());
    m_created = false;
    throw StepFailure("Could not write the " + std::string(description) + " '" + m_path +
                      "': " + std::strerror(code) + ".");
}

} // namespace vantrel
