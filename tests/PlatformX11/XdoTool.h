// tests/PlatformX11/XdoTool.h: the user's pointer and keys in the test session, through xdotool, which
// sends them as another X client would.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace vantrel::testsupport {

/// Runs xdotool with the arguments and waits for it (without handling this program's events, which
/// xdotool never needs); true when it succeeded.
bool xdotool(const QStringList& arguments);
/// The trimmed output of xdotool with the arguments.
[[nodiscard]] QString xdotoolOutput(const QStringList& arguments);
/// Moves the pointer to the point and waits until the display reports it there.
bool movePointer(const QPoint& point);
/// Activates the window with the title through the window manager and waits until it is active.
bool activateWindow(const QString& title);

} // namespace vantrel::testsupport
