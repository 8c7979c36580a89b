// Platform/Fake/FakeDesktop.cpp: the fake desktop's services, applications, workspace, clock and log.
#include "Platform/Fake/FakeDesktop.h"

#include "Platform/Clipboard.h"
#include "Platform/ScreenCapture.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Numbers.h"

#include <algorithm>
#include <cassert>
#include <fstream>

namespace vantrel {

namespace {

[[nodiscard]] std::string permissionName(Permission permission) {
    switch (permission) {
    case Permission::accessibility:
        return "accessibility";
    case Permission::inputMonitoring:
        return "input monitoring";
    case Permission::screenRecording:
        return "screen recording";
    }
    return "accessibility";
}

[[nodiscard]] std::string secretLookupName(SecretLookup lookup) {
    switch (lookup) {
    case SecretLookup::service:
        return "service";
    case SecretLookup::server:
        return "server";
    case SecretLookup::label:
        return "label";
    }
    return "service";
}

} // namespace

// Every service of the desktop in one object; each call goes to the desktop's state.
class FakeDesktop::Services final : public AccessibilityTree,
                                    public Workspace,
                                    public Clipboard,
                                    public Screens,
                                    public InputSink,
                                    public InputSource,
                                    public ScreenCapture,
                                    public TextRecognizer,
                                    public SecretStore,
                                    public PermissionChecks,
                                    public Clock,
                                    public Dialogs {
public:
    explicit Services(FakeDesktop& desktop)
        : m_desktop(desktop) {}

    // The desktop made every element it hands out, and keeps them all as mutable elements.
    static FakeElement& node(const AXElement& element) {
        return const_cast<FakeElement&>(static_cast<const FakeElement&>(element.data()));
    }

    AXElement systemWide() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.m_systemWide->handle();
    }
    AXElement applicationElement(std::int32_t pid) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        if (FakeApplication* application = m_desktop.findApplication(pid))
            return application->element().handle();
        return m_desktop.m_nowhere->handle();
    }
    std::optional<AXAttributeValue> attribute(const AXElement& element, std::string_view name) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.read(node(element), name).value;
    }
    AXRead read(const AXElement& element, std::string_view name) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.read(node(element), name);
    }
    std::optional<bool> isSettable(const AXElement& element, std::string_view name) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.isSettable(node(element), name);
    }
    bool setAttribute(const AXElement& element, std::string_view name,
                      const AXAttributeValue& value) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.setAttribute(node(element), name, value);
    }
    bool performAction(const AXElement& element, std::string_view action) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.performAction(node(element), action);
    }
    // The fake desktop has no menus of their own windows: nothing to look through.
    std::optional<AXElement> elementAt(Point point, bool /*menus*/,
                                       const std::optional<std::string>& window) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.elementAt(point, window);
    }
    std::optional<std::string> focusIdentity() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.focusIdentity();
    }
    FocusMark focusMark() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        std::optional<std::string> identity = m_desktop.focusIdentity();
        return {m_desktop.m_focusEvents.announcements, m_desktop.m_focusEvents.moves, std::move(identity)};
    }
    std::optional<std::vector<std::string>> focusMovesSince(const FocusMark& mark,
                                                            std::uint64_t count) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        auto moves = m_desktop.m_focusEvents.movesSince(mark.moves);
        if (!moves || moves->size() < count) return std::nullopt;
        moves->resize(count);
        return moves;
    }
    FocusAnswer answeredFocusIdentity() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.answeredFocusIdentity();
    }
    std::optional<std::string> lineBeforeCaret(std::string_view identity) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.lineBeforeCaret(identity);
    }
    std::optional<AXElement> windowNamed(std::string_view window) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.windowNamed(window);
    }
    std::optional<AXElement> elementNamed(std::string_view identity) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.elementNamed(identity);
    }
    std::optional<std::string> focusNameIn(std::string_view /*window*/, const AXElement& element) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return focusName(node(element));
    }
    std::int32_t processId(const AXElement& element) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        const FakeApplication* application = node(element).application();
        return application != nullptr ? application->pid() : 0;
    }

    std::vector<RunningApplication> runningApplications() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        std::vector<RunningApplication> running;
        for (auto& application : m_desktop.m_applications) {
            application->settle();
            if (application->isRunning()) running.push_back(application->info());
        }
        return running;
    }
    std::optional<RunningApplication> application(std::int32_t pid) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        FakeApplication* application = m_desktop.findApplication(pid);
        if (application == nullptr) return std::nullopt;
        for (auto& each : m_desktop.m_applications)
            each->settle();
        return application->info();
    }
    std::int32_t ownProcessId() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.m_ownPid;
    }
    std::optional<std::int32_t> processAt(Point point) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        const FakeElement* window = m_desktop.windowAt(point);
        if (window == nullptr) return std::nullopt;
        return window->application()->pid();
    }
    std::optional<WindowAtPoint> windowAt(Point point) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        const FakeElement* window = m_desktop.windowAt(point);
        if (window == nullptr) return std::nullopt;
        return WindowAtPoint{focusName(*window), window->application()->pid(), false};
    }
    std::optional<std::int32_t> focusedProcess() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        for (auto& application : m_desktop.m_applications)
            application->settle();
        const FakeApplication* active = m_desktop.activeApplication();
        if (active == nullptr) return std::nullopt;
        return active->pid();
    }
    bool activate(std::int32_t pid) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("activate " + std::to_string(pid));
        FakeApplication* application = m_desktop.findApplication(pid);
        if (application == nullptr || !application->isRunning()) return false;
        if (application->m_activationDelay) {
            application->m_activatesAt = m_desktop.m_elapsed + *application->m_activationDelay;
        }
        application->settle();
        return true;
    }
    void unhide(std::int32_t pid) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("unhide " + std::to_string(pid));
        if (FakeApplication* application = m_desktop.findApplication(pid))
            application->m_info.isHidden = false;
    }
    bool terminate(std::int32_t pid) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("terminate " + std::to_string(pid));
        FakeApplication* application = m_desktop.findApplication(pid);
        if (application == nullptr || !application->isRunning()) return false;
        if (application->m_quitsWhenAsked) {
            application->m_quitsAt = m_desktop.m_elapsed + application->m_quitDelay;
        }
        application->settle();
        return true;
    }
    bool forceTerminate(std::int32_t pid) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("force terminate " + std::to_string(pid));
        FakeApplication* application = m_desktop.findApplication(pid);
        if (application == nullptr || !application->isRunning()) return false;
        application->end();
        return true;
    }
    std::optional<std::string> applicationLocation(std::string_view bundleId) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        const auto found = m_desktop.m_locations.find(std::string(bundleId));
        if (found == m_desktop.m_locations.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> applicationLocationNamed(std::string_view name) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        const auto found = m_desktop.m_namedLocations.find(std::string(name));
        if (found == m_desktop.m_namedLocations.end()) return std::nullopt;
        return found->second;
    }
    std::optional<RunningApplication> openApplication(const std::string& location,
                                                      const std::vector<std::string>& arguments,
                                                      bool activates) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        std::string what = "open application " + location;
        for (const std::string& argument : arguments)
            what += " " + argument;
        m_desktop.logDesktop(what);
        const auto installed = m_desktop.m_installed.find(location);
        if (m_desktop.m_failingInstalls.contains(location) || installed == m_desktop.m_installed.end())
            return std::nullopt;
        FakeApplication* application = m_desktop.findApplication(installed->second.pid);
        if (application == nullptr || !application->isRunning()) {
            if (application != nullptr) {
                application->m_info.isTerminated = false;
                application->m_quitsAt.reset();
            } else {
                application = &m_desktop.addApplication(installed->second);
            }
        }
        if (activates) m_desktop.makeActive(application->pid());
        return application->info();
    }
    bool openURL(std::string_view url) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("open URL " + std::string(url));
        const std::string_view scheme = url.substr(0, url.find(':'));
        return scheme.size() < url.size() &&
               std::find(m_desktop.m_urlSchemes.begin(), m_desktop.m_urlSchemes.end(), scheme) !=
                   m_desktop.m_urlSchemes.end();
    }

    std::optional<std::string> text() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.m_clipboard;
    }
    void setText(std::string_view text) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("set clipboard \"" + std::string(text) + "\"");
        m_desktop.m_clipboard = std::string(text);
    }

    std::vector<ScreenInfo> screens() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.m_screens;
    }
    std::optional<ScreenInfo> mainScreen() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        if (m_desktop.m_screens.empty()) return std::nullopt;
        const std::size_t index = m_desktop.m_mainScreen.value_or(0);
        return m_desktop.m_screens[index < m_desktop.m_screens.size() ? index : 0];
    }

    PostResult post(const InputEvent& event) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.post(event);
    }
    void releaseAll() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.releaseAll();
    }
    bool awaitTaken(std::chrono::milliseconds, const std::stop_token&) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.awaitTaken();
    }

    std::unique_ptr<InputListening> listen(std::function<void(const ObservedInput&)> handler) override;
    ReservedKeys reserveKeys(const std::vector<std::uint16_t>& keyCodes) override;

    bool capture(const Rect& area, const std::string& pngPath) override {
        m_desktop.logDesktop("capture " + numberText(area.x) + "," + numberText(area.y) + " " +
                             numberText(area.width) + "x" + numberText(area.height) + " to " + pngPath);
        if (!m_desktop.m_captureSucceeds && m_desktop.m_captureBytes.empty()) return false;
        std::ofstream file(pngPath, std::ios::binary | std::ios::trunc);
        file << m_desktop.m_captureBytes;
        return m_desktop.m_captureSucceeds && static_cast<bool>(file);
    }

    bool hasLanguage(std::string_view language) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        const auto& languages = m_desktop.m_languages;
        return std::find(languages.begin(), languages.end(), language) != languages.end();
    }
    std::optional<std::vector<RecognizedLine>>
    recognize(const std::string& imagePath, std::string_view language, std::stop_token stop) override {
        m_desktop.logDesktop("recognize " + imagePath + " " + std::string(language));
        throwIfStopped(stop);
        const auto found = m_desktop.m_recognized.find(imagePath);
        if (found == m_desktop.m_recognized.end()) return std::nullopt;
        return found->second;
    }

    SecretResult find(SecretLookup lookup, std::string_view name, std::stop_token stop) override {
        m_desktop.logDesktop("find secret " + secretLookupName(lookup) + " " + std::string(name));
        throwIfStopped(stop);
        const auto found = m_desktop.m_secrets.find({lookup, std::string(name)});
        if (found == m_desktop.m_secrets.end()) return {};
        return found->second;
    }

    bool isGranted(Permission permission) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.m_permissions[permission];
    }
    void request(Permission permission) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("request " + permissionName(permission));
    }
    void openSettings(Permission permission) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("open settings " + permissionName(permission));
    }

    bool isProgramHidden() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return m_desktop.m_programHidden;
    }
    void activateProgram() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("activate program");
    }
    void hideProgram() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.logDesktop("hide program");
        m_desktop.m_programHidden = true;
    }
    AlertAnswer runAlert(const Alert& alert, std::stop_token stop) override {
        throwIfStopped(stop);
        m_desktop.m_alerts.push_back(alert);
        m_desktop.logDesktop("alert \u201C" + alert.title + "\u201D" + (alert.floating ? " floating" : ""));
        AlertAnswer answer;
        if (m_desktop.answerAlert) {
            answer = m_desktop.answerAlert(alert);
        } else {
            answer.button = alert.buttons.empty() ? -1 : 0;
            if (alert.field) {
                answer.value = alert.field->kind == AlertField::Kind::popUp
                                   ? alert.field->selected.value_or("")
                                   : alert.field->text;
            }
        }
        // The user's answer came after the stop: the alert was closed by it.
        throwIfStopped(stop);
        return answer;
    }

    TimePoint now() override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        return TimePoint(m_desktop.m_elapsed);
    }
    void sleep(Duration duration, const std::stop_token& stop) override {
        const std::lock_guard held(m_desktop.m_serviceMutex);
        m_desktop.sleep(duration, stop);
    }

