// Platform/X11/RepaintReport.h: one report of the DAMAGE extension, read from the X server's event.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vantrel {

/// A rectangle the X server reports drawn, on which drawable, and when.
struct RepaintReport {
    std::uint32_t drawable = 0; // the window (or pixmap) drawn on
    std::uint32_t time = 0;     // the server's, in milliseconds
    Rect area;                  // relative to the drawable: on the screen for the root window
    bool operator==(const RepaintReport&) const = default;
};

/// The report in an X event (its 32 bytes as the server sent them) when the event is the extension's
/// notification, whose code is `firstEvent`; nothing for any other event or a short one.
[[nodiscard]] std::optional<RepaintReport> repaintReport(std::span<const std::uint8_t> event,
                                                         std::uint8_t firstEvent);

} // namespace vantrel
