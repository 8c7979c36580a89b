// Platform/X11/ATSPIAccessibility.cpp: the facade's requests: the system-wide element, applications and
// their windows from the window manager, and objects through the accessibility thread.
#include "Platform/X11/ATSPIAccessibility.h"

#include "Platform/X11/ATSPIFocusBus.h"
#include "Platform/X11/ATSPIInternal.h"
#include "Platform/X11/GObjectPtr.h"
#include "Platform/X11/WindowRelativeExtents.h"
#include "Platform/X11/X11Windows.h"
#include "VantrelCore/Support/Cancellation.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace vantrel {

namespace {

using Kind = ATSPIElement::Kind;

[[nodiscard]] const ATSPIElement& dataOf(const AXElement& element) {
    return static_cast<const ATSPIElement&>(element.data());
}

[[nodiscard]] bool nearlyEqual(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2 && std::abs(a.width - b.width) <= 2 &&
           std::abs(a.height - b.height) <= 2;
}

// The process's managed windows, topmost first.
[[nodiscard]] std::vector<ClientWindow> windowsOf(X11Windows* windows, std::int32_t pid) {
    std::vector<ClientWindow> found;
    if (windows == nullptr || pid <= 0) return found;
    for (ClientWindow& window : windows->clients()) {
        if (window.pid == pid) found.push_back(std::move(window));
    }
    std::reverse(found.begin(), found.end());
    return found;
}

[[nodiscard]] std::optional<ClientWindow> clientNamed(X11Windows* windows, std::uint32_t id) {
    if (windows == nullptr) return std::nullopt;
    for (ClientWindow& window : windows->clients()) {
        if (window.id == id) return std::move(window);
    }
    return std::nullopt;
}

// The window a name given by `focusedWindow` or `X11Workspace::windowAt` stands for.
[[nodiscard]] std::optional<std::uint32_t> windowId(std::string_view window) {
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(window.data(), window.data() + window.size(), id);
    if (error != std::errc() || end != window.data() + window.size()) return std::nullopt;
    return id;
}

} // namespace

ATSPIAccessibility::ATSPIAccessibility(X11Windows* windows, std::int32_t ownPid)
    : m_worker(ATSPIWorker::shared())
    , m_state(std::make_shared<ATSPIState>())
    , m_windows(windows)
    , m_ownPid(ownPid) {
    (void)m_worker->call([state = m_state] { return (atspi::watchFocus(*state), true); }, kCallBound);
    // Without a display there is no focus to tell.
    if (m_windows != nullptr) m_focusBus = ATSPIFocusBus::connect();
}

ATSPIAccessibility::~ATSPIAccessibility() {
    // The state must not be left registered with libatspi: its listener points at it.
    (void)m_worker->call([state = m_state] { return (atspi::unwatchFocus(*state), true); }, kCallBound);
}

AXElement ATSPIAccessibility::systemWide() {
    return AXElement(std::make_shared<ATSPIElement>(m_worker, Kind::systemWide, 0, 0, nullptr));
}

AXElement ATSPIAccessibility::applicationElement(std::int32_t pid) {
    return AXElement(std::make_shared<ATSPIElement>(m_worker, Kind::application, pid, 0, nullptr));
}