private:
    FakeDesktop& m_desktop;
};

// A listen on the fake desktop: removes its handler when it ends. It must end before its desktop.
class FakeDesktop::Listening final : public InputListening {
public:
    Listening(FakeDesktop& desktop, int id)
        : m_desktop(desktop)
        , m_id(id) {}
    ~Listening() override {
        std::erase_if(m_desktop.m_listeners, [this](const auto& listener) { return listener.first == m_id; });
    }

private:
    FakeDesktop& m_desktop;
    int m_id;
};

// Keys held for the program: gives them back when it ends. It must end before its desktop.
class FakeDesktop::KeyHold final : public KeyReservation {
public:
    KeyHold(FakeDesktop& desktop, std::vector<std::uint16_t> keyCodes)
        : m_desktop(desktop)
        , m_keyCodes(std::move(keyCodes)) {}
    ~KeyHold() override {
        for (const std::uint16_t keyCode : m_keyCodes) {
            auto& reserved = m_desktop.m_reservedKeys;
            const auto found = std::find(reserved.begin(), reserved.end(), keyCode);
            if (found != reserved.end()) reserved.erase(found);
        }
    }

private:
    FakeDesktop& m_desktop;
    std::vector<std::uint16_t> m_keyCodes;
};

ReservedKeys FakeDesktop::Services::reserveKeys(const std::vector<std::uint16_t>& keyCodes) {
    ReservedKeys reserved;
    std::vector<std::uint16_t> taken;
    for (const std::uint16_t keyCode : keyCodes) {
        const auto& elsewhere = m_desktop.m_keysHeldElsewhere;
        if (std::find(elsewhere.begin(), elsewhere.end(), keyCode) != elsewhere.end()) {
            reserved.heldElsewhere.push_back(keyCode);
        } else {
            taken.push_back(keyCode);
            m_desktop.m_reservedKeys.push_back(keyCode);
        }
    }
    if (!taken.empty()) reserved.hold = std::make_unique<KeyHold>(m_desktop, std::move(taken));
    return reserved;
}

