// Entry/PlatformDesktopServices.h: the application's desktop services over the real X11 desktop.
#pragma once

#include "App/DesktopServices.h"

#include <memory>

namespace vantrel {

class EntryPanel;
class EscapeWatcher;
class HUDPanel;
class Permissions;
class GuiLink;
class RecordInputSource;
class Recorder;
class TargetPicker;
class X11Desktop;

/// The desktop platform of the model over the X11 session of `DISPLAY`: the permission checks, the
/// recorder and the Esc watcher over the input the display lets the program listen to, the heads-up
/// panel (the run display, or the recording bar), the entry panel, the target picker, the highlighter,
/// the element look-ups and the driver of runs. A piece the desktop cannot provide says so (the
/// recorder does not start where input cannot be listened to) rather than pretending to work. Made after the
/// `QApplication`, on the GUI thread. Thread: GUI thread, except the members the interface marks "any
/// thread".
class PlatformDesktopServices final : public DesktopServices {
public:
    PlatformDesktopServices();
    ~PlatformDesktopServices() override;

    bool accessibilityGranted() override;
    bool inputMonitoringGranted() override;
    bool screenRecordingGranted() override;
    void requestAccessibility() override;
    void requestInputMonitoring() override;
    void requestScreenRecording() override;
    void openAccessibilitySettings() override;
    void openInputMonitoringSettings() override;
    void openScreenRecordingSettings() override;

    void setRecorderCallbacks(RecorderCallbacks callbacks) override;
    bool startRecorder() override;
    std::vector<Activity> stopRecorder() override;
    void insertRecordedStep(Activity step) override;
    void setRecorderPaused(bool paused) override;

    void startEscapeWatcher(std::function<void()> onEscape) override;
    void stopEscapeWatcher() override;

    void showRunDisplay(const RunDisplay& display, std::function<void()> onStop) override;
    void showRecordingBar(const RecordingBar& bar, RecordingBarActions actions) override;
    void hideHeadsUp() override;

    void openEntryPanel(const EntryRequest& request,
                        std::function<void(std::optional<EntryResult>)> onDone) override;
    void closeEntryPanel() override;
    bool entryPanelOpen() override;

    void pickTarget(std::function<void(std::optional<ElementSnapshot>)> completion) override;
    void flash(const Rect& rect, double seconds) override;

    std::optional<Application> frontmostApplication() override;
    bool activate(const std::optional<std::string>& bundleId, const std::optional<std::string>& appName,
                  std::stop_token stop) override;
    std::optional<ElementSnapshot> focusedElement() override;
    std::optional<Rect> find(const ElementSnapshot& element, std::stop_token stop) override;
    void typeText(std::string_view text, std::stop_token stop) override;

    std::unique_ptr<AutomationDriver> makeRunDriver() override;

private:
    // Declared in the order they are made; each uses only those above it.
    std::unique_ptr<GuiLink> m_mainQueue;
    std::unique_ptr<Permissions> m_permissions;
    std::unique_ptr<RecordInputSource> m_input;
    std::unique_ptr<X11Desktop> m_desktop;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<EscapeWatcher> m_escape;
    std::unique_ptr<HUDPanel> m_hud;
    std::unique_ptr<EntryPanel> m_entry;
    std::unique_ptr<TargetPicker> m_picker;
};

} // namespace vantrel
