// tests/TestSupport/TemporaryFolder.h: a fresh folder for one test, removed with everything in it (header
// only, so benchmarks use it without the test-support library).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vantrel::testsupport {

/// A folder of its own, named `prefix` and six random characters, made with mkdtemp so parallel tests
/// never share one; removed with everything in it on destruction.
class TemporaryFolder {
public:
    /// Makes the folder under the system's temporary folder. Throws std::runtime_error when it cannot.
    explicit TemporaryFolder(std::string_view prefix = "vantrel-test-")
        : TemporaryFolder(prefix, std::filesystem::temp_directory_path()) {}
    /// Makes the folder inside `parent` (another file system, say). Throws std::runtime_error when it
    /// cannot.
    TemporaryFolder(std::string_view prefix, const std::filesystem::path& parent) {
        std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
        m_path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    /// The path of `name` inside the folder.
    [[nodiscard]] std::string operator/(std::string_view name) const {
        return m_path + "/" + std::string(name);
    }

private:
    std::string m_path;
};

} // namespace vantrel::testsupport
