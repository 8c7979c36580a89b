// Platform/AXInspector.h: reading other applications' interfaces: attributes, snapshots, windows, search.
#pragma once

#include "Platform/AccessibilityTree.h"
#include "Platform/Desktop.h"
#include "Platform/Workspace.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// A window found by title, with the application that owns it.
struct WindowMatch {
    RunningApplication application;
    AXElement window;
};

/// What a look-up of the focused element found for a recording.
struct FocusLookup {
    /// The focused element; absent when nothing has the focus, the program has it, or it could not
    /// be read.
    std::optional<ElementSnapshot> element;
    /// A request failed or timed out: the focused element, or whether it is a secure field, is not
    /// known.
    bool failed = false;
};

/// A live element found for a snapshot, with its frame as read during the search.
struct FoundElement {
    AXElement element;
    Rect frame;
};

/// A password field found below a window, with what tells it when its object is replaced.
struct FoundPasswordField {
    AXElement element;
    std::optional<Rect> frame;
    /// By the text rule.
    std::optional<std::string> title;
};

/// The accessibility reads of the platform code over the desktop's tree and workspace, with fixed
/// cleaning rules. Raises nothing: every failure reads as absent (texts and elements), empty (lists),
/// 0 (process ids) or false. Holds only references to the desktop's services and no cache, so it is
/// cheap to make and copy. Thread: any (the services are); calls block for as long as the
/// applications take, bounded by the tree's request time-outs.
///
/// The program never asks its own process: `find` skips candidate applications that are the program
/// itself, `snapshot(Point)` over one of its windows and `focusedElement` while it has the focus answer
/// without a request. The GUI thread calls the inspector and also serves the program's own
/// accessibility, so a request to itself could only time out.
class AXInspector {
public:
    /// Texts read from elements are cut to this many user-perceived characters.
    static constexpr std::size_t kTextLimit = 200;
    /// `window(of:)` looks at the element and at most this many elements in all up its parents.
    static constexpr int kWindowSearchLimit = 40;
    /// `find` examines at most this many elements per application, and none deeper than this below
    /// the starting elements.
    static constexpr int kFindElementLimit = 8000;
    static constexpr int kFindDepthLimit = 60;
    /// `find` stops at the first element with this score or more.
    static constexpr double kFindStopScore = 1000;

    explicit AXInspector(const Desktop& desktop);
    AXInspector(AccessibilityTree& accessibility, Workspace& workspace);

    /// The text rule: white space and line breaks trimmed from both ends, the empty result absent,
    /// otherwise its first 200 user-perceived characters.
    [[nodiscard]] static std::optional<std::string> cleanText(std::string_view raw);

    /// The raw attribute value; absent on any failure.
    [[nodiscard]] std::optional<AXAttributeValue> attribute(const AXElement& element,
                                                            std::string_view name) const;
    /// The attribute by the text rule; absent unless it is text.
    [[nodiscard]] std::optional<std::string> string(const AXElement& element, std::string_view name) const;
    /// The attribute when it is an element.
    [[nodiscard]] std::optional<AXElement> element(const AXElement& element, std::string_view name) const;
    /// `AXChildren`; empty on any failure or when it is not a list of elements.
    [[nodiscard]] AXElementList children(const AXElement& element) const;
    /// From `AXPosition` and `AXSize`; absent unless both are there as a position and a size. The
    /// size is not tested.
    [[nodiscard]] std::optional<Rect> frame(const AXElement& element) const;
    /// The owning process; 0 when unknown.
    [[nodiscard]] std::int32_t pid(const AXElement& element) const;

    /// The element's window: its `AXWindow`, else the nearest of itself and its parents whose role is
    /// "AXWindow", looking at 40 elements at most.
    [[nodiscard]] std::optional<AXElement> window(const AXElement& element) const;

    /// The snapshot of the element at the screen point; absent when there is none. Over one of the
    /// program's own windows: a snapshot holding only the program's process id, made without asking.
    /// Without `menus`, an open menu over the point is looked through (`AccessibilityTree::elementAt`).
    [[nodiscard]] std::optional<ElementSnapshot> snapshot(Point at, bool menus = true) const;
    /// The snapshot of the element at the screen point in the window that lay on top there when
    /// `Workspace::windowAt` was asked, whatever lies over the point now; absent when there is none or
    /// that window is gone. In an open menu's window: its item there, as `snapshot(at)` finds it. In
    /// one of the program's own windows: the snapshot holding only its process id.
    [[nodiscard]] std::optional<ElementSnapshot> snapshot(Point at, const WindowAtPoint& window) const;
    /// What is known of a live element now.
    [[nodiscard]] ElementSnapshot snapshot(const AXElement& element) const;
    /// The snapshot of the element with the keyboard focus; absent when there is none or while the
    /// program itself has the focus.
    [[nodiscard]] std::optional<ElementSnapshot> focusedElement() const;
    /// `focusedElement`, telling a failed or timed-out request apart from no focus: also when the
    /// focused element was found but whether it is a secure field could not be read.
    [[nodiscard]] FocusLookup lookUpFocusedElement() const;
    /// `lookUpFocusedElement` for the element that had the focus under the name
    /// (`AccessibilityTree::focusIdentity`), whether it has the focus now or not; nothing when the
    /// desktop no longer knows that element.
    [[nodiscard]] std::optional<FocusLookup> lookUpElementNamed(std::string_view identity) const;
    /// The process of the focused application; absent when there is none.
    [[nodiscard]] std::optional<std::int32_t> focusedApplicationPid() const;

