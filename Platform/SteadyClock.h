// Platform/SteadyClock.h: the real clock of the platform code: the monotonic clock and waits that wake on
// Stop.
#pragma once

#include "Platform/Clock.h"

namespace vantrel {

/// `Clock` over `std::chrono::steady_clock`; a wait ends early, with `Cancelled`, as soon as the token is
/// stopped. Thread: any.
class SteadyClock final : public Clock {
public:
    [[nodiscard]] TimePoint now() override;
    void sleep(Duration duration, const std::stop_token& stop) override;
};

} // namespace vantrel
