// Platform/Qt/X11Window.h: the few window settings that Qt has no words for, set on the X display when
// the program runs on one.
#pragma once

#include <optional>

class QMargins;
class QPoint;
class QWidget;
class QWindow;
struct xcb_connection_t;
typedef struct _XDisplay Display;

namespace vantrel {

/// Qt's own connection to the X display, as xcb and as Xlib.
struct X11Connection {
    xcb_connection_t* xcb = nullptr;
    Display* display = nullptr;
};

/// The connection when the program runs on an X display (Qt's xcb platform); nothing otherwise (the
/// offscreen platform, Wayland).
[[nodiscard]] std::optional<X11Connection> x11Connection();

/// Whether a compositing manager blends translucent windows over what lies beneath. Without one, the X
/// server shows a translucent window's transparent pixels as black, so a surface that must let the
/// screen show through cuts itself to shape instead. True when the program is not on an X display
/// (there is nothing to cut for).
[[nodiscard]] bool blendsTranslucentWindows();

/// Brings Qt's idea of the X server's time up to now, by a property change on the window (one of the
/// program's own, made here if need be) whose notification Qt takes in before this returns (waiting a
/// second at most). Qt claims a selection with the time of the last event it handled, and the server
/// ignores a claim older than the selection's last change. Nothing when the program does not run on an
/// X display. The GUI thread; events queued for it may be handled meanwhile.
void catchUpServerTime(QWindow& window);

/// The frame (title bar and borders) that the window manager says it will put around the window, asked
/// before the window is first shown (waiting a second at most for the answer). Nothing when the program
/// does not run on an X display, the window manager does not tell, or it does not answer in time.
/// The GUI thread; Qt's events are not handled meanwhile.
[[nodiscard]] std::optional<QMargins> expectedFrameMargins(QWidget& window);

/// Puts the window on every virtual desktop (before it is first shown). Nothing when the program does
/// not run on an X display.
void showOnAllDesktops(QWidget& window);

/// Asks the window manager to move a shown window so that its client area's top left corner stands at
/// `clientTopLeft` (in Qt's geometry, frame not included), as the application's own request. A window
/// manager may place a window it maps again by its own rule, whatever place the window asked for before
/// (openbox does); this request it carries out whenever it comes. Nothing when the program does not run
/// on an X display.
void askToMoveWindow(const QWidget& window, QPoint clientTopLeft);

} // namespace vantrel
