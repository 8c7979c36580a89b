// Platform/X11/GObjectPtr.h: owning handles for GLib's reference-counted objects and its errors.
#pragma once

#include <glib-object.h>

#include <memory>

namespace vantrel {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
/// One reference to a GObject (a GDBus connection, an AT-SPI object, a cancellable), given back when the
/// handle goes.
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

} // namespace vantrel
