// tests/TestSupport/ToolCheck.cpp: looking for the programs and modules that some tests need.
#include "TestSupport/ToolCheck.h"

#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/DataActivities/XMLQuery.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace vantrel::testsupport {

namespace {

std::optional<std::string> missingProgram(const char* path, const char* name, const char* package) {
    if (::access(path, X_OK) == 0) return std::nullopt;
    return std::string(name) + " is not installed: " + path + " is missing (Debian package " + package + ")";
}

std::optional<std::string> missingFound(const char* program, const char* name, const char* package) {
    if (ProcessTools::find(program)) return std::nullopt;
    return std::string(name) + " is not installed: no " + program +
           " on the PATH or in the usual program folders (Debian package " + package + ")";
}

// `statement` imports what the tests' scripts use from the module: an empty folder of the module's name
// would pass a bare "import" as a namespace package.
std::optional<std::string> missingModule(const char* module, const char* statement, const char* package) {
    if (const auto python = missingProgram(kPython, "Python 3", "python3")) return python;
    try {
        const auto result =
            ProcessTools::run(kPython, {"-c", statement}, {.timeout = 60, .outputLimit = 1 << 20}, {});
        if (result.status == 0) return std::nullopt;
    } catch (const std::exception&) {
        // A Python that cannot be started or does not answer has no usable module either.
    }
    return std::string("the Python module ") + module + " is not installed for " + kPython +
           " (Debian package " + package + ")";
}

std::optional<std::string> look(Tool tool) {
    switch (tool) {
    case Tool::zsh:
        return missingProgram("/bin/zsh", "zsh", "zsh");
    case Tool::node:
        return missingFound("node", "Node.js", "nodejs");
    case Tool::python3:
        return missingProgram(kPython, "Python 3", "python3");
    case Tool::openpyxl:
        return missingModule("openpyxl", "from openpyxl import load_workbook", "python3-openpyxl");
    case Tool::aiosmtpd:
        return missingModule("aiosmtpd", "from aiosmtpd.smtp import SMTP", "python3-aiosmtpd");
    case Tool::dovecot:
        return missingProgram("/usr/sbin/dovecot", "Dovecot", "dovecot-imapd");
    case Tool::openssl:
        return missingProgram("/usr/bin/openssl", "OpenSSL", "openssl");
    case Tool::curl:
        return missingFound("curl", "curl", "curl");
    case Tool::zip:
        return missingProgram("/usr/bin/zip", "zip", "zip");
    case Tool::unzip:
        return missingProgram("/usr/bin/unzip", "unzip", "unzip");
    case Tool::saxon:
        if (!saxonArchive()) return "Saxon-HE is not installed (Debian package libsaxonhe-java)";
        return missingFound("java", "Java", "default-jre-headless");
    }
    return "an unknown tool";
}

} // namespace

std::optional<std::string> missingTool(Tool tool) {
    static std::mutex mutex;
    static std::map<Tool, std::optional<std::string>> found; // guarded by mutex
    std::lock_guard lock(mutex);
    const auto known = found.find(tool);
    if (known != found.end()) return known->second;
    return found.emplace(tool, look(tool)).first->second;
}

std::optional<std::string> missingTool(std::initializer_list<Tool> tools) {
    for (const Tool tool : tools) {
        if (auto missing = missingTool(tool)) return missing;
    }
    return std::nullopt;
}

} // namespace vantrel::testsupport
