// Views/Editor/StepSummary.h: the one-line detail a step card shows under the step's name.
#pragma once

#include <optional>
#include <string>

namespace vantrel {

class Activity;

/// The step summary: a pure reading of a step's stored properties.
namespace StepSummary {

/// The summary of the step by its type: the click's button and recorded element, the typed text, the
/// wait's time and so on. Nothing when the step has no summary; the result may be empty text (a left
/// click without a recorded element), which a card shows as no summary line either. Properties are
/// read inside "properties" first, then at the step's top level; a value that does not read as asked
/// counts as absent.
[[nodiscard]] std::optional<std::string> text(const Activity& activity);

} // namespace StepSummary
} // namespace vantrel
