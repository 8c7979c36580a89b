// Runner/LoopIteration.h: one pass of a loop's body, with break and continue taken by the loop.
#pragma once

#include "VantrelCore/Runner/WorkflowRunner.h"

#include <optional>
#include <vector>

namespace vantrel {

/// The break or continue carried by a step-run failure, when a step wrapped one; nothing for any
/// other underlying error.
[[nodiscard]] std::optional<LoopSignal> loopSignalInside(const WorkflowRunner::StepRunFailure& failure);

/// Runs the loop body once with `executeList`. Gives false when a break ended the loop and true
/// when the next pass may start (the body finished or a continue ended it). A break or continue is
/// taken whether it arrives as itself or inside a step-run failure; every other failure, and a stop,
/// goes on to the caller.
[[nodiscard]] bool runLoopPass(WorkflowRunner& runner, const std::vector<Activity>& body,
                               const RunScope& scope);

} // namespace vantrel
