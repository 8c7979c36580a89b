// tests/App/AppTestHome.h: a private home, data and settings folder for one application test, and the
// small file helpers the store tests share.
#pragma once

#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/TemporaryFolder.h"

#include <QtCore/QSettings>
#include <QtCore/QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vantrel::apptest {

/// HOME, XDG_DATA_HOME and XDG_CONFIG_HOME pointed at folders of one temporary folder for the life of
/// the object, so nothing a test does reaches the real user's files.
class AppTestHome {
public:
    AppTestHome()
        : m_root("orvo-app-")
        , m_home("HOME", m_root / "home")
        , m_data("XDG_DATA_HOME", m_root / "data")
        , m_config("XDG_CONFIG_HOME", m_root / "config") {
        std::filesystem::create_directories(home());
    }

    [[nodiscard]] std::string root() const { return m_root.path(); }
    [[nodiscard]] std::string operator/(std::string_view name) const { return m_root / name; }
    [[nodiscard]] std::string home() const { return m_root / "home"; }
    [[nodiscard]] std::string dataHome() const { return m_root / "data"; }
    /// A settings store on a file of its own in the temporary folder.
    [[nodiscard]] std::unique_ptr<QSettings> settingsStore() const {
        return std::make_unique<QSettings>(QString::fromStdString(m_root / "settings.ini"),
                                           QSettings::IniFormat);
    }
    [[nodiscard]] std::string settingsFile() const { return m_root / "settings.ini"; }

private:
    testsupport::TemporaryFolder m_root;
    testsupport::EnvironmentValue m_home;
    testsupport::EnvironmentValue m_data;
    testsupport::EnvironmentValue m_config;
};

inline void writeText(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The permission bits of the item at the path (links not followed); -1 when there is none.
inline int modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

/// Sets the process umask for the life of the object, so file modes come out the same on every machine.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask)
        : m_old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_old); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t m_old;
};

/// A file whose size is `size` bytes without writing them (a sparse file of NUL bytes).
inline void makeSparseFile(const std::string& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0) throw std::runtime_error("cannot size " + path);
    ::close(fd);
}

} // namespace vantrel::apptest