std::optional<AXAttributeValue> ATSPIAccessibility::attribute(const AXElement& element,
                                                              std::string_view name) {
    const ATSPIElement& data = dataOf(element);
    const std::string attributeName(name);
    switch (data.kind) {
    case Kind::systemWide: {
        if (m_windows == nullptr) return std::nullopt;
        const auto active = m_windows->keyboardWindow();
        if (!active) return std::nullopt;
        const auto window = clientNamed(m_windows, *active);
        if (!window || !window->pid) return std::nullopt;
        const std::int32_t pid = *window->pid;
        if (name == kAXFocusedApplication) return applicationElement(pid);
        if (name != kAXFocusedUIElement || pid == m_ownPid) return std::nullopt;
        // The focus events' element while it still has the focus in the active application; else a
        // bounded search of the active window.
        auto found = m_worker->call(
            [worker = m_worker, state = m_state, pid,
             title = window->title]() -> std::optional<AXAttributeValue> {
                AtspiAccessible* focused = atspi::focusedIn(*state, pid, title, kFocusSearchLimit);
                if (focused == nullptr) return std::nullopt;
                return atspi::adopt(worker, focused);
            },
            kCallBound, boundStop());
        if (!found) return std::nullopt;
        return std::move(*found);
    }
    case Kind::application: {
        if (name == kAXRole) return std::string("AXApplication");
        if (name == kAXWindows || name == kAXChildren) {
            const auto windows = windowsOf(m_windows, data.pid);
            if (data.pid == m_ownPid) {
                AXElementList list;
                for (const ClientWindow& window : windows)
                    list.emplace_back(
                        std::make_shared<ATSPIElement>(m_worker, Kind::window, data.pid, window.id, nullptr));
                return list;
            }
            auto joined = m_worker->call(
                [worker = m_worker, state = m_state, pid = data.pid, windows] {
                    AXElementList list;
                    AtspiAccessible* application = atspi::applicationOf(*state, pid);
                    std::vector<AtspiAccessible*> frames;
                    if (application != nullptr) {
                        frames = atspi::childrenOf(application);
                        g_object_unref(application);
                    }
                    std::vector<std::optional<std::string>> names;
                    std::vector<std::optional<Rect>> extents;
                    for (AtspiAccessible* frame : frames) {
                        names.push_back(atspi::nameOf(frame));
                        extents.push_back(atspi::extentsOf(frame));
                    }
                    std::vector<bool> taken(frames.size(), false);
                    const auto take = [&](auto matches) -> AtspiAccessible* {
                        for (std::size_t i = 0; i < frames.size(); ++i) {
                            if (!taken[i] && matches(i)) {
                                taken[i] = true;
                                return static_cast<AtspiAccessible*>(g_object_ref(frames[i]));
                            }
                        }
                        return nullptr;
                    };
                    for (const ClientWindow& window : windows) {
                        AtspiAccessible* frame =
                            take([&](std::size_t i) { return names[i] == window.title; });
                        if (frame == nullptr) {
                            frame = take([&](std::size_t i) {
                                return extents[i] && (nearlyEqual(*extents[i], window.frame) ||
                                                      nearlyEqual(*extents[i], window.outerFrame));
                            });
                        }
                        list.emplace_back(
                            std::make_shared<ATSPIElement>(worker, Kind::window, pid, window.id, frame));
                    }
                    for (AtspiAccessible* frame : frames)
                        g_object_unref(frame);
                    return list;
                },
                kCallBound, boundStop());
            if (!joined) return std::nullopt;
            return std::move(*joined);
        }
        if (name == kAXTitle) {
            if (data.pid == m_ownPid) return std::nullopt;
            auto title = m_worker->call(
                [state = m_state, pid = data.pid]() -> std::optional<std::string> {
                    AtspiAccessible* application = atspi::applicationOf(*state, pid);
                    if (application == nullptr) return std::nullopt;
                    auto name = atspi::nameOf(application);
                    g_object_unref(application);
                    return name;
                },
                kCallBound, boundStop());
            if (!title || !*title) return std::nullopt;
            return std::move(**title);
        }
        return std::nullopt;
    }
    case Kind::window: {
        if (name == kAXRole) return std::string("AXWindow");
        if (name == kAXWindow) return element;
        if (name == kAXParent) return applicationElement(data.pid);
        if (name == kAXChildren) {
            if (data.object == nullptr) return AXElementList{};
            auto children = m_worker->call(
                [worker = m_worker, state = m_state, keep = element] {
                    return atspi::objectAttribute(worker, *state, dataOf(keep).object, kAXChildren);
                },
                kCallBound, boundStop());
            if (!children) return std::nullopt;
            return std::move(*children);
        }
        const auto window = clientNamed(m_windows, data.window);
        if (!window) return std::nullopt;
        if (name == kAXTitle) return window->title;
        if (name == kAXPosition) return Point{window->frame.x, window->frame.y};
        if (name == kAXSize) return Size{window->frame.width, window->frame.height};
        if (name == kAXMinimized) return window->isMinimized;
        if (name == kAXEnabled) return true;
        if (name == kAXMain || name == kAXFocused) return m_windows->keyboardWindow() == data.window;
        return std::nullopt;
    }
    case Kind::object:
        break;
    }
    if (name == kAXPosition) return objectPosition(element);
    auto value = m_worker->call(
        [worker = m_worker, state = m_state, keep = element, attributeName] {
            return atspi::objectAttribute(worker, *state, dataOf(keep).object, attributeName);
        },
        kCallBound, boundStop());
    if (!value) return std::nullopt;
    return std::move(*value);
}

