// Platform/X11/XCBScreenCapture.h: screen capture from the X server's root window, written as PNG.
#pragma once

#include "Platform/ScreenCapture.h"

#include <cstdint>
#include <string>

namespace vantrel {

/// Captures the root window of the X display named by `DISPLAY` over a connection of its own for each
/// capture, so that the calling thread never waits for the GUI thread. The root window spans every
/// monitor with its origin at the top-left, so global points are root pixels. Thread: any.
class XCBScreenCapture final : public ScreenCapture {
public:
    /// The largest image a capture makes, in pixels.
    static constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;

    /// The image always covers exactly the area: the part inside the root window is read and placed
    /// at its offset, the rest stays transparent. False without a display, for an area wholly off the
    /// screen, an empty or oversized area, or a file that cannot be written.
    bool capture(const Rect& area, const std::string& pngPath) override;
};

} // namespace vantrel
