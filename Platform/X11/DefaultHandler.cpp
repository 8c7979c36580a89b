// Platform/X11/DefaultHandler.cpp: GIO's default handler for a URL.
#include "Platform/X11/DefaultHandler.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace vantrel {

bool openWithDefaultHandler(std::string_view url) {
    const std::string text(url);
    GError* rawError = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(text.c_str(), nullptr, &rawError) != FALSE;
    const std::unique_ptr<GError, decltype(&g_error_free)> error(rawError, &g_error_free);
    return opened && !error;
}

} // namespace vantrel