    [[nodiscard]] AXElement applicationElement(const RunningApplication& application) const;
    /// The application's `AXWindows`; empty on any failure.
    [[nodiscard]] AXElementList windows(const RunningApplication& application) const;
    /// Every titled window of the regular applications other than the program whose title matches,
    /// in workspace order, then window order. Mode "exact" compares ignoring case; "startsWith" tests
    /// the lower-cased title's beginning; any other mode (also "Exact" or "") tests that the title
    /// contains the text, ignoring case in the user's locale. The requested title is not trimmed; an
    /// empty one matches nothing.
    [[nodiscard]] std::vector<WindowMatch> windowsMatching(std::string_view title,
                                                           std::string_view mode) const;

    /// The live element that best matches the snapshot, by a scored breadth-first search of the
    /// candidate applications (by bundle id, else by exact name; the program itself never). Absent
    /// when nothing qualifies.
    [[nodiscard]] std::optional<FoundElement> find(const ElementSnapshot& snapshot) const;
    /// The score that `find` gives the element for the snapshot; nothing when it rejects the element.
    /// The role must match (absent matches absent), the element must have a position and a positive
    /// size, and each recorded identifier (500), title (300) and description (200) must match exactly.
    /// A matching subrole adds 20; with a recorded frame, max(0, 100 − distance between the centres
    /// / 10) and 10 for a size within 2 points; an identifier with a title or a description 500 more.
    /// A snapshot without any of the three names is accepted only within 80 points of its frame.
    [[nodiscard]] std::optional<double> matchScore(const AXElement& element,
                                                   const ElementSnapshot& snapshot) const;

    /// Asks the element's toolkit to scroll it into view, and gives its frame afterwards (`frame`).
    /// A refusal is no failure: an element already in view needs no scrolling.
    [[nodiscard]] std::optional<Rect> scrollIntoView(const AXElement& element) const;
    /// Whether a click at the screen point lands on the element: the element at the point is the
    /// element or lies inside it (40 levels at most), or, for a window, is in that window. False where
    /// nothing answers for the point and over the program's own windows, which are never asked.
    [[nodiscard]] bool isAt(const AXElement& element, Point point) const;
    /// The password fields below the window, breadth first, by the backend's walk when it has one;
    /// at most `kFindElementLimit` elements are examined, none deeper than `kFindDepthLimit`, and none
    /// below an element that manages its descendants (`kAXManagesDescendants`): a sheet's cells are made
    /// on demand, by the million, and would use up the bounds before the window's own fields. What was
    /// found before the applications stopped answering, or the stop, is given all the same.
    [[nodiscard]] std::vector<FoundPasswordField> passwordFields(const AXElement& window) const;

    /// Gives the element the keyboard focus; false when refused.
    bool focus(const AXElement& element) const;
    /// Raises the window and makes it main; refusals are ignored.
    void raise(const AXElement& window) const;

private:
    struct Scored {
        double score = 0;
        Rect frame;
    };
    /// The score of an element that has everything the snapshot recorded.
    [[nodiscard]] static double bestPossibleScore(const ElementSnapshot& snapshot);
    [[nodiscard]] std::optional<Scored> score(const AXElement& element,
                                              const ElementSnapshot& snapshot) const;
    /// `score` over the values a backend's walk read of an element of the recorded role.
    [[nodiscard]] static std::optional<Scored> score(const AXSearchCandidate& candidate,
                                                     const ElementSnapshot& snapshot);
    /// `score` with the attributes given by `read` (name → value), asked in the order the scoring needs
    /// them and only as far as it goes.
    template <typename Read>
    [[nodiscard]] static std::optional<Scored> scoreBy(const Read& read, const ElementSnapshot& snapshot);
    /// The search of one application's elements below the start elements, by the backend's walk when it
    /// has one; updates the best candidate and its score, and tells whether the search is over.
    bool search(AXElementList start, const ElementSnapshot& snapshot, double stopScore,
                std::optional<FoundElement>& best, double& bestScore) const;
    /// A snapshot, and whether the read that decides `isSecure` failed.
    struct Described {
        ElementSnapshot snapshot;
        bool secureUnknown = false;
    };
    [[nodiscard]] Described describe(const AXElement& element) const;
    /// `string` over a failure-aware read.
    [[nodiscard]] std::optional<std::string> string(const AXRead& read) const;

    AccessibilityTree* m_accessibility;
    Workspace* m_workspace;
};

} // namespace vantrel
