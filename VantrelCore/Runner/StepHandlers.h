// Runner/StepHandlers.h: the handler of each step family, as the dispatcher calls it.
#pragma once

#include "VantrelCore/Runner/StepTypes.h"

#include <array>
#include <functional>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// Runs one step of its family. Fails with the step's error (StepFailure, Cancelled, LoopSignal...).
using StepHandler = std::function<void(WorkflowRunner& runner, const Activity& step, const RunScope& scope)>;
/// Decides whether a step inside Open Browser goes to the open session rather than to its family.
using BrowserRouting = std::function<bool(const Activity& step)>;

/// The handler of every step family. A new set holds the runner's own steps; every other family fails
/// its steps as not available here until the layer above the families registers it (see
/// Steps/StandardSteps.h). Tests stand a scripted handler in for a family by registering it.
/// A regular value. Thread: any; not changed while a runner uses it.
class StepHandlers {
public:
    StepHandlers();

    /// Replaces the family's handler.
    void set(StepFamily family, StepHandler handler);
    [[nodiscard]] const StepHandler& operator[](StepFamily family) const {
        return m_handlers[static_cast<std::size_t>(family)];
    }

    /// Replaces the browser routing, which the browser family registers with its session handler.
    void setBrowserRouting(BrowserRouting routing);
    /// Whether the step (of the row `type`) goes to the open session inside Open Browser: the registered
    /// routing's answer; without one, the always-browser rows of the table (`StepType::isBrowserTarget`).
    [[nodiscard]] bool isBrowserTarget(const Activity& step, const StepType& type) const {
        return m_browserRouting ? m_browserRouting(step) : type.isBrowserTarget;
    }

private:
    std::array<StepHandler, kStepFamilyCount> m_handlers;
    BrowserRouting m_browserRouting;
};

} // namespace vantrel
