// Entry/PlatformDesktopServices.cpp: the model's desktop services over the X11 desktop and the Qt
// surfaces.
#include "Entry/PlatformDesktopServices.h"

#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Desktop.h"
#include "Platform/EscapeWatcher.h"
#include "Platform/MacDriver.h"
#include "Platform/Qt/EntryPanel.h"
#include "Platform/Qt/HUDPanel.h"
#include "Platform/Qt/RecordEntryView.h"
#include "Platform/Qt/RecordingBarView.h"
#include "Platform/Qt/TargetHighlighter.h"
#include "Platform/Qt/TargetPicker.h"
#include "Platform/Recorder.h"
#include "Platform/Workspace.h"
#include "Platform/X11/Permissions.h"
#include "Platform/X11/RecordInputSource.h"
#include "Platform/X11Desktop/X11Desktop.h"
#include "VantrelCore/Support/Cancellation.h"
#include "Widgets/Controls/HUDView.h"
#include "Widgets/Controls/QtText.h"

#include <QtGui/QColor>

#include <algorithm>
#include <limits>

namespace vantrel {

namespace {

QColor rgb(std::uint32_t value) {
    return QColor::fromRgb(value);
}

} // namespace

PlatformDesktopServices::PlatformDesktopServices()
    : m_mainQueue(std::make_unique<GuiLink>())
    , m_permissions(std::make_unique<Permissions>())
    // The listener leaves out the input the program posts itself, known by its posting connection.
    , m_input(std::make_unique<RecordInputSource>(
          std::nullopt, [this] { return m_desktop ? m_desktop->ownInputClientBase().value_or(0) : 0; }))
    , m_desktop(std::make_unique<X11Desktop>(*m_input, *m_permissions))
    , m_recorder(std::make_unique<Recorder>(m_desktop->desktop(), *m_mainQueue))
    , m_escape(std::make_unique<EscapeWatcher>(*m_input, *m_mainQueue))
    , m_hud(std::make_unique<HUDPanel>())
    , m_entry(std::make_unique<EntryPanel>())
    , m_picker(std::make_unique<TargetPicker>(AXInspector(m_desktop->desktop()), *m_mainQueue)) {}

PlatformDesktopServices::~PlatformDesktopServices() = default;

bool PlatformDesktopServices::accessibilityGranted() {
    return m_permissions->isGranted(Permission::accessibility);
}
bool PlatformDesktopServices::inputMonitoringGranted() {
    return m_permissions->isGranted(Permission::inputMonitoring);
}
bool PlatformDesktopServices::screenRecordingGranted() {
    return m_permissions->isGranted(Permission::screenRecording);
}
void PlatformDesktopServices::requestAccessibility() {
    m_permissions->request(Permission::accessibility);
}
void PlatformDesktopServices::requestInputMonitoring() {
    m_permissions->request(Permission::inputMonitoring);
}
void PlatformDesktopServices::requestScreenRecording() {
    m_permissions->request(Permission::screenRecording);
}
void PlatformDesktopServices::openAccessibilitySettings() {
    m_permissions->openSettings(Permission::accessibility);
}
void PlatformDesktopServices::openInputMonitoringSettings() {
    m_permissions->openSettings(Permission::inputMonitoring);
}
void PlatformDesktopServices::openScreenRecordingSettings() {
    m_permissions->openSettings(Permission::screenRecording);
}

void PlatformDesktopServices::setRecorderCallbacks(RecorderCallbacks callbacks) {
    m_recorder->onChange = [onChange = std::move(callbacks.onChange)](std::size_t count) {
        if (onChange)
            onChange(static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max())));
    };
    m_recorder->onPauseKey = std::move(callbacks.onPauseKey);
    m_recorder->onStopKey = std::move(callbacks.onStopKey);
}

bool PlatformDesktopServices::startRecorder() {
    return m_recorder->start();
}

std::vector<Activity> PlatformDesktopServices::stopRecorder() {
    return m_recorder->stop();
}

void PlatformDesktopServices::insertRecordedStep(Activity step) {
    m_recorder->insert(std::move(step));
}

void PlatformDesktopServices::setRecorderPaused(bool paused) {
    m_recorder->setPaused(paused);
}

void PlatformDesktopServices::startEscapeWatcher(std::function<void()> onEscape) {
    m_escape->start(std::move(onEscape));
}

void PlatformDesktopServices::stopEscapeWatcher() {
    m_escape->stop();
}