std::unique_ptr<InputListening>
FakeDesktop::Services::listen(std::function<void(const ObservedInput&)> handler) {
    if (!m_desktop.m_permissions[Permission::inputMonitoring]) return nullptr;
    const int id = m_desktop.m_nextListener++;
    m_desktop.m_listeners.emplace_back(id, std::move(handler));
    return std::make_unique<Listening>(m_desktop, id);
}

FakeApplication::FakeApplication(FakeDesktop& desktop, RunningApplication info)
    : m_desktop(desktop)
    , m_info(std::move(info)) {
    m_info.isActive = false;
    m_info.isTerminated = false;
    m_element = std::make_shared<FakeElement>(desktop, this, nullptr, "AXApplication");
    if (m_info.name) m_element->title(*m_info.name);
}

FakeElement& FakeApplication::addWindow(std::string_view title, const Rect& frame) {
    return m_element->addChild("AXWindow").title(title).frame(frame);
}

FakeElement& FakeApplication::addMenuBar() {
    return m_element->addChild("AXMenuBar");
}

FakeApplication& FakeApplication::hang(Duration from, Duration until) {
    m_hangs.emplace_back(from, until);
    return *this;
}

FakeApplication& FakeApplication::focus(FakeElement& element) {
    assert(element.application() == this && "an application focuses its own elements");
    m_focused = &element;
    m_desktop.m_focusEvents.gain(FakeDesktop::focusName(element));
    return *this;
}

