// Platform/X11/ATSPIInternal.h: the element references and worker-side reads shared by the AT-SPI files of
// this folder (not for use outside it).
#pragma once

#include "Platform/AccessibilityTree.h"
#include "Platform/FocusTally.h"
#include "Platform/X11/ATSPIAccessibility.h"
#include "Platform/X11/ATSPIWorker.h"
#include "Platform/X11/ObjectReference.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct DBusMessage DBusMessage;
typedef struct DBusMessageIter DBusMessageIter;
typedef struct DBusPendingCall DBusPendingCall;

// libatspi reads children one request each (`GetChildAtIndex`), and waits for each answer before the
// next request. The reads of children and the walk send their own requests on libatspi's connections,
// several before they wait, and turn each reference answered into libatspi's object as libatspi does
// for one child, by this function: exported by libatspi, though not in its headers. A focus event heard
// on the program's own connection names its object the same way. It hands the bus name to libdbus
// unchecked: only references checked by `ObjectReference` reach it (`atspi::objectOf`).
extern "C" {
AtspiAccessible* _atspi_dbus_consume_accessible(DBusMessageIter* iter);
}

namespace vantrel {

/// One element reference of `ATSPIAccessibility`. The AT-SPI object (if any) is a reference of its own,
/// handed back to the worker to be released. Thread: any; `object` is used on the worker only.
class ATSPIElement final : public AXElementData {
public:
    enum class Kind { systemWide, application, window, object };

    ATSPIElement(std::shared_ptr<ATSPIWorker> worker, Kind kind, std::int32_t pid, std::uint32_t window,
                 AtspiAccessible* ownedObject);
    ~ATSPIElement() override;

    [[nodiscard]] bool isSameElement(const AXElementData& other) const override;

