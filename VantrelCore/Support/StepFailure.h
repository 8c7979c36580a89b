// Support/StepFailure.h: the user-facing failure of a step, and the loop control signal.
#pragma once

#include <stdexcept>
#include <string>

namespace vantrel {

/// The failure of a step: one English sentence that the user reads, worded exactly as the step's
/// behaviour defines it. Every step handler, reader and driver operation fails with it.
struct StepFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
    [[nodiscard]] std::string message() const { return what(); }
};

/// Carries a `break` (isContinue false) or `continue` (true) to the nearest enclosing loop.
/// Deliberately not a std::exception: no generic catch may swallow it.
struct LoopSignal {
    bool isContinue = false;
};

}  // namespace vantrel
