// Runner/StepHandlers.cpp: the handler set, made with the runner's own steps.
#include "VantrelCore/Runner/StepHandlers.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunnerSteps.h"
#include "VantrelCore/Support/StepFailure.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <utility>

namespace vantrel {

namespace {

// A family no layer has registered: its steps cannot run in this program.
void notAvailable(WorkflowRunner&, const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available on Linux.");
}

} // namespace

StepHandlers::StepHandlers()
    : m_rowHandlers(StepTypes::all().size()) {
    m_handlers.fill(notAvailable);
    set(StepFamily::comment, executeComment);
    set(StepFamily::breakpoint, executeBreakpoint);
    set(StepFamily::log, executeLog);
    set(StepFamily::delay, executeDelay);
    set(StepFamily::setVariable, executeSetVariable);
    set(StepFamily::math, executeMath);
    set(StepFamily::environment, executeEnvironment);
    set(StepFamily::condition, executeIf);
    set(StepFamily::loop, executeLoop);
    set(StepFamily::tryCatch, executeTryCatch);
    set(StepFamily::loopBreak, executeBreak);
    set(StepFamily::loopContinue, executeContinue);
    set(StepFamily::invokeWorkflow, executeInvokeWorkflow);
    set(StepFamily::browserOnly, executeBrowserOnlyOutside);
}

void StepHandlers::set(StepFamily family, StepHandler handler) {
    m_handlers[static_cast<std::size_t>(family)] = std::move(handler);
    const std::span<const StepType> rows = StepTypes::all();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].family == family) m_rowHandlers[i] = nullptr;
    }
}

void StepHandlers::set(std::string_view type, StepHandler handler) {
    const StepType* row = StepTypes::exact(type);
    assert(row != nullptr && "a row handler needs a row of its type");
    if (row == nullptr) return;
    m_rowHandlers[*StepTypes::indexOf(*row)] = std::move(handler);
}

void StepHandlers::set(std::span<const TypeHandler> types) {
    for (const TypeHandler& entry : types)
        set(entry.type, entry.run);
}

StepFunction handlerOf(std::span<const TypeHandler> types, std::string_view type) {
    const auto found = std::find_if(types.begin(), types.end(),
                                    [&](const TypeHandler& entry) { return entry.type == type; });
    return found != types.end() ? found->run : nullptr;
}

const StepHandler& StepHandlers::of(const StepType& row) const {
    if (const std::optional<std::size_t> index = StepTypes::indexOf(row); index && m_rowHandlers[*index])
        return m_rowHandlers[*index];
    return (*this)[row.family];
}

void StepHandlers::setBrowserRouting(BrowserRouting routing) {
    m_browserRouting = std::move(routing);
}

} // namespace vantrel
