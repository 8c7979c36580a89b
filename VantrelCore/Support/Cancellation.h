// Support/Cancellation.h: the stop signal of a run and the waits that honour it.
#pragma once

#include <chrono>
#include <stop_token>

namespace vantrel {

/// The run was stopped. Deliberately not a std::exception, so that no generic catch turns a stop
/// into a step failure.
struct Cancelled {};

/// Throws `Cancelled` when a stop has been requested on the token.
void throwIfStopped(const std::stop_token& stop);

/// Sleeps for the delay or until the token is stopped, whichever comes first; throws `Cancelled` when
/// stopped. A zero or negative delay only checks the token.
void sleepFor(std::chrono::milliseconds delay, const std::stop_token& stop);

} // namespace vantrel
