// tests/TestSupport/RunEventText.h: run events and outcomes as short lines that tests compare in order.
#pragma once

#include "VantrelCore/Runner/RunEvent.h"

#include <string>

namespace vantrel::testsupport {

/// "started ID NAME", "finished ID done|skipped|failed: MESSAGE", "log LEVEL: TEXT", "var NAME=VALUE".
[[nodiscard]] std::string eventText(const RunEvent& event);
/// "completed", "stopped" or "failed ID NAME: MESSAGE".
[[nodiscard]] std::string outcomeText(const RunOutcome& outcome);

} // namespace vantrel::testsupport
