// Platform/Recorder.h: records the user's clicks, keys and scrolls into workflow steps.
#pragma once

#include "Platform/AXInspector.h"
#include "Platform/Desktop.h"
#include "Platform/EventTap.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/RecordingAssembler.h"
#include "VantrelCore/Support/LifetimeGuard.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vantrel {

class MainQueue;

/// Records a task: listens to mouse presses, key presses and scrolls of other applications, describes
/// the element involved through the inspector, and feeds each input to a `RecordingAssembler`. F5 and
/// F6 are the recording keys (pause and stop); they are never recorded and work while paused.
///
/// Thread: the GUI thread calls every member and sets the callbacks, which run there too, each queued
/// on the main queue (never while a lock is held). The input is handled on the tap's listening thread;
/// `m_mutex` guards the assembler and the pause flag.
class Recorder {
public:
    /// An idle recorder over the desktop; its own process is the workspace's, fixed now.
    Recorder(const Desktop& desktop, MainQueue& mainQueue);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    /// Stops the tap; callbacks still queued then do nothing.
    ~Recorder();

    /// Told the number of recorded steps after each change.
    std::function<void(std::size_t)> onChange;
    /// F5 was pressed (also while paused).
    std::function<void()> onPauseKey;
    /// F6 was pressed (also while paused).
    std::function<void()> onStopKey;

    /// While paused, only F5 and F6 are handled.
    void setPaused(bool paused);
    /// Begins a recording with no steps, not paused; false when input cannot be watched (the desktop
    /// refuses, or the listening could not attach), and then nothing runs. A recording under way is
    /// ended first and its steps dropped.
    [[nodiscard]] bool start();
    /// Appends a step made outside the input (entered text, a wait) after any pending typing, and
    /// reports the new count.
    void insert(Activity step);
    /// Ends the recording and gives its steps. Waits until an input being handled has been taken in,
    /// so that every input seen before the stop is among the steps.
    [[nodiscard]] std::vector<Activity> stop();

private:
    struct ScrollElement {
        std::optional<ElementSnapshot> element;
        double time = 0;
    };

    void handle(const ObservedInput& input);
    [[nodiscard]] std::optional<RawInput> rawInput(const ObservedInput& input, double time);
    /// Queues the call on the main queue; it is skipped when the recorder is gone by then.
    void queue(std::function<void(Recorder&)> call);

    Desktop m_desktop;
    AXInspector m_inspector;
    MainQueue& m_mainQueue;
    const std::int32_t m_ownPid;
    std::unique_ptr<EventTap> m_tap;
    LifetimeGuard<Recorder> m_guard{*this}; // queued callbacks do nothing once the recorder is gone

    std::mutex m_mutex;
    RecordingAssembler m_assembler; // guarded by m_mutex
    bool m_paused = false;          // guarded by m_mutex

    // The element found for the latest scroll: the listening thread's alone.
    std::optional<ScrollElement> m_lastScrollElement;
};

} // namespace vantrel