void PlatformDesktopServices::showRunDisplay(const RunDisplay& display, std::function<void()> onStop) {
    auto view = std::make_unique<HUDView>(qText(display.title), qText(display.detail), rgb(display.tint),
                                          qText(display.stopTitle));
    QObject::connect(view.get(), &HUDView::stopRequested, view.get(), [onStop = std::move(onStop)] {
        if (onStop) onStop();
    });
    m_hud->show(std::move(view));
}

void PlatformDesktopServices::showRecordingBar(const RecordingBar& bar, RecordingBarActions actions) {
    std::optional<QString> toast;
    if (bar.toast) toast = qText(*bar.toast);
    vantrel::RecordingBarActions buttons{std::move(actions.onPause), std::move(actions.onText),
                                         std::move(actions.onVariable), std::move(actions.onWait),
                                         std::move(actions.onStop)};
    m_hud->show(std::make_unique<RecordingBarView>(bar.paused, bar.count, toast, std::move(buttons)));
}

void PlatformDesktopServices::hideHeadsUp() {
    m_hud->hide();
}

void PlatformDesktopServices::openEntryPanel(const EntryRequest& request,
                                             std::function<void(std::optional<EntryResult>)> onDone) {
    auto done = [onDone = std::move(onDone)](std::optional<RecordEntryResult> result) {
        if (!onDone) return;
        if (!result) return onDone(std::nullopt);
        if (const auto* text = std::get_if<RecordEntryText>(&*result)) return onDone(EnteredText{text->text});
        const auto& variable = std::get<RecordEntryVariable>(*result);
        onDone(EnteredVariable{variable.name, variable.value});
    };
    m_entry->show(qText(request.title), std::make_unique<RecordEntryView>(
                                            request.variableMode, request.knownVariables, std::move(done)));
}

void PlatformDesktopServices::closeEntryPanel() {
    m_entry->close();
}

bool PlatformDesktopServices::entryPanelOpen() {
    return m_entry->isOpen();
}

void PlatformDesktopServices::pickTarget(std::function<void(std::optional<ElementSnapshot>)> completion) {
    if (m_picker->isPicking()) {
        // One pick at a time: the second request is answered with nothing, later, as a pick would be.
        // The queue is these services' own: what waits in it goes with them.
        m_mainQueue->async([completion = std::move(completion)] {
            if (completion) completion(std::nullopt);
        });
        return;
    }
    m_picker->pick([completion = std::move(completion)](std::optional<ElementSnapshot> element) {
        if (completion) completion(std::move(element));
    });
}

void PlatformDesktopServices::flash(const Rect& rect, double seconds) {
    TargetHighlighter::flash(rect, seconds);
}

std::optional<DesktopServices::Application> PlatformDesktopServices::frontmostApplication() {
    Workspace& workspace = m_desktop->desktop().workspace;
    const std::optional<std::int32_t> pid = workspace.focusedProcess();
    if (!pid) return std::nullopt;
    const std::optional<RunningApplication> running = workspace.application(*pid);
    if (!running) return Application{std::nullopt, std::nullopt, *pid};
    return Application{running->bundleId, running->name, running->pid};
}

bool PlatformDesktopServices::activate(const std::optional<std::string>& bundleId,
                                       const std::optional<std::string>& appName, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    // The accessibility requests below take no token: they end at a stop through the binding.
    const StopBinding binding(stop);
    MacDriver driver(m_desktop->desktop());
    return driver.activate(bundleId, appName, stop);
}

std::optional<ElementSnapshot> PlatformDesktopServices::focusedElement() {
    return AXInspector(m_desktop->desktop()).focusedElement();
}

std::optional<Rect> PlatformDesktopServices::find(const ElementSnapshot& element, std::stop_token stop) {
    if (stop.stop_requested()) return std::nullopt;
    const StopBinding binding(stop);
    const std::optional<FoundElement> found = AXInspector(m_desktop->desktop()).find(element);
    if (!found || stop.stop_requested()) return std::nullopt;
    return found->frame;
}

void PlatformDesktopServices::typeText(std::string_view text, std::stop_token stop) {
    MacDriver driver(m_desktop->desktop());
    try {
        driver.type(text, 0, stop);
    } catch (const Cancelled&) {
        // A stop ends the typing between two characters; the caller asked for nothing more.
    }
}

std::unique_ptr<AutomationDriver> PlatformDesktopServices::makeRunDriver() {
    return std::make_unique<MacDriver>(m_desktop->desktop());
}

} // namespace vantrel
