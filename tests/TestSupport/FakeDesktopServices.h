// tests/TestSupport/FakeDesktopServices.h: desktop services with settable answers that record every
// call in order and keep every callback, so a test plays the user (header only: only the application's
// tests include it).
#pragma once

#include "App/DesktopServices.h"
#include "TestSupport/FakeDriver.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::testsupport {

/// Checks answer from the public flags; every call on the GUI thread is appended to `calls` by its
/// name. The panels keep what they show and their callbacks; the `press…`, `answer…` and `pick`
/// helpers call them as the user would. `find`, `activate` and `typeText` may be called from any
/// thread: they are recorded in `threadCalls()` under `m_mutex`, and `onFind` / `onType` run on the
/// caller's thread (a test may block there).
class FakeDesktopServices : public DesktopServices {
public:
    bool accessibilityGranted() override { return record("accessibilityGranted", accessibility); }
    bool inputMonitoringGranted() override { return record("inputMonitoringGranted", inputMonitoring); }
    bool screenRecordingGranted() override { return record("screenRecordingGranted", screenRecording); }
    void requestAccessibility() override { calls.emplace_back("requestAccessibility"); }
    void requestInputMonitoring() override { calls.emplace_back("requestInputMonitoring"); }
    void requestScreenRecording() override { calls.emplace_back("requestScreenRecording"); }
    void openAccessibilitySettings() override { calls.emplace_back("openAccessibilitySettings"); }
    void openInputMonitoringSettings() override { calls.emplace_back("openInputMonitoringSettings"); }
    void openScreenRecordingSettings() override { calls.emplace_back("openScreenRecordingSettings"); }

    // Recorder.
    void setRecorderCallbacks(RecorderCallbacks callbacks) override {
        calls.emplace_back("setRecorderCallbacks");
        recorder = std::move(callbacks);
    }
    bool startRecorder() override {
        calls.emplace_back("startRecorder");
        if (!recorderStarts) return false;
        recording.clear();
        recorderPaused = false;
        recorderRunning = true;
        return true;
    }
    std::vector<Activity> stopRecorder() override {
        calls.emplace_back("stopRecorder");
        recorderRunning = false;
        return std::exchange(recording, {});
    }
    void insertRecordedStep(Activity step) override {
        calls.emplace_back("insertRecordedStep");
        recording.push_back(std::move(step));
        if (recorder.onChange) recorder.onChange(static_cast<int>(recording.size()));
    }
    void setRecorderPaused(bool paused) override {
        calls.emplace_back(paused ? "setRecorderPaused(true)" : "setRecorderPaused(false)");
        recorderPaused = paused;
    }
    /// The user does something the recorder turns into a step (ignored while paused or stopped).
    void userRecords(Activity step) {
        if (!recorderRunning || recorderPaused) return;
        recording.push_back(std::move(step));
        if (recorder.onChange) recorder.onChange(static_cast<int>(recording.size()));
    }
    void pressF5() { recorder.onPauseKey(); }
    void pressF6() { recorder.onStopKey(); }

    // Escape watcher.
    void startEscapeWatcher(std::function<void()> escape) override {
        calls.emplace_back("startEscapeWatcher");
        onEscape = std::move(escape);
    }
    void stopEscapeWatcher() override { calls.emplace_back("stopEscapeWatcher"); }
    void pressEscape() { onEscape(); }

    // Heads-up panel.
    void showRunDisplay(const RunDisplay& display, std::function<void()> onStop) override {
        calls.emplace_back("showRunDisplay");
        runDisplays.push_back(display);
        runStop = std::move(onStop);
        recordingBar.reset();
        runDisplay = display;
    }
    void showRecordingBar(const RecordingBar& bar, RecordingBarActions actions) override {
        calls.emplace_back("showRecordingBar");
        runDisplay.reset();
        recordingBar = bar;
        barActions = std::move(actions);
    }
    void hideHeadsUp() override {
        calls.emplace_back("hideHeadsUp");
        runDisplay.reset();
        recordingBar.reset();
    }

    // Entry panel.
    void openEntryPanel(const EntryRequest& request,
                        std::function<void(std::optional<EntryResult>)> onDone) override {
        calls.emplace_back("openEntryPanel");
        entry = request;
        entryDone = std::move(onDone);
    }
    void closeEntryPanel() override {
        calls.emplace_back("closeEntryPanel");
        entry.reset();
    }
    bool entryPanelOpen() override { return entry.has_value(); }
    /// The user confirms the open entry form (nothing: Cancel); the panel goes as the real one does.
    void answerEntry(std::optional<EntryResult> result) {
        const auto done = entryDone;
        entry.reset();
        done(std::move(result));
    }

