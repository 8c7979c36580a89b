// Steps/StandardSteps.h: every step family of this system, registered for the runner.
#pragma once

#include "VantrelCore/Runner/StepHandlers.h"

namespace vantrel {

/// The handlers of every step family: the runner's own steps, the data, integration, desktop and
/// browser families. What programs pass to WorkflowRunner.
[[nodiscard]] StepHandlers standardStepHandlers();

} // namespace vantrel
