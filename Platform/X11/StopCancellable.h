// Platform/X11/StopCancellable.h: a GLib cancellable that a stop token cancels.
#pragma once

#include "Platform/X11/GObjectPtr.h"

#include <gio/gio.h>

#include <functional>
#include <stop_token>

namespace vantrel {

/// Cancels the GLib operations made with it once the token is stopped; the callback only signals.
class StopCancellable {
public:
    explicit StopCancellable(const std::stop_token& stop)
        : m_cancellable(g_cancellable_new())
        , m_callback(stop, [cancellable = m_cancellable.get()] { g_cancellable_cancel(cancellable); }) {}
    [[nodiscard]] GCancellable* get() const { return m_cancellable.get(); }

private:
    GObjectPtr<GCancellable> m_cancellable;
    std::stop_callback<std::function<void()>> m_callback;
};

} // namespace vantrel
