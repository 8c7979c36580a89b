// Runner/StepHandlers.h: the handler of each step family, as the dispatcher calls it.
#pragma once

#include "VantrelCore/Runner/StepTypes.h"

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// Runs one step of its family. Fails with the step's error (StepFailure, Cancelled, LoopSignal...).
using StepHandler = std::function<void(WorkflowRunner& runner, const Activity& step, const RunScope& scope)>;
/// Decides whether a step (of the row) inside Open Browser goes to the open session rather than to its
/// family.
using BrowserRouting = std::function<bool(const Activity& step, const StepType& row)>;
/// Runs the steps of one type: what a family lists for each type it knows.
using StepFunction = void (*)(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

/// One type a family knows and the function that runs its steps.
struct TypeHandler {
    std::string_view type;
    StepFunction run = nullptr;
};
/// The function of the type in a family's list (exact comparison), else `otherwise`. For a family's own
/// handler, which is handed the types that no row handler takes.
[[nodiscard]] StepFunction handlerOf(std::span<const TypeHandler> types, std::string_view type,
                                     StepFunction otherwise = nullptr);

/// The handler of every step family, and of single rows that a family gives their own. A new set holds
/// the runner's own steps; every other family fails its steps as not available here until the layer
/// above the families registers it (see Steps/StandardSteps.h). Tests stand a scripted handler in for a
/// family by registering it. A regular value. Thread: any; not changed while a runner uses it.
class StepHandlers {
public:
    StepHandlers();

    /// Replaces the family's handler, and drops the handlers of its single rows: the family's handler
    /// then runs every one of its steps. For `StepFamily::browserSession`, drops every row's handler
    /// inside Open Browser.
    void set(StepFamily family, StepHandler handler);
    /// Gives the row of the type its own handler, which runs its steps instead of the family's; the
    /// family registers one for each row it knows, so that its steps are looked up once. The type
    /// must have an exact row.
    void set(std::string_view type, StepHandler handler);
    /// Gives each type of a family's list its own handler, as `set(type, handler)`.
    void set(std::span<const TypeHandler> types);
    /// Gives the row of the type its own handler for the steps the open session claims inside Open
    /// Browser, which runs them instead of the browser session's handler. The type must have an exact
    /// row.
    void setInBrowser(std::string_view type, StepHandler handler);
    [[nodiscard]] const StepHandler& operator[](StepFamily family) const {
        return m_handlers[static_cast<std::size_t>(family)];
    }
    /// The handler of a step of the row: the row's own, else its family's.
    [[nodiscard]] const StepHandler& of(const StepType& row) const;
    /// The handler of a step of the row that the open session claims: the row's own inside Open Browser,
    /// else the browser session's.
    [[nodiscard]] const StepHandler& inBrowser(const StepType& row) const;

    /// Replaces the browser routing, which the browser family registers with its session handler.
    void setBrowserRouting(BrowserRouting routing);
    /// Whether the step (of the row `type`) goes to the open session inside Open Browser: the registered
    /// routing's answer; without one, the always-browser rows of the table (`StepType::isBrowserTarget`).
    [[nodiscard]] bool isBrowserTarget(const Activity& step, const StepType& type) const {
        return m_browserRouting ? m_browserRouting(step, type) : type.isBrowserTarget();
    }

private:
    [[nodiscard]] static const StepHandler& rowOrFamily(const std::vector<StepHandler>& rows,
                                                        const StepType& row, const StepHandler& family);

    std::array<StepHandler, kStepFamilyCount> m_handlers;
    std::vector<StepHandler> m_rowHandlers; // by place in StepTypes::all(); empty where the family decides
    std::vector<StepHandler> m_browserRowHandlers; // the same, inside Open Browser
    BrowserRouting m_browserRouting;
};

} // namespace vantrel
