// Runner/LoopIteration.cpp: how every loop takes break and continue from its body.
#include "VantrelCore/Runner/LoopIteration.h"

#include "VantrelCore/Support/Cancellation.h"

#include <exception>

namespace vantrel {

// A break or continue leaves the body either as itself or, when a step wrapped it, as the underlying
// error of a step-run failure; both reach the loop.
std::optional<LoopSignal> loopSignalInside(const WorkflowRunner::StepRunFailure& failure) {
    if (!failure.underlying) return std::nullopt;
    try {
        std::rethrow_exception(failure.underlying);
    } catch (const LoopSignal& signal) {
        return signal;
    } catch (const std::exception&) {
        return std::nullopt;
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}

bool runLoopPass(WorkflowRunner& runner, const std::vector<Activity>& body, const RunScope& scope) {
    try {
        runner.executeList(body, scope);
    } catch (const LoopSignal& signal) {
        return signal.isContinue;
    } catch (const WorkflowRunner::StepRunFailure& failure) {
        const std::optional<LoopSignal> signal = loopSignalInside(failure);
        if (!signal) throw;
        return signal->isContinue;
    }
    return true;
}

} // namespace vantrel