    // Picker and highlighter.
    void pickTarget(std::function<void(std::optional<ElementSnapshot>)> completion) override {
        calls.emplace_back("pickTarget");
        pickCompletion = std::move(completion);
    }
    /// The user picks an element (nothing: Esc).
    void pick(std::optional<ElementSnapshot> element) {
        std::exchange(pickCompletion, {})(std::move(element));
    }
    void flash(const Rect& rect, double seconds) override {
        calls.emplace_back("flash");
        flashes.emplace_back(rect, seconds);
    }

    // Applications, elements, typing.
    std::optional<Application> frontmostApplication() override {
        calls.emplace_back("frontmostApplication");
        return frontmost;
    }
    bool activate(const std::optional<std::string>& bundleId, const std::optional<std::string>& appName,
                  std::stop_token) override {
        const std::lock_guard lock(m_mutex);
        m_threadCalls.push_back("activate(" + bundleId.value_or("-") + ", " + appName.value_or("-") + ")");
        return activateAnswer;
    }
    std::optional<ElementSnapshot> focusedElement() override {
        calls.emplace_back("focusedElement");
        return focused;
    }
    std::optional<Rect> find(const ElementSnapshot& element, std::stop_token stop) override {
        {
            const std::lock_guard lock(m_mutex);
            m_threadCalls.push_back("find(" + element.label() + ")");
        }
        if (onFind) return onFind(element, stop);
        const std::lock_guard lock(m_mutex);
        return foundFrame;
    }
    void typeText(std::string_view text, std::stop_token stop) override {
        {
            const std::lock_guard lock(m_mutex);
            m_threadCalls.push_back("typeText(" + std::string(text) + ")");
        }
        if (onType) onType(text, stop);
    }

    // Runs.
    std::unique_ptr<AutomationDriver> makeRunDriver() override {
        calls.emplace_back("makeRunDriver");
        auto driver = std::make_unique<FakeDriver>();
        if (prepareDriver) prepareDriver(*driver);
        runDriver = driver.get();
        return driver;
    }

    /// The calls made from any thread (`find`, `activate`, `typeText`), in order.
    [[nodiscard]] std::vector<std::string> threadCalls() const {
        const std::lock_guard lock(m_mutex);
        return m_threadCalls;
    }

    bool accessibility = false;
    bool inputMonitoring = false;
    bool screenRecording = false;
    std::vector<std::string> calls;

    bool recorderStarts = true;
    bool recorderRunning = false;
    bool recorderPaused = false;
    RecorderCallbacks recorder;
    /// The steps the recorder holds.
    std::vector<Activity> recording;

    std::function<void()> onEscape;
    /// What the panel shows now: the run display, the recording bar or neither.
    std::optional<RunDisplay> runDisplay;
    std::optional<RecordingBar> recordingBar;
    /// Every run display shown, in order.
    std::vector<RunDisplay> runDisplays;
    std::function<void()> runStop;
    RecordingBarActions barActions;

    std::optional<EntryRequest> entry;
    std::function<void(std::optional<EntryResult>)> entryDone;
    std::function<void(std::optional<ElementSnapshot>)> pickCompletion;
    std::vector<std::pair<Rect, double>> flashes;

    std::optional<Application> frontmost;
    std::optional<ElementSnapshot> focused;
    /// Read under `m_mutex` by `find`; set it before the model can search.
    std::optional<Rect> foundFrame;
    bool activateAnswer = true;
    /// Answers `find` instead of `foundFrame` when set; runs on the searching thread.
    std::function<std::optional<Rect>(const ElementSnapshot&, std::stop_token)> onFind;
    /// Runs inside `typeText` on the typing thread; may throw to fail the typing.
    std::function<void(std::string_view, std::stop_token)> onType;

    /// Prepares each run's driver before the run gets it.
    std::function<void(FakeDriver&)> prepareDriver;
    /// The driver of the latest run; valid while that run's worker lives.
    FakeDriver* runDriver = nullptr;

private:
    bool record(const char* name, bool answer) {
        calls.emplace_back(name);
        return answer;
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_threadCalls; // guarded by m_mutex
};

} // namespace vantrel::testsupport
