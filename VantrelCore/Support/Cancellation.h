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

/// Binds a stop token to the calling thread while it lives; bindings nest, and the innermost one is the
/// thread's. For the waits that no caller can hand a token to because they sit below an interface that
/// takes none (the desktop's accessibility services, reached from everywhere a step looks at the
/// desktop): they read the step's token with `boundStop()`. Thread: the one that made it.
class StopBinding {
public:
    explicit StopBinding(std::stop_token stop);
    ~StopBinding();
    StopBinding(const StopBinding&) = delete;
    StopBinding& operator=(const StopBinding&) = delete;

private:
    std::stop_token m_outer;
};

/// The token of the calling thread's innermost `StopBinding`; a token that never stops without one.
[[nodiscard]] std::stop_token boundStop();

} // namespace vantrel
