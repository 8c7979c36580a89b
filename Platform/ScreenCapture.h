// Platform/ScreenCapture.h: writing an image of part of the screen.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <string>

namespace vantrel {

/// Captures screen areas. Whether capturing is allowed is `PermissionChecks`' matter. Thread: any.
class ScreenCapture {
public:
    ScreenCapture() = default;
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;
    virtual ~ScreenCapture() = default;

    /// Writes a PNG image of the area (global points) to the path, replacing nothing else; false when
    /// the screen could not be captured or the file not written.
    virtual bool capture(const Rect& area, const std::string& pngPath) = 0;
};

} // namespace vantrel
