// Entry/PlatformDesktopServices.cpp: the model's desktop services over the X11 desktop and the Qt
// surfaces.
#include "Entry/PlatformDesktopServices.h"

#include "Platform/AXInspector.h"
#include "Platform/Desktop.h"
#include "Platform/InputSource.h"
#include "Platform/MacDriver.h"
#include "Platform/PermissionChecks.h"
#include "Platform/Qt/EntryPanel.h"
#include "Platform/Qt/HUDPanel.h"
#include "Platform/Qt/RecordEntryView.h"
#include "Platform/Qt/RecordingBarView.h"
#include "Platform/Qt/TargetHighlighter.h"
#include "Platform/Qt/TargetPicker.h"
#include "Platform/Workspace.h"
#include "Platform/X11/X11Desktop.h"
#include "VantrelCore/Support/Cancellation.h"
#include "Views/Controls/HUDView.h"

#include <QtCore/QTimer>
#include <QtGui/QColor>

namespace vantrel {

namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

QColor rgb(std::uint32_t value) {
    return QColor::fromRgb(value);
}

} // namespace

// TEMPORARY until the input listener and the desktop's permission checks land: nothing can be listened
// to and no permission reads as granted, so the recorder refuses to start and desktop runs are refused
// with the model's own notice, never pretending to work.
class PlatformDesktopServices::Listening final : public InputSource, public PermissionChecks {
public:
    std::unique_ptr<InputListening> listen(std::function<void(const ObservedInput&)>) override {
        return nullptr;
    }
    bool isGranted(Permission) override { return false; }
    void request(Permission) override {}
    void openSettings(Permission) override {}
};

PlatformDesktopServices::PlatformDesktopServices()
    : m_listening(std::make_unique<Listening>())
    , m_desktop(std::make_unique<X11Desktop>(*m_listening, *m_listening))
    , m_hud(std::make_unique<HUDPanel>())
    , m_entry(std::make_unique<EntryPanel>())
    , m_picker(std::make_unique<TargetPicker>(AXInspector(m_desktop->desktop()))) {}

PlatformDesktopServices::~PlatformDesktopServices() = default;

bool PlatformDesktopServices::accessibilityGranted() {
    return m_listening->isGranted(Permission::accessibility);
}
bool PlatformDesktopServices::inputMonitoringGranted() {
    return m_listening->isGranted(Permission::inputMonitoring);
}
bool PlatformDesktopServices::screenRecordingGranted() {
    return m_listening->isGranted(Permission::screenRecording);
}
void PlatformDesktopServices::requestAccessibility() {
    m_listening->request(Permission::accessibility);
}
void PlatformDesktopServices::requestInputMonitoring() {
    m_listening->request(Permission::inputMonitoring);
}
void PlatformDesktopServices::requestScreenRecording() {
    m_listening->request(Permission::screenRecording);
}
void PlatformDesktopServices::openAccessibilitySettings() {
    m_listening->openSettings(Permission::accessibility);
}
void PlatformDesktopServices::openInputMonitoringSettings() {
    m_listening->openSettings(Permission::inputMonitoring);
}
void PlatformDesktopServices::openScreenRecordingSettings() {
    m_listening->openSettings(Permission::screenRecording);
}

void PlatformDesktopServices::setRecorderCallbacks(RecorderCallbacks callbacks) {
    m_recorderCallbacks = std::move(callbacks);
}

bool PlatformDesktopServices::startRecorder() {
    return false;
}

std::vector<Activity> PlatformDesktopServices::stopRecorder() {
    return {};
}

void PlatformDesktopServices::insertRecordedStep(Activity) {}

void PlatformDesktopServices::setRecorderPaused(bool) {}

void PlatformDesktopServices::startEscapeWatcher(std::function<void()>) {}

void PlatformDesktopServices::stopEscapeWatcher() {}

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
        QTimer::singleShot(0, m_picker.get(), [completion = std::move(completion)] {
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
    MacDriver driver(m_desktop->desktop());
    return driver.activate(bundleId, appName, stop);
}

std::optional<ElementSnapshot> PlatformDesktopServices::focusedElement() {
    return AXInspector(m_desktop->desktop()).focusedElement();
}

std::optional<Rect> PlatformDesktopServices::find(const ElementSnapshot& element, std::stop_token stop) {
    if (stop.stop_requested()) return std::nullopt;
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
