// Views/Editor/InspectorLogic.cpp: the inspector's title, help, warning and editability of a step.
#include "Views/Editor/InspectorLogic.h"

#include "App/ActivityCatalog.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/ActivitySupport.h"

#include <utility>

namespace vantrel {

std::optional<InspectorRows> inspectorRows(const Workflow& workflow,
                                           const std::optional<std::string>& selectedStepID,
                                           const ActivityCatalog& catalog) {
    if (!selectedStepID) return std::nullopt;
    std::optional<Activity> step = findStep(workflow.activities, *selectedStepID);
    if (!step) return std::nullopt;
    InspectorRows rows{*step, step->name(), std::nullopt, ActivitySupport::windowsOnlyReason(*step),
                       ActivitySupport::isSupported(step->type())};
    if (rows.title.empty()) rows.title = step->type();
    if (const CatalogEntry* entry = catalog.find(step->type())) {
        rows.help = StepHelpTexts{"Input: " + entry->helpInput.value_or("—"),
                                  "Output: " + entry->helpOutput.value_or("—")};
    }
    return rows;
}

} // namespace vantrel
