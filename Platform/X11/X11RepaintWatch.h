// Platform/X11/X11RepaintWatch.h: the drawing on the screen as the X server's DAMAGE extension reports it.
#pragma once

#include "Platform/RepaintWatch.h"
#include "Platform/X11/XCBConnection.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace vantrel {

/// `RepaintWatch` over a connection of its own that has the X server report every rectangle drawn on the
/// root window or any window in it (raw rectangles, each with the server's time); the reports are read
/// whenever a mark is asked for, so the watch lives only as long as someone asks (the recorder's pointer
/// thread, every poll). Thread: any, under `m_mutex`.
class X11RepaintWatch final : public RepaintWatch {
public:
    /// Nothing without a display or the extension.
    [[nodiscard]] static std::unique_ptr<X11RepaintWatch> connect();

    [[nodiscard]] std::uint64_t markAt(Point point, std::optional<double> before) override;

private:
    struct Drawn {
        std::uint64_t mark = 0;
        std::uint32_t time = 0; // the server's, in milliseconds
    };
    X11RepaintWatch(XCBConnection connection, std::uint8_t firstEvent, std::uint32_t root);
    /// Reads the reports that have come.
    void readReports();

    std::mutex m_mutex;
    XCBConnection m_connection;
    std::uint8_t m_firstEvent = 0;
    std::uint32_t m_root = 0;         // the window whose drawing is reported
    std::uint64_t m_reports = 0;      // every report read, the mark of the latest
    std::optional<Point> m_watched;   // the point watched
    std::uint64_t m_watchedSince = 0; // the mark when its watch began
    std::deque<Drawn> m_drawn;        // the latest reports over the point, the earliest first
};

} // namespace vantrel
