// Runner/ActivitySupport.h: the step types this system runs and the findings of the pre-run check.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/RunEvent.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// Decides, without running anything, whether a workflow can run here and what the user should fix
/// first. Static members only; pure functions of their arguments (the PowerShell test reads `PATH` and
/// the file system). Thread: any.
class ActivitySupport {
public:
    ActivitySupport() = delete;

    /// The 86 supported step types, in their fixed order.
    [[nodiscard]] static const std::vector<std::string_view>& supported();
    /// Exact, case-sensitive membership in `supported`.
    [[nodiscard]] static bool isSupported(std::string_view type);

    /// The findings over the workflow's steps in walk order (loop depth 0, browser depth 0).
    [[nodiscard]] static std::vector<RunIssue> issues(const Workflow& workflow);
    /// Appends the findings of the steps and everything under them; never fails.
    static void walk(const std::vector<Activity>& steps, int loopDepth, int browserDepth,
                     std::vector<RunIssue>& issues);

    /// The reason a step needs another platform (VBScript, PowerShell not installed, a database
    /// provider other than SQLite), or nothing.
    [[nodiscard]] static std::optional<std::string> windowsOnlyReason(const Activity& step);

    /// The PowerShell that a command step of the "powershell" shell runs, and the check asks for: `pwsh`
    /// as `findProgram` finds it (on `PATH`, then the fixed folders); nothing when it is not installed.
    [[nodiscard]] static std::optional<std::string> powerShell();
    static constexpr std::string_view kPowerShellMissing =
        "PowerShell is not installed on this computer. Install PowerShell or choose zsh.";

    /// “name”, or “type” when the name is empty, in curly double quotes.
    [[nodiscard]] static std::string stepLabel(const Activity& step);
};

} // namespace vantrel
