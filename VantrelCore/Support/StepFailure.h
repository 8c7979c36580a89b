// Support/StepFailure.h: the user-facing failure of a step, and the loop control signal.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace vantrel {

/// The failure of a step: one English sentence that the user reads, worded exactly as the step's
/// behaviour defines it. Every step handler, reader and driver operation fails with it.
struct StepFailure : std::runtime_error {
    explicit StepFailure(const std::string& message)
        : std::runtime_error(message)
        , m_message(std::make_shared<const std::string>(message)) {}
    explicit StepFailure(const char* message)
        : StepFailure(std::string(message)) {}

    /// The sentence whole. `what()` is a C string for generic code: it ends at the first NUL, and a
    /// sentence quoting text from elsewhere (a file, a peer's reply) may hold one.
    [[nodiscard]] const std::string& message() const { return *m_message; }

private:
    // Shared, so that copying the failure (as throwing and catching may) cannot throw.
    std::shared_ptr<const std::string> m_message;
};

/// Carries a `break` (isContinue false) or `continue` (true) to the nearest enclosing loop.
/// Deliberately not a std::exception: no generic catch may swallow it.
struct LoopSignal {
    bool isContinue = false;
};

} // namespace vantrel
