// Platform/EscapeWatcher.h: lets the user stop a run by pressing Esc in any application.
#pragma once

#include "Platform/EventTap.h"

#include <functional>
#include <memory>

namespace vantrel {

class InputSource;
class MainQueue;

/// Watches for the user's Esc key presses in every application while a run goes on. An Esc that the
/// program posts itself (a hotkey step) is not the user's and is ignored. Thread: the GUI thread calls
/// it; `onEscape` runs there, queued on the main queue.
class EscapeWatcher {
public:
    EscapeWatcher(InputSource& source, MainQueue& mainQueue);
    EscapeWatcher(const EscapeWatcher&) = delete;
    EscapeWatcher& operator=(const EscapeWatcher&) = delete;
    ~EscapeWatcher();

    /// Starts watching (a watch under way ends first); `onEscape` is queued for every Esc pressed,
    /// possibly more than once. A watch that cannot start leaves the watcher idle and reports nothing.
    void start(std::function<void()> onEscape);
    /// Stops watching; safe when idle.
    void stop();
    [[nodiscard]] bool isWatching() const { return m_tap != nullptr; }

private:
    InputSource& m_source;
    MainQueue& m_mainQueue;
    std::unique_ptr<EventTap> m_tap;
};

} // namespace vantrel