std::optional<AXAttributeValue> ATSPIAccessibility::objectPosition(const AXElement& element) {
    struct Placed {
        std::optional<AXAttributeValue> position;
        std::string busName;
        std::int32_t pid = 0;
        std::optional<std::string> frameName;
        std::optional<Rect> frameExtents;
    };
    auto placed = m_worker->call(
        [worker = m_worker, state = m_state, keep = element] {
            AtspiAccessible* object = dataOf(keep).object;
            Placed placed;
            placed.position = atspi::objectAttribute(worker, *state, object, kAXPosition);
            if (!placed.position) return placed;
            placed.busName = atspi::busNameOf(object);
            if (const auto known = state->windowRelative.find(placed.busName);
                known != state->windowRelative.end() && !known->second)
                return placed;
            if (AtspiAccessible* frame = atspi::topLevelOf(object)) {
                placed.frameName = atspi::nameOf(frame);
                placed.frameExtents = atspi::extentsOf(frame);
                placed.pid = atspi::processOf(*state, frame);
                g_object_unref(frame);
            }
            return placed;
        },
        kCallBound, boundStop());
    if (!placed || !placed->position) return std::nullopt;
    const auto* origin = std::get_if<Point>(&*placed->position);
    if (origin == nullptr || !placed->frameExtents) return std::move(placed->position);
    // The frame's X window: the one of its title, else the application's only window.
    const auto windows = windowsOf(m_windows, placed->pid);
    const ClientWindow* window = nullptr;
    for (const ClientWindow& candidate : windows) {
        if (candidate.title == placed->frameName) {
            window = &candidate;
            break;
        }
    }
    if (window == nullptr && windows.size() == 1) window = &windows.front();
    if (window == nullptr) return std::move(placed->position);
    const auto placement = WindowRelativeExtents::of(*placed->frameExtents, window->contentFrame);
    if (placement.decided) {
        m_worker->post([state = m_state, busName = placed->busName, relative = placement.offset != Point{}] {
            state->windowRelative.insert_or_assign(busName, relative);
        });
    }
    if (placement.offset == Point{}) return std::move(placed->position);
    // An item of an open menu is placed by the menu's popup window.
    std::vector<Rect> popups;
    for (const PopupWindow& popup : m_windows->popups()) {
        if (popup.pid == placed->pid) popups.push_back(popup.frame);
    }
    auto shown = m_worker->call(
        [keep = element, origin = *origin, offset = placement.offset, popups = std::move(popups)] {
            return atspi::windowRelativeOrigin(dataOf(keep).object, origin, offset, popups);
        },
        kCallBound, boundStop());
    if (!shown || !*shown) return std::nullopt;
    return **shown;
}

std::optional<bool> ATSPIAccessibility::isSettable(const AXElement& element, std::string_view name) {
    const ATSPIElement& data = dataOf(element);
    switch (data.kind) {
    case Kind::systemWide:
    case Kind::application:
        return false;
    case Kind::window:
        if (!clientNamed(m_windows, data.window)) return std::nullopt;
        return name == kAXPosition || name == kAXSize || name == kAXMinimized || name == kAXMain ||
               name == kAXFocused;
    case Kind::object:
        break;
    }
    auto settable = m_worker->call(
        [keep = element, attributeName = std::string(name)] {
            return atspi::objectSettable(dataOf(keep).object, attributeName);
        },
        kCallBound, boundStop());
    if (!settable) return std::nullopt;
    return *settable;
}