FakeApplication& FakeApplication::activationDelay(std::optional<Duration> delay) {
    m_activationDelay = delay;
    return *this;
}

FakeApplication& FakeApplication::quitsWhenAsked(bool quits, Duration after) {
    m_quitsWhenAsked = quits;
    m_quitDelay = after;
    return *this;
}

FakeApplication& FakeApplication::finishLaunchingAt(Duration at) {
    m_info.isFinishedLaunching = false;
    m_finishesLaunchingAt = at;
    return *this;
}

FakeApplication& FakeApplication::hidden(bool hidden) {
    m_info.isHidden = hidden;
    return *this;
}

void FakeApplication::end() {
    m_info.isTerminated = true;
    m_quitsAt.reset();
    m_activatesAt.reset();
    if (m_desktop.m_activePid == m_info.pid) m_desktop.m_activePid.reset();
}

bool FakeApplication::isRunning() const {
    return !m_info.isTerminated && !(m_quitsAt && *m_quitsAt <= m_desktop.m_elapsed);
}

bool FakeApplication::isHungNow() const {
    const Duration now = m_desktop.m_elapsed;
    return std::any_of(m_hangs.begin(), m_hangs.end(),
                       [now](const auto& hang) { return hang.first <= now && now < hang.second; });
}

void FakeApplication::settle() {
    const Duration now = m_desktop.m_elapsed;
    if (m_quitsAt && *m_quitsAt <= now) end();
    if (m_activatesAt && *m_activatesAt <= now) {
        m_activatesAt.reset();
        m_info.isHidden = false;
        m_desktop.m_activePid = m_info.pid;
    }
    if (m_finishesLaunchingAt && *m_finishesLaunchingAt <= now) {
        m_finishesLaunchingAt.reset();
        m_info.isFinishedLaunching = true;
    }
}

