// Platform/X11/DefaultHandler.h: opening a URL with the desktop's default application for it.
#pragma once

#include <string_view>

namespace vantrel {

/// Asks GIO to open the URL with the default application of its scheme (or of the file's type for a
/// file URL). The URL goes to GIO as one argument and GIO starts the application without a shell.
/// False when GIO has no application for it or could not start one. Thread: any.
[[nodiscard]] bool openWithDefaultHandler(std::string_view url);

} // namespace vantrel