bool ATSPIAccessibility::setAttribute(const AXElement& element, std::string_view name,
                                      const AXAttributeValue& value) {
    const ATSPIElement& data = dataOf(element);
    switch (data.kind) {
    case Kind::systemWide:
    case Kind::application:
        return false;
    case Kind::window: {
        if (m_windows == nullptr || !clientNamed(m_windows, data.window)) return false;
        const auto* flag = std::get_if<bool>(&value);
        if (name == kAXMinimized && flag != nullptr) {
            return *flag ? m_windows->minimize(data.window) : m_windows->activate(data.window);
        }
        if ((name == kAXMain || name == kAXFocused) && flag != nullptr && *flag)
            return m_windows->activate(data.window);
        if (const auto* point = std::get_if<Point>(&value); point != nullptr && name == kAXPosition)
            return m_windows->moveResize(data.window, *point, std::nullopt);
        if (const auto* size = std::get_if<Size>(&value); size != nullptr && name == kAXSize)
            return m_windows->moveResize(data.window, std::nullopt, *size);
        return false;
    }
    case Kind::object:
        break;
    }
    const auto done = m_worker->call(
        [keep = element, attributeName = std::string(name), value] {
            return atspi::setObjectAttribute(dataOf(keep).object, attributeName, value);
        },
        kCallBound, boundStop());
    return done.value_or(false);
}

bool ATSPIAccessibility::performAction(const AXElement& element, std::string_view action) {
    const ATSPIElement& data = dataOf(element);
    if (data.kind == Kind::window) {
        if (action != kAXRaise || m_windows == nullptr || !clientNamed(m_windows, data.window)) return false;
        return m_windows->activate(data.window);
    }
    if (data.kind != Kind::object) return false;
    if (action == kAXScrollToVisible) {
        const auto done =
            m_worker->call([keep = element] { return atspi::scrollObjectIntoView(dataOf(keep).object); },
                           kCallBound, boundStop());
        return done.value_or(false);
    }
    if (action != kAXPress) return false;
    const auto done = m_worker->call([keep = element] { return atspi::pressObject(dataOf(keep).object); },
                                     kCallBound, boundStop());
    return done.value_or(false);
}