RunningApplication FakeApplication::info() const {
    RunningApplication info = m_info;
    info.isTerminated = !isRunning();
    info.isActive = !info.isTerminated && m_desktop.m_activePid == m_info.pid;
    if (m_finishesLaunchingAt && *m_finishesLaunchingAt <= m_desktop.m_elapsed)
        info.isFinishedLaunching = true;
    return info;
}

FakeDesktop::FakeDesktop()
    : m_services(std::make_unique<Services>(*this)) {
    m_systemWide = std::make_shared<FakeElement>(*this, nullptr, nullptr, "AXSystemWide");
    m_nowhere = std::make_shared<FakeElement>(*this, nullptr, nullptr, "");
    m_nowhere->disappearAt(Duration::zero());
    m_screens = {{Rect{0, 0, 1920, 1080}, Rect{0, 32, 1920, 1048}}};
    m_mainScreen = 0;
    m_permissions = {{Permission::accessibility, true},
                     {Permission::inputMonitoring, true},
                     {Permission::screenRecording, true}};
}

FakeDesktop::~FakeDesktop() = default;

Desktop FakeDesktop::desktop() {
    Services& services = *m_services;
    return Desktop{services, services, services, services, services, services,
                   services, services, services, services, services, services};
}

FakeApplication& FakeDesktop::addApplication(RunningApplication info) {
    assert(findApplication(info.pid) == nullptr && "each fake application has a process of its own");
    m_applications.push_back(std::make_unique<FakeApplication>(*this, std::move(info)));
    return *m_applications.back();
}

FakeApplication& FakeDesktop::app(std::int32_t pid) {
    FakeApplication* application = findApplication(pid);
    assert(application != nullptr && "the application was added");
    return *application;
}

FakeApplication* FakeDesktop::findApplication(std::int32_t pid) const {
    for (const auto& application : m_applications) {
        if (application->pid() == pid) return application.get();
    }
    return nullptr;
}

