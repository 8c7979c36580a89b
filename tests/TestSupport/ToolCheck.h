// tests/TestSupport/ToolCheck.h: whether a program or module that some tests need is on this machine, so
// that a test without it skips and says why instead of failing or passing without checking anything.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace vantrel::testsupport {

/// The Python that the tests' helper scripts run with.
inline constexpr const char* kPython = "/usr/bin/python3";

/// Programs and modules outside the build that tests run (scripts/install-deps.sh installs them all).
enum class Tool {
    zsh,      ///< /bin/zsh: the zsh and cmd shells of run_command and the shell language of run_script
    node,     ///< node as run_script finds it: JavaScript scripts
    python3,  ///< /usr/bin/python3: the tests' helper scripts, and run_script's Python (found there too)
    openpyxl, ///< openpyxl for /usr/bin/python3: reads written workbooks back independently
    aiosmtpd, ///< aiosmtpd for /usr/bin/python3: the SMTP sink of the mail tests
    dovecot,  ///< /usr/sbin/dovecot: the IMAP server of the mail tests
    openssl,  ///< /usr/bin/openssl: certificates for the servers that tests start
    curl,     ///< curl as the mail steps find it
    zip,      ///< /usr/bin/zip: the workbook writer packs with it
    unzip,    ///< /usr/bin/unzip: the workbook reader and writer unpack with it, and tests read members
    saxon,    ///< Saxon-HE and a java to run it: XQuery in parse_data
};

/// Nothing when the tool can be used here; otherwise why not, naming what is missing and the Debian
/// package that brings it. Each tool is looked for once per test program. Use it at the top of a test
/// body or SetUp: `if (const auto missing = missingTool(Tool::zsh)) GTEST_SKIP() << *missing;`
[[nodiscard]] std::optional<std::string> missingTool(Tool tool);
/// The reason for the first of the tools that is missing; nothing when all of them are here.
[[nodiscard]] std::optional<std::string> missingTool(std::initializer_list<Tool> tools);

} // namespace vantrel::testsupport
