// tests/TestSupport/RunEventText.cpp: run events and outcomes as short lines.
#include "TestSupport/RunEventText.h"

#include <type_traits>

namespace vantrel::testsupport {

std::string eventText(const RunEvent& event) {
    return std::visit(
        [](const auto& e) -> std::string {
            using Event = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Event, StepStartedEvent>) {
                return "started " + e.id + " " + e.name;
            } else if constexpr (std::is_same_v<Event, StepFinishedEvent>) {
                switch (e.outcome.kind) {
                case StepOutcome::Kind::done:
                    return "finished " + e.id + " done";
                case StepOutcome::Kind::skipped:
                    return "finished " + e.id + " skipped";
                case StepOutcome::Kind::failed:
                    return "finished " + e.id + " failed: " + e.outcome.message;
                }
                return {};
            } else if constexpr (std::is_same_v<Event, LogEvent>) {
                return "log " + std::string(logLevelText(e.level)) + ": " + e.text;
            } else {
                return "var " + e.name + "=" + e.value.text();
            }
        },
        event);
}

std::string outcomeText(const RunOutcome& outcome) {
    switch (outcome.kind) {
    case RunOutcome::Kind::completed:
        return "completed";
    case RunOutcome::Kind::stopped:
        return "stopped";
    case RunOutcome::Kind::failed:
        return "failed " + outcome.stepID + " " + outcome.name + ": " + outcome.message;
    }
    return {};
}

} // namespace vantrel::testsupport