void FakeDesktop::focus(FakeElement& element) {
    // A recorder's threads may be reading the focus while the test moves it.
    const std::lock_guard held(m_serviceMutex);
    assert(element.application() != nullptr && "the system-wide element cannot take the focus");
    element.application()->focus(element);
    m_activePid = element.application()->pid();
}

void FakeDesktop::loseFocus() {
    const std::lock_guard held(m_serviceMutex);
    FakeApplication* active = activeApplication();
    if (active == nullptr || active->m_focused == nullptr) return;
    m_focusEvents.lose(focusName(*active->m_focused));
    active->m_focused = nullptr;
}

void FakeDesktop::makeActive(std::optional<std::int32_t> pid) {
    m_activePid = pid;
}

void FakeDesktop::stopAt(Duration at, std::stop_source source) {
    m_stop.emplace(at, std::move(source));
}

void FakeDesktop::advance(Duration duration) {
    m_elapsed = duration > Duration::max() - m_elapsed ? Duration::max() : m_elapsed + duration;
    if (m_stop && m_stop->first <= m_elapsed) {
        m_stop->second.request_stop();
        m_stop.reset();
    }
}

void FakeDesktop::sleep(Duration duration, const std::stop_token& stop) {
    throwIfStopped(stop);
    if (duration <= Duration::zero()) return;
    FakeLogEntry entry;
    entry.kind = FakeLogEntry::Kind::wait;
    entry.at = m_elapsed;
    entry.duration = duration;
    addLog(std::move(entry));
    throwIfStopped(stop);
    const Duration end = duration > Duration::max() - m_elapsed ? Duration::max() : m_elapsed + duration;
    if (m_stop && m_stop->first <= end) {
        m_elapsed = std::max(m_elapsed, m_stop->first);
        m_stop->second.request_stop();
        m_stop.reset();
        throwIfStopped(stop);
    }
    m_elapsed = end;
}

void FakeDesktop::addLog(FakeLogEntry entry) {
    m_log.push_back(std::move(entry));
    if (onLog) {
        // A copy: the hook may add entries of its own.
        const FakeLogEntry added = m_log.back();
        onLog(added);
    }
}

void FakeDesktop::logDesktop(std::string text) {
    FakeLogEntry entry;
    entry.kind = FakeLogEntry::Kind::desktop;
    entry.at = m_elapsed;
    entry.text = std::move(text);
    addLog(std::move(entry));
}

void FakeDesktop::setScreens(std::vector<ScreenInfo> screens, std::optional<std::size_t> mainScreen) {
    m_screens = std::move(screens);
    m_mainScreen = mainScreen;
}

void FakeDesktop::setPermission(Permission permission, bool granted) {
    m_permissions[permission] = granted;
}

void FakeDesktop::addSecret(SecretLookup lookup, std::string name, SecretResult result) {
    m_secrets[{lookup, std::move(name)}] = std::move(result);
}

void FakeDesktop::addRecognizedImage(std::string path, std::vector<RecognizedLine> lines) {
    m_recognized[std::move(path)] = std::move(lines);
}

void FakeDesktop::setCaptureResult(bool succeeds, std::string bytes) {
    m_captureSucceeds = succeeds;
    m_captureBytes = std::move(bytes);
}

void FakeDesktop::installApplication(std::string location, RunningApplication launched) {
    m_installed[std::move(location)] = std::move(launched);
}

void FakeDesktop::installFailingApplication(std::string location) {
    m_failingInstalls.insert(std::move(location));
}

void FakeDesktop::setApplicationLocation(std::string bundleId, std::string location) {
    m_locations[std::move(bundleId)] = std::move(location);
}

void FakeDesktop::setApplicationNamed(std::string name, std::string location) {
    m_namedLocations[std::move(name)] = std::move(location);
}

void FakeDesktop::acceptURLScheme(std::string scheme) {
    m_urlSchemes.push_back(std::move(scheme));
}

} // namespace vantrel
