// Platform/X11/XCBScreenCapture.cpp: reading root-window pixels with GetImage and saving them with QImage.
#include "Platform/X11/XCBScreenCapture.h"

#include "Platform/X11/XCBConnection.h"
#include "Platform/X11/XCBScreen.h"

#include <xcb/xcb.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace vantrel {

namespace {

// Qt's PNG quality: lower compresses harder. Screenshots favour speed over size.
constexpr int kPNGQuality = 80;

} // namespace

bool XCBScreenCapture::capture(const Rect& area, const std::string& pngPath) {
    if (!(area.width >= 1 && area.height >= 1) || !std::isfinite(area.x) || !std::isfinite(area.y))
        return false;
    if (area.width * area.height > static_cast<double>(kMaxPixels)) return false;
    const auto width = static_cast<int>(area.width);
    const auto height = static_cast<int>(area.height);
    const double left = std::floor(area.x);
    const double top = std::floor(area.y);

    int screenNumber = 0;
    XCBConnection connection(xcb_connect(nullptr, &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get()) != 0) return false;
    const xcb_screen_t* screen = connectedScreen(connection.get(), screenNumber);
    if (screen == nullptr) return false;

    // The part of the area that lies on the root window.
    const double readLeft = std::max(left, 0.0);
    const double readTop = std::max(top, 0.0);
    const double readRight = std::min(left + width, static_cast<double>(screen->width_in_pixels));
    const double readBottom = std::min(top + height, static_cast<double>(screen->height_in_pixels));
    if (readRight <= readLeft || readBottom <= readTop) return false;

    const auto readWidth = static_cast<std::uint16_t>(readRight - readLeft);
    const auto readHeight = static_cast<std::uint16_t>(readBottom - readTop);
    const xcb_get_image_cookie_t cookie = xcb_get_image(
        connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(readLeft),
        static_cast<std::int16_t>(readTop), readWidth, readHeight, ~0U);
    xcb_generic_error_t* rawError = nullptr;
    XCBReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection.get(), cookie, &rawError));
    XCBReply<xcb_generic_error_t> error(rawError);
    if (!reply || error) return false;
    // True-colour visuals of depth 24 or 32 come as 32-bit little-endian words 0xXXRRGGBB, which is
    // QImage's RGB32 layout.
    if (reply->depth != 24 && reply->depth != 32) return false;
    const int length = xcb_get_image_data_length(reply.get());
    if (length < static_cast<int>(readWidth) * readHeight * 4) return false;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) return false;
    image.fill(Qt::transparent);
    const auto offsetX = static_cast<int>(readLeft - left);
    const auto offsetY = static_cast<int>(readTop - top);
    for (int row = 0; row < readHeight; ++row) {
        const std::uint32_t* from = pixels + static_cast<std::ptrdiff_t>(row) * readWidth;
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(offsetY + row)) + offsetX;
        // The unused top byte of each X pixel becomes full opacity.
        for (int column = 0; column < readWidth; ++column)
            to[column] = from[column] | 0xff000000U;
    }
    return image.save(QString::fromStdString(pngPath), "PNG", kPNGQuality);
}

} // namespace vantrel