    const Kind kind;
    const std::int32_t pid;        // application and window
    const std::uint32_t window;    // window: the X window
    AtspiAccessible* const object; // object; window: its accessibility frame, when joined

private:
    std::shared_ptr<ATSPIWorker> m_worker;
};

/// The element that the focus events last named, by bus name and path, with its process: readable from
/// any thread without the worker, which may be waiting for a busy application. Thread: any, under
/// `mutex`.
struct AnnouncedFocus {
    std::mutex mutex;
    /// Counted since the focus was first watched.
    FocusTally focus;
    std::int32_t pid = 0;
};

/// The worker's own state: the focused element from the focus events, and process ids by bus name.
/// Thread: the worker only, but for `announced`.
struct ATSPIState {
    AtspiAccessible* focused = nullptr; // a reference of its own
    std::map<std::string, std::int32_t, std::less<>> pids;
    void* listener = nullptr; // the AtspiEventListener
    AnnouncedFocus announced;
    /// By bus name, whether the application's extents are relative to its windows (GTK 4), once one of
    /// its windows told (`WindowRelativeExtents`).
    std::map<std::string, bool, std::less<>> windowRelative;
    /// The elements found at a point last, the latest first, each a reference of its own: a menu opened by
    /// a click hangs below what was clicked (a GTK 4 menu button, a menu bar's item), and is searched for
    /// there first.
    std::vector<AtspiAccessible*> recentHits;
};

/// The bounds of a search through a window's subtree: elements examined, and levels below the window.
struct SearchLimits {
    int elements = 8000;
    int depth = 60;
};

namespace atspi {

inline constexpr int kChildLimit = ATSPIAccessibility::kChildLimit;
inline constexpr int kActionLimit = ATSPIAccessibility::kActionLimit;
inline constexpr int kTextLimit = ATSPIAccessibility::kTextLimit;
/// Requests for children (`childrenOf`) in flight at once at most.
inline constexpr int kChildrenAskedAhead = 32;

/// An element reference for an object: takes over the caller's reference.
[[nodiscard]] AXElement adopt(const std::shared_ptr<ATSPIWorker>& worker, AtspiAccessible* owned);
/// The process of the object's application, asked of the bus once per application; 0 when unknown.
[[nodiscard]] std::int32_t processOf(ATSPIState& state, AtspiAccessible* object);
/// What the desktop's list of applications says of one process.
struct ApplicationListing {
    /// The whole list was read and each application's process told: an absent `application` means
    /// that the process has none.
    bool read = false;
    /// The process's application object, a reference of the caller's; null when none was found.
    AtspiAccessible* application = nullptr;
};
/// The application object of the process among the desktop's children, and whether the list was read.
[[nodiscard]] ApplicationListing listApplicationOf(ATSPIState& state, std::int32_t pid);
/// `listApplicationOf`'s application alone: null when the process has none or the list could not be
/// read.
[[nodiscard]] AtspiAccessible* applicationOf(ATSPIState& state, std::int32_t pid);
/// The first direct children, each a reference of its own, at most `limit` and never more than
/// `kChildLimit`; empty on failure. Stops early when the call it serves was abandoned. `whole`, when
/// given, tells whether every child the object states was read.
[[nodiscard]] std::vector<AtspiAccessible*> childrenOf(AtspiAccessible* object, int limit = kChildLimit,
                                                       bool* whole = nullptr);
/// A request to the object's application sent on libatspi's connection to it without waiting for the
/// answer, bounded by `ATSPIWorker::kRequestTimeoutMs`; null when it could not be sent. `property`: the
/// request reads that property of the object instead of calling the method.
[[nodiscard]] DBusPendingCall* ask(AtspiAccessible* object, const char* method,
                                   const char* property = nullptr);
/// The answer to a request sent by `ask`, waited for; null when there is none.
[[nodiscard]] DBusMessage* answer(DBusPendingCall* pending);
/// The table's cell at the row and column, a reference of its own; null when the table names none there,
/// names it by a malformed reference, or did not answer.
[[nodiscard]] AtspiAccessible* cellAt(AtspiAccessible* table, std::int32_t row, std::int32_t column);
/// The object's parent (a reference of its own); none at the top, when the application did not answer or
/// named it by a malformed reference.
[[nodiscard]] AtspiAccessible* parentOf(AtspiAccessible* object);
/// Screen extents; absent when the object has none.
[[nodiscard]] std::optional<Rect> extentsOf(AtspiAccessible* object);
/// The object's name as its application states it now; absent when it did not answer.
[[nodiscard]] std::optional<std::string> nameOf(AtspiAccessible* object);
[[nodiscard]] bool hasState(AtspiAccessible* object, int state);

/// An attribute of an object (not a window or application attribute).
[[nodiscard]] std::optional<AXAttributeValue> objectAttribute(const std::shared_ptr<ATSPIWorker>& worker,
                                                              ATSPIState& state, AtspiAccessible* object,
                                                              std::string_view name);
[[nodiscard]] std::optional<bool> objectSettable(AtspiAccessible* object, std::string_view name);
[[nodiscard]] bool setObjectAttribute(AtspiAccessible* object, std::string_view name,
                                      const AXAttributeValue& value);
[[nodiscard]] bool pressObject(AtspiAccessible* object);
/// Asks the toolkit to scroll the object into view (the Component interface's scroll-to); false when
/// it has no such interface or refuses.
[[nodiscard]] bool scrollObjectIntoView(AtspiAccessible* object);
/// The deepest object under the screen point, descending from the object.
[[nodiscard]] AtspiAccessible* deepestAt(AtspiAccessible* object, Point point);
/// The deepest showing object whose extents hold the point below the window object, children tried
/// last-painted first; the window itself when none does. `offset` shifts the extents onto the screen.
/// A reference of its own.
[[nodiscard]] AtspiAccessible* searchAt(AtspiAccessible* window, Point point, Point offset,
                                        const SearchLimits& limits);
/// The outermost control (a button, a check box, a field...) that holds the object below the window
/// when the object is content (a label, an image), else the object itself: a toolkit may answer a
/// button's own label for a point on the button. A reference of its own.
[[nodiscard]] AtspiAccessible* controlAround(AtspiAccessible* hit, AtspiAccessible* window);
/// What a toolkit's answer for the point stands for: a container that holds something under the point
/// (searched by extents as `searchAt` does), the element around an empty container that is no
/// container itself, else `controlAround`. A reference of its own.
[[nodiscard]] AtspiAccessible* deepestBelow(AtspiAccessible* hit, AtspiAccessible* window, Point point,
                                            Point offset, const SearchLimits& limits);
/// The item under the point of an open menu of the application, shown in the popup window at `popup`
/// (screen coordinates); null when no open menu holds the point there. A menu hangs below what opened it
/// (a menu bar's item, a button), not below the application, and its items' extents are on the screen
/// (GTK 3, Qt) or relative to the popup (GTK 4). A reference of its own.
[[nodiscard]] AtspiAccessible* menuItemAt(ATSPIState& state, AtspiAccessible* application, Point point,
                                          const Rect& popup, const SearchLimits& limits);
/// Keeps the object (a reference of its own is taken) as the latest of `ATSPIState::recentHits`.
void rememberHit(ATSPIState& state, AtspiAccessible* object);
/// The extents of the nearest menu (a role of menu or popup menu) that holds the object, the object
/// itself excluded; none when no menu does. A toolkit whose extents are relative to their window gives
/// those of a menu's items relative to the menu's own popup window, whose size is the menu's.
[[nodiscard]] std::optional<Rect> menuAround(AtspiAccessible* object);
/// Where an object of an application that gives extents relative to its window shows, from its extents'
/// origin: shifted by the window's `offset`, unless a menu holds it, which is laid over the application's
/// popup window of its size (`popupShift`) among `popups` (root coordinates); none when no such popup is
/// shown: GTK 4 lists a popover's items before the window system shows it.
[[nodiscard]] std::optional<Point> windowRelativeOrigin(AtspiAccessible* object, Point origin, Point offset,
                                                        const std::vector<Rect>& popups);
/// Ancestors walked at most to find an object's window.
constexpr int kAncestorLimit = 64;
/// The object's window: its ancestor (or itself) whose parent is the application; a reference of its
/// own, null when the walk fails.
[[nodiscard]] AtspiAccessible* topLevelOf(AtspiAccessible* object);
/// The bus name of the object's application; empty when unknown.
[[nodiscard]] std::string_view busNameOf(AtspiAccessible* object);
/// The object as the focus events name it: its application's bus name, then its path; empty when the
/// object holds neither.
[[nodiscard]] std::string focusNameOf(AtspiAccessible* object);
/// libatspi's object for the checked reference, the one libatspi holds when it holds one: a reference of
/// its own, null when libatspi makes none. Asks no application.
[[nodiscard]] AtspiAccessible* objectOf(const ObjectReference& reference);
/// The object of the name that libatspi and the focus events give it (its application's bus name, then
/// its path), the one libatspi holds when it holds one; null for a name that is not of that form. A
/// reference of its own; asks no application.
[[nodiscard]] AtspiAccessible* objectNamed(std::string_view name);
/// The object's text from the start of the caret's line to the caret, or all of it when it has no caret
/// and is one line; none when it has no text, a request fails, the line starts more than `kTextLimit`
/// characters before the caret, or, with no caret, it holds more lines or characters.
[[nodiscard]] std::optional<std::string> lineBeforeCaret(AtspiAccessible* object);
/// The first object with the focused state below the object, reading at most `limit` objects (the
/// object itself among them; those read to tell what is on the screen too) and going below only those
/// on the screen (showing; visible below a GTK 4 window, which marks none of its widgets showing).
/// Stops early when the call it serves was abandoned.
[[nodiscard]] AtspiAccessible* focusedBelow(AtspiAccessible* object, int limit);
/// The focused element of the process's application, a reference of its own: the one the focus events
/// named while it still has the focus, else one found by a search of its windows (`focusedBelow`, each
/// within the limit), the one titled `title` first; null when none is found.
[[nodiscard]] AtspiAccessible* focusedIn(ATSPIState& state, std::int32_t pid, const std::string& title,
                                         int limit);

/// A window that a tree walk starts from: its element (holding its accessibility frame, if joined) and
/// the area the window system shows it in, against which relative extents are placed on the screen.
struct WalkWindow {
    AXElement element;
    std::optional<Rect> area;
    /// The popup windows shown for the window's application, over which its open menus are laid.
    std::vector<Rect> popups;
};
/// The walk of `ATSPIAccessibility::walk` below the windows, in calls to the worker bounded by the
/// caller's bound stop token and `kCallBound`.
[[nodiscard]] std::unique_ptr<AXTreeWalk> treeWalk(std::shared_ptr<ATSPIWorker> worker,
                                                   std::shared_ptr<ATSPIState> state,
                                                   std::vector<WalkWindow> windows, std::string role,
                                                   AXTreeWalk::Reads reads, AXTreeWalk::Keep keep,
                                                   int elementLimit, int depthLimit);

/// Starts keeping `state.focused` from the focus events.
void watchFocus(ATSPIState& state);
void unwatchFocus(ATSPIState& state);

} // namespace atspi

} // namespace vantrel
