// tests/PlatformX11/RecordAndReplay.h: a recording made as a person makes one, and its replay by the
// headless runner on the test session's display.
#pragma once

#include "Platform/Desktop.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/Activity.h"

#include <functional>
#include <string>
#include <vector>

namespace vantrel::testsupport {

/// When the person presses the stop key: at once after the last input, or once the recording has taken
/// in everything before it, as a person who looks at what was done before stopping leaves it time to.
enum class StopPace { atOnce, afterInputTaken };

/// Records what `act` does, ended by the stop key as a person ends it: every key typed before F6 has
/// been taken in when the stop key is seen.
[[nodiscard]] std::vector<Activity> recordUntilStopKey(const Desktop& desktop,
                                                       const std::function<void()>& act,
                                                       StopPace pace = StopPace::atOnce);
/// Replays the steps with the headless runner on this display, from a workflow file written into the
/// folder; its output and errors merged.
[[nodiscard]] ToolProcessResult replayOnDesktop(const std::vector<Activity>& steps,
                                                const std::string& folder);

} // namespace vantrel::testsupport