std::optional<AXElement> ATSPIAccessibility::elementAt(Point point, bool menus,
                                                       const std::optional<std::string>& named) {
    if (m_windows == nullptr || !std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    if (named) {
        // The window named, wherever it lies in the stacking now: another may have opened over the point.
        const auto id = windowId(*named);
        const auto window = id ? clientNamed(m_windows, *id) : std::nullopt;
        if (!window || !window->isViewable || window->isMinimized || !window->outerFrame.contains(point))
            return std::nullopt;
        return elementIn(*window, point);
    }
    // An open menu lies over the managed windows, in none of them: its item under the point is found
    // among the application's open menus. A popup that is none of them (a tooltip) leaves the answer
    // to the window below.
    if (const auto popup = menus ? m_windows->popupAt(point) : std::nullopt; popup && popup->pid) {
        if (*popup->pid == m_ownPid) return std::nullopt;
        auto item = m_worker->call(
            [worker = m_worker, state = m_state, pid = *popup->pid, frame = popup->frame,
             point]() -> std::optional<AXElement> {
                AtspiAccessible* application = atspi::applicationOf(*state, pid);
                if (application == nullptr) return std::nullopt;
                AtspiAccessible* found = atspi::menuItemAt(*state, application, point, frame, SearchLimits{});
                g_object_unref(application);
                if (found == nullptr) return std::nullopt;
                atspi::rememberHit(*state, found);
                return atspi::adopt(worker, found);
            },
            kCallBound, boundStop());
        if (item && *item) return std::move(*item);
    }
    const auto window = m_windows->clientAt(point);
    if (!window) return std::nullopt;
    return elementIn(*window, point);
}

std::optional<AXElement> ATSPIAccessibility::elementIn(const ClientWindow& window, Point point) {
    if (!window.pid || *window.pid == m_ownPid) return std::nullopt;
    auto found = m_worker->call(
        [worker = m_worker, state = m_state, pid = *window.pid, title = window.title,
         windowFrame = window.contentFrame, point]() -> std::optional<AXElement> {
            AtspiAccessible* application = atspi::applicationOf(*state, pid);
            if (application == nullptr) return std::nullopt;
            std::vector<AtspiAccessible*> frames = atspi::childrenOf(application);
            g_object_unref(application);
            // The window under the point is the frame of its title when that holds the point; else
            // any showing frame that holds it.
            AtspiAccessible* chosen = nullptr;
            Point offset;
            for (int pass = 0; pass < 2 && chosen == nullptr; ++pass) {
                for (AtspiAccessible* frame : frames) {
                    if (ATSPIWorker::abandoned()) break;
                    if (pass == 0 && atspi::nameOf(frame) != title) continue;
                    const auto extents = atspi::extentsOf(frame);
                    if (!extents) continue;
                    const auto placement = WindowRelativeExtents::of(*extents, windowFrame);
                    const Rect onScreen{extents->x + placement.offset.x, extents->y + placement.offset.y,
                                        extents->width, extents->height};
                    if (onScreen.contains(point) && atspi::hasState(frame, ATSPI_STATE_SHOWING)) {
                        chosen = frame;
                        offset = placement.offset;
                        if (placement.decided)
                            state->windowRelative.insert_or_assign(std::string(atspi::busNameOf(frame)),
                                                                   offset != Point{});
                        break;
                    }
                }
            }
            std::optional<AXElement> deepest;
            if (chosen != nullptr) {
                // The toolkit's own answer first; GTK 4 gives none, and a toolkit may give the window
                // itself over a part it does not hit-test: the window's subtree is searched then.
                AtspiAccessible* hit =
                    atspi::deepestAt(chosen, Point{point.x - offset.x, point.y - offset.y});
                if (hit == chosen) {
                    g_object_unref(hit);
                    hit = atspi::searchAt(chosen, point, offset, SearchLimits{});
                } else {
                    AtspiAccessible* deeper = atspi::deepestBelow(hit, chosen, point, offset, SearchLimits{});
                    g_object_unref(hit);
                    hit = deeper;
                }
                if (!ATSPIWorker::abandoned()) atspi::rememberHit(*state, hit);
                deepest = atspi::adopt(worker, hit);
            }
            for (AtspiAccessible* frame : frames)
                g_object_unref(frame);
            return deepest;
        },
        kCallBound, boundStop());
    if (!found) return std::nullopt;
    return std::move(*found);
}

std::int32_t ATSPIAccessibility::processId(const AXElement& element) {
    const ATSPIElement& data = dataOf(element);
    switch (data.kind) {
    case Kind::systemWide:
        return 0;
    case Kind::application:
    case Kind::window:
        return data.pid;
    case Kind::object:
        break;
    }
    const auto pid = m_worker->call(
        [state = m_state, keep = element] { return atspi::processOf(*state, dataOf(keep).object); },
        kCallBound, boundStop());
    return pid.value_or(0);
}

std::optional<std::string> ATSPIAccessibility::focusIdentity() {
    return focusMark().identity;
}

namespace {

// The focus events heard so far, on the focus connection when there is one.
[[nodiscard]] ATSPIFocusBus::Announced announcedFocus(ATSPIFocusBus* bus, AnnouncedFocus& announced) {
    if (bus != nullptr) return bus->announced();
    const std::lock_guard lock(announced.mutex);
    return {announced.focus, announced.pid};
}

} // namespace

FocusMark ATSPIAccessibility::focusMark() {
    const auto heardFocus = [&] { return announcedFocus(m_focusBus.get(), m_state->announced); };
    if (m_windows == nullptr) {
        const FocusTally heard = heardFocus().focus;
        return {heard.announcements, heard.moves, std::nullopt};
    }
    const auto active = m_windows->keyboardWindow();
    const auto window = active ? clientNamed(m_windows, *active) : std::nullopt;
    // Read without the worker: it may be waiting for the very application that is typed into.
    const ATSPIFocusBus::Announced heard = heardFocus();
    const FocusTally& focus = heard.focus;
    if (!window || !window->pid || *window->pid == m_ownPid || focus.name.empty() ||
        heard.pid != *window->pid)
        return {focus.announcements, focus.moves, std::nullopt};
    return {focus.announcements, focus.moves, std::to_string(*active) + " " + focus.name};
}

std::optional<std::vector<std::string>> ATSPIAccessibility::focusMovesSince(const FocusMark& mark,
                                                                            std::uint64_t count) {
    if (m_windows == nullptr || m_focusBus == nullptr) return std::nullopt;
    const auto active = m_windows->keyboardWindow();
    const auto window = active ? clientNamed(m_windows, *active) : std::nullopt;
    const ATSPIFocusBus::Announced heard = m_focusBus->announced();
    if (!window || !window->pid || *window->pid == m_ownPid || heard.focus.name.empty() ||
        heard.pid != *window->pid)
        return std::nullopt;
    auto moves = heard.focus.movesSince(mark.moves);
    if (!moves || moves->size() < count) return std::nullopt;
    moves->resize(count);
    // The focused element's name begins with its application's bus name, then its path: an element
    // of another application has a name of another beginning.
    const std::string_view application =
        std::string_view(heard.focus.name).substr(0, heard.focus.name.find('/'));
    for (std::string& name : *moves) {
        if (!name.starts_with(application) || name.size() == application.size() ||
            name[application.size()] != '/')
            return std::nullopt;
        name = std::to_string(*active) + " " + name;
    }
    return moves;
}

namespace {

// Object attributes are not among the values libatspi caches, so reading them asks the application.
// An answer is a table, empty or not; a request that failed or timed out gives none, and not always
// an error with it.
[[nodiscard]] bool objectAnswers(AtspiAccessible* object) {
    GError* error = nullptr;
    GHashTable* attributes = atspi_accessible_get_attributes(object, &error);
    const bool answered = attributes != nullptr && error == nullptr;
    if (attributes != nullptr) g_hash_table_unref(attributes);
    if (error != nullptr) g_error_free(error);
    return answered;
}

// Whether the process's application answers; one without accessibility has nothing to answer, but a
// list of applications that could not be read is no answer.
[[nodiscard]] bool applicationAnswers(ATSPIState& state, std::int32_t pid) {
    const atspi::ApplicationListing listing = atspi::listApplicationOf(state, pid);
    if (listing.application == nullptr) return listing.read;
    const bool answers = objectAnswers(listing.application);
    g_object_unref(listing.application);
    return answers;
}

} // namespace

void ATSPIAccessibility::noteFocus(std::chrono::milliseconds bound) {
    if (m_windows == nullptr) return;
    const auto active = m_windows->keyboardWindow();
    const auto window = active ? clientNamed(m_windows, *active) : std::nullopt;
    if (!window || !window->pid || *window->pid == m_ownPid) return;
    const std::int32_t pid = *window->pid;
    // Counted before the search: a change announced while it reads may have made its answer stale.
    const std::uint64_t heardBefore =
        announcedFocus(m_focusBus.get(), m_state->announced).focus.announcements;
    struct Named {
        std::string busName;
        std::string name;
    };
    const auto named = m_worker->call(
        [state = m_state, pid, title = window->title]() -> std::optional<Named> {
            AtspiAccessible* focused = atspi::focusedIn(*state, pid, title, kFocusSearchLimit);
            if (focused == nullptr) return std::nullopt;
            std::optional<Named> named;
            if (std::string name = atspi::focusNameOf(focused); !name.empty())
                named = Named{std::string(atspi::busNameOf(focused)), std::move(name)};
            g_object_unref(focused);
            return named;
        },
        bound, boundStop());
    if (!named || !*named) return;
    if (m_focusBus) {
        m_focusBus->note((*named)->busName, (*named)->name, heardBefore);
        return;
    }
    const std::lock_guard lock(m_state->announced.mutex);
    if (m_state->announced.focus.announcements == heardBefore &&
        m_state->announced.focus.gain((*named)->name))
        m_state->announced.pid = pid;
}

FocusAnswer ATSPIAccessibility::answeredFocusIdentity() {
    const auto unasked = [&]() -> FocusAnswer {
        FocusMark mark = focusMark();
        mark.identity.reset();
        return {true, std::move(mark), std::nullopt, std::nullopt};
    };
    if (m_windows == nullptr) return unasked();
    const auto active = m_windows->keyboardWindow();
    const auto window = active ? clientNamed(m_windows, *active) : std::nullopt;
    if (!window || !window->pid || *window->pid == m_ownPid) return unasked();
    const std::int32_t pid = *window->pid;
    std::optional<bool> secure;
    if (m_focusBus) {
        const ATSPIFocusBus::Answer answer = m_focusBus->applicationAnswer(pid, kCallBound, boundStop());
        if (!answer.answered) return {};
        // Every focus event that the application sent before it answered has been heard by now: the role
        // is the focused element's at the answer when the element asked is the one named after it.
        FocusMark mark = focusMark();
        bool terminal = false;
        bool page = false;
        if (answer.focusedRole && mark.identity && mark.identity->ends_with(" " + answer.asked)) {
            secure = *answer.focusedRole == ATSPI_ROLE_PASSWORD_TEXT;
            page = *answer.focusedRole == ATSPI_ROLE_DOCUMENT_WEB;
            // A browser answers with the focus it knows of, which its page may have moved already for
            // the input it took in: what is typed there counts only as the element's text shows it, as
            // a terminal's does.
            terminal = *answer.focusedRole == ATSPI_ROLE_TERMINAL || (answer.pagesApart && !page);
        }
        return {true, std::move(mark), secure, std::to_string(*active), terminal, page};
    }
    // On the accessibility thread, libatspi passes on the events it received before later work. Its
    // cached roles cannot tell what the focused element is at the answer, so this answer says nothing
    // of its protection.
    const auto answered = m_worker->call([state = m_state, pid] { return applicationAnswers(*state, pid); },
                                         kCallBound, boundStop());
    if (!answered.value_or(false) ||
        !m_worker->call([] { return true; }, kCallBound, boundStop(), ATSPIWorker::Order::afterEvents))
        return {};
    return {true, focusMark(), std::nullopt, std::to_string(*active)};
}

std::optional<AXElement> ATSPIAccessibility::elementNamed(std::string_view identity) {
    // The name after the window that keys went to (`focusIdentity`).
    const std::size_t space = identity.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    auto found = m_worker->call(
        [worker = std::weak_ptr<ATSPIWorker>(m_worker),
         name = std::string(identity.substr(space + 1))]() -> std::optional<AXElement> {
            const auto owner = worker.lock();
            if (!owner) return std::nullopt;
            AtspiAccessible* object = atspi::objectNamed(name);
            if (object == nullptr) return std::nullopt;
            return atspi::adopt(owner, object);
        },
        kCallBound, boundStop());
    if (!found) return std::nullopt;
    return std::move(*found);
}

std::optional<std::string> ATSPIAccessibility::lineBeforeCaret(std::string_view identity) {
    const std::size_t space = identity.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    auto line = m_worker->call(
        [name = std::string(identity.substr(space + 1))]() -> std::optional<std::string> {
            const GObjectPtr<AtspiAccessible> object(atspi::objectNamed(name));
            if (!object) return std::nullopt;
            return atspi::lineBeforeCaret(object.get());
        },
        kCallBound, boundStop());
    if (!line) return std::nullopt;
    return std::move(*line);
}

std::optional<std::string> ATSPIAccessibility::focusedWindow() {
    if (m_windows == nullptr) return std::nullopt;
    const auto active = m_windows->keyboardWindow();
    const auto window = active ? clientNamed(m_windows, *active) : std::nullopt;
    if (!window || !window->pid || *window->pid == m_ownPid) return std::nullopt;
    return std::to_string(*active);
}

std::optional<AXElement> ATSPIAccessibility::windowNamed(std::string_view window) {
    const auto id = windowId(window);
    const auto client = id ? clientNamed(m_windows, *id) : std::nullopt;
    if (!client || !client->pid || *client->pid == m_ownPid) return std::nullopt;
    // The application's own list pairs the window with its frame among the accessible objects.
    const auto windows = attribute(applicationElement(*client->pid), kAXWindows);
    const auto* list = windows ? std::get_if<AXElementList>(&*windows) : nullptr;
    if (list == nullptr) return std::nullopt;
    for (const AXElement& element : *list) {
        if (dataOf(element).window == id) return element;
    }
    return std::nullopt;
}

std::optional<std::string> ATSPIAccessibility::focusNameIn(std::string_view window,
                                                           const AXElement& element) {
    const ATSPIElement& data = dataOf(element);
    if (data.kind != Kind::object || data.object == nullptr) return std::nullopt;
    const std::string name = atspi::focusNameOf(data.object);
    if (name.empty()) return std::nullopt;
    return std::string(window) + " " + name;
}

std::unique_ptr<AXTreeWalk> ATSPIAccessibility::walk(const AXElementList& start, std::string_view role,
                                                     AXTreeWalk::Reads reads, AXTreeWalk::Keep keep,
                                                     int elementLimit, int depthLimit) {
    std::vector<atspi::WalkWindow> windows;
    const std::vector<PopupWindow> shownPopups =
        start.empty() || m_windows == nullptr ? std::vector<PopupWindow>() : m_windows->popups();
    for (const AXElement& element : start) {
        const ATSPIElement& data = dataOf(element);
        if (data.kind != Kind::window || data.pid == m_ownPid) return nullptr;
        std::optional<Rect> area;
        if (const auto window = clientNamed(m_windows, data.window)) area = window->contentFrame;
        std::vector<Rect> popups;
        for (const PopupWindow& popup : shownPopups) {
            if (popup.pid == data.pid) popups.push_back(popup.frame);
        }
        windows.push_back({element, area, std::move(popups)});
    }
    return atspi::treeWalk(m_worker, m_state, std::move(windows), std::string(role), reads, std::move(keep),
                           elementLimit, depthLimit);
}

AXRead ATSPIAccessibility::read(const AXElement& element, std::string_view name) {
    auto value = attribute(element, name);
    if (value) return {std::move(value), false};
    return {std::nullopt, !answers(element)};
}

bool ATSPIAccessibility::answers(const AXElement& element) {
    const ATSPIElement& data = dataOf(element);
    std::int32_t pid = 0;
    switch (data.kind) {
    case Kind::application:
    case Kind::window:
        return true;
    case Kind::object:
        if (data.object == nullptr) return true;
        break;
    case Kind::systemWide: {
        // The focused element is asked of the active window's application.
        if (m_windows == nullptr) return true;
        const auto active = m_windows->keyboardWindow();
        const auto window = active ? clientNamed(m_windows, *active) : std::nullopt;
        if (!window || !window->pid || *window->pid == m_ownPid) return true;
        pid = *window->pid;
        break;
    }
    }
    const auto answered = m_worker->call(
        [state = m_state, keep = element, pid] {
            if (dataOf(keep).kind == Kind::object) return objectAnswers(dataOf(keep).object);
            return applicationAnswers(*state, pid);
        },
        kCallBound, boundStop());
    return answered.value_or(false);
}

} // namespace vantrel
