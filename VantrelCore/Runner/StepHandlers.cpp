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
    : m_rowHandlers(StepTypes::all().size())
    , m_browserRowHandlers(StepTypes::all().size()) {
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
    if (family == StepFamily::browserSession) {
        std::fill(m_browserRowHandlers.begin(), m_browserRowHandlers.end(), nullptr);
        return;
    }
    const std::span<const StepType> rows = StepTypes::all();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].family == family) m_rowHandlers[i] = nullptr;
    }
}

namespace {

// The place of the exact row of the type, which a row handler needs.
std::optional<std::size_t> rowIndexOf(std::string_view type) {
    const StepType* row = StepTypes::exact(type);
    assert(row != nullptr && "a row handler needs a row of its type");
    if (row == nullptr) return std::nullopt;
    return StepTypes::indexOf(*row);
}

} // namespace

void StepHandlers::set(std::string_view type, StepHandler handler) {
    if (const std::optional<std::size_t> index = rowIndexOf(type)) m_rowHandlers[*index] = std::move(handler);
}

void StepHandlers::setInBrowser(std::string_view type, StepHandler handler) {
    if (const std::optional<std::size_t> index = rowIndexOf(type))
        m_browserRowHandlers[*index] = std::move(handler);
}

void StepHandlers::set(std::span<const TypeHandler> types) {
    for (const TypeHandler& entry : types)
        set(entry.type, entry.run);
}

StepFunction handlerOf(std::span<const TypeHandler> types, std::string_view type, StepFunction otherwise) {
    const auto found = std::find_if(types.begin(), types.end(),
                                    [&](const TypeHandler& entry) { return entry.type == type; });
    return found != types.end() ? found->run : otherwise;
}

const StepHandler& StepHandlers::rowOrFamily(const std::vector<StepHandler>& rows, const StepType& row,
                                             const StepHandler& family) {
    if (const std::optional<std::size_t> index = StepTypes::indexOf(row); index && rows[*index])
        return rows[*index];
    return family;
}

const StepHandler& StepHandlers::of(const StepType& row) const {
    return rowOrFamily(m_rowHandlers, row, (*this)[row.family]);
}

const StepHandler& StepHandlers::inBrowser(const StepType& row) const {
    return rowOrFamily(m_browserRowHandlers, row, (*this)[StepFamily::browserSession]);
}

void StepHandlers::setBrowserRouting(BrowserRouting routing) {
    m_browserRouting = std::move(routing);
}

} // namespace vantrel
