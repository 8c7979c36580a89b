// Views/Editor/InspectorLogic.h: what the inspector shows for the focused step.
#pragma once

#include "VantrelCore/Document/Activity.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class ActivityCatalog;
struct Workflow;

/// The notice shown instead of the editor for a step type the runner does not know.
inline constexpr std::string_view kUnsupportedStepNotice =
    "This step type is not part of the Vantrel catalog. It is kept in the file; turn it off to run the rest.";
/// The empty state's text.
inline constexpr std::string_view kInspectorEmptyText = "Select an activity to edit its properties";

/// The two lines of the "Input & output" disclosure.
struct StepHelpTexts {
    std::string input;  ///< "Input: " and the catalog's text, or "—"
    std::string output; ///< "Output: " and the catalog's text, or "—"
    friend bool operator==(const StepHelpTexts&, const StepHelpTexts&) = default;
};

/// The inspector's rows for one step.
struct InspectorRows {
    Activity step;
    /// The step's name, or its type when the name is empty.
    std::string title;
    /// Only when the catalog has an entry for the type.
    std::optional<StepHelpTexts> help;
    /// Why the step cannot run on this computer, when it cannot.
    std::optional<std::string> warning;
    /// False for a type outside the runner's supported set: the notice replaces the editor.
    bool editable = false;
    friend bool operator==(const InspectorRows&, const InspectorRows&) = default;
};

/// The rows for the focused step when its id names a step anywhere in the workflow (branches
/// included); nothing for no id or an id that names no step, which shows the empty state.
[[nodiscard]] std::optional<InspectorRows> inspectorRows(const Workflow& workflow,
                                                         const std::optional<std::string>& selectedStepID,
                                                         const ActivityCatalog& catalog);

} // namespace vantrel
