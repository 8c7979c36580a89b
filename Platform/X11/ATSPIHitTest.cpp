// Platform/X11/ATSPIHitTest.cpp: the element under a point found from the extents of a window's subtree,
// for toolkits whose own answer to the point request is nothing or the window itself; and the window a
// object belongs to, for extents that come relative to it. Run on the accessibility thread.
#include "Platform/X11/ATSPIInternal.h"
#include "Platform/X11/GObjectPtr.h"
#include "Platform/X11/WindowRelativeExtents.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace vantrel::atspi {

namespace {

using Owned = GObjectPtr<AtspiAccessible>;

[[nodiscard]] std::vector<Owned> owned(std::vector<AtspiAccessible*> objects) {
    std::vector<Owned> result;
    result.reserve(objects.size());
    for (AtspiAccessible* object : objects)
        result.emplace_back(object);
    return result;
}

// Whether the element is shown. Toolkits mark what is on the screen as showing; GTK 4 marks only its
// windows so, but lists no hidden widget, and marks every listed one visible.
[[nodiscard]] bool isShown(AtspiAccessible* object) {
    GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(object));
    return states && (atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING) ||
                      atspi_state_set_contains(states.get(), ATSPI_STATE_VISIBLE));
}

[[nodiscard]] bool isCellOfCells(AtspiAccessible* object) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    if (role != ATSPI_ROLE_TABLE_CELL) return false;
    const gint children = atspi_accessible_get_child_count(object, &error);
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    return children > 0;
}

// GTK 3 gives a column of several renderers (a file chooser's icon and name) as one cell holding a cell
// for each, and stops at the outer one, which has no name and which it scrolls to for no one. The inner
// cells lie side by side across the row, which the tree view hit-tests a pixel beyond their extents:
// the cell is the one across whose width the point lies; the outer one when none is.
[[nodiscard]] AtspiAccessible* cellAcross(AtspiAccessible* cell, Point point, Point offset) {
    for (Owned& child : owned(childrenOf(cell))) {
        if (ATSPIWorker::abandoned()) break;
        const auto extents = extentsOf(child.get());
        if (!extents || extents->width <= 0 || !isShown(child.get())) continue;
        const double left = extents->x + offset.x;
        if (left <= point.x && point.x < left + extents->width) return child.release();
    }
    return static_cast<AtspiAccessible*>(g_object_ref(cell));
}

// What an element under the point is to the search. A control is acted on as a whole: GTK 4 lists a
// button's own label as its child, and a click on either is a click on the button, as GTK 3 and Qt
// answer the point. A container only groups others; anything else is content drawn there.
enum class Part { control, container, content };

[[nodiscard]] Part partOf(AtspiAccessible* object) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    if (error != nullptr) {
        g_error_free(error);
        return Part::container;
    }
    switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_COMBO_BOX:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_PAGE_TAB:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_SLIDER:
        return Part::control;
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_GLASS_PANE:
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_SPLIT_PANE:
    case ATSPI_ROLE_PAGE_TAB_LIST:
    case ATSPI_ROLE_UNKNOWN:
        return Part::container;
    default:
        return Part::content;
    }
}

class SubtreeSearch {
public:
    SubtreeSearch(Point point, Point offset, const SearchLimits& limits)
        : m_point(point)
        , m_offset(offset)
        , m_limits(limits) {}

    // Children are tried last-painted first: the last child of a container is drawn over the others, so
    // the first showing child that holds the point is the one under it. A container holding the point
    // with nothing of its own there (a transparent overlay) lets the search go on to the children drawn
    // below it. A showing child without extents of its own (GTK 3's page of a notebook whose tabs are
    // hidden) is looked into: its children have theirs. Whether the search ended at a control or content
    // under the point. Every child read costs a request, so a caller that gave up ends it at once.
    bool visit(AtspiAccessible* node, int depth) {
        if (depth >= m_limits.depth || ATSPIWorker::abandoned()) return false;
        std::vector<Owned> children = owned(childrenOf(node, m_limits.elements - m_examined));
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (m_examined >= m_limits.elements || ATSPIWorker::abandoned()) break;
            ++m_examined;
            const auto extents = extentsOf(child->get());
            // The request may have ended by AT-SPI's time-out after the caller gave up.
            if (ATSPIWorker::abandoned()) break;
            if (!extents || extents->width <= 0 || extents->height <= 0) {
                if (isShown(child->get()) && visit(child->get(), depth + 1)) return true;
                continue;
            }
            const Rect onScreen{extents->x + m_offset.x, extents->y + m_offset.y, extents->width,
                                extents->height};
            if (!onScreen.contains(m_point) || !isShown(child->get())) continue;
            const Part part = partOf(child->get());
            if (part != Part::control && visit(child->get(), depth + 1)) return true;
            if (part != Part::container) {
                m_found.reset(static_cast<AtspiAccessible*>(g_object_ref(child->get())));
                return true;
            }
            if (depth + 1 > m_emptyDepth) {
                m_empty.reset(static_cast<AtspiAccessible*>(g_object_ref(child->get())));
                m_emptyDepth = depth + 1;
            }
        }
        return false;
    }

    // The control or content found; else the deepest container that held the point.
    [[nodiscard]] AtspiAccessible* take() { return m_found ? m_found.release() : m_empty.release(); }

private:
    Point m_point;
    Point m_offset;
    SearchLimits m_limits;
    int m_examined = 0;
    Owned m_found;
    Owned m_empty;
    int m_emptyDepth = 0;
};

} // namespace

namespace {

[[nodiscard]] std::optional<AtspiRole> roleOf(AtspiAccessible* object) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    return role;
}

// Elements that list many children and never hold a menu: the search for an open menu passes them by.
[[nodiscard]] bool holdsNoMenu(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
    case ATSPI_ROLE_TERMINAL:
        return true;
    default:
        return false;
    }
}

// Whether the extents, placed on the screen, lie in the popup window (a pixel of rounding allowed).
[[nodiscard]] bool liesIn(const Rect& extents, Point offset, const Rect& popup) {
    constexpr double slack = 2;
    const double x = extents.x + offset.x;
    const double y = extents.y + offset.y;
    return x >= popup.x - slack && y >= popup.y - slack && x + extents.width <= popup.maxX() + slack &&
           y + extents.height <= popup.maxY() + slack;
}

// Elements of one menu's search: a menu holds a few dozen items.
constexpr int kMenuElements = 400;

} // namespace

namespace {

// Elements found at a point kept to search for menus below: the last few clicks.
constexpr std::size_t kRecentHits = 4;

// The item under the point of an open menu below the roots, searched level by level.
[[nodiscard]] AtspiAccessible* menuItemBelow(std::vector<Owned> roots, Point point, const Rect& popup,
                                             const SearchLimits& limits) {
    std::deque<std::pair<Owned, int>> queue;
    for (Owned& root : roots)
        queue.emplace_back(std::move(root), 0);
    int examined = 0;
    while (!queue.empty() && examined < limits.elements && !ATSPIWorker::abandoned()) {
        auto [node, depth] = std::move(queue.front());
        queue.pop_front();
        ++examined;
        // A closed menu is not shown, nor anything in it.
        if (!isShown(node.get())) continue;
        const auto role = roleOf(node.get());
        if (!role) continue;
        if (*role == ATSPI_ROLE_MENU || *role == ATSPI_ROLE_POPUP_MENU) {
            // On the screen first; else relative to the popup, or laid over it from where the menu hangs
            // in its parent window (a GTK 4 popover).
            std::vector<Point> offsets{Point{}, Point{popup.x, popup.y}};
            if (const auto menu = extentsOf(node.get()))
                if (const auto shift = popupShift(*menu, popup)) offsets.push_back(*shift);
            for (const Point offset : offsets) {
                Owned found(searchAt(node.get(), point, offset, SearchLimits{kMenuElements, limits.depth}));
                if (ATSPIWorker::abandoned()) return nullptr;
                // A menu's own extents may be those of the item that opened it: only what it holds counts,
                // and only when it lies in the popup (a menu open beside it holds the point no less).
                const auto extents = extentsOf(found.get());
                if (found.get() != node.get() && extents && liesIn(*extents, offset, popup))
                    return found.release();
            }
        }
        if (depth + 1 >= limits.depth || holdsNoMenu(*role)) continue;
        const int room = limits.elements - examined - static_cast<int>(queue.size());
        if (room <= 0) continue;
        for (AtspiAccessible* child : childrenOf(node.get(), room))
            queue.emplace_back(Owned(child), depth + 1);
    }
    return nullptr;
}

} // namespace

AtspiAccessible* menuItemAt(ATSPIState& state, AtspiAccessible* application, Point point, const Rect& popup,
                            const SearchLimits& limits) {
    // Below what was clicked last first: a search of a whole GTK 4 application asks it hundreds of times,
    // and a person's click on the item comes a moment after the click that opened the menu, the menu
    // closing a moment after that.
    const std::string_view busName = busNameOf(application);
    std::vector<Owned> recent;
    for (AtspiAccessible* hit : state.recentHits) {
        if (busNameOf(hit) == busName) recent.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(hit)));
    }
    if (!recent.empty()) {
        if (AtspiAccessible* found =
                menuItemBelow(std::move(recent), point, popup, SearchLimits{kMenuElements, limits.depth}))
            return found;
        if (ATSPIWorker::abandoned()) return nullptr;
    }
    return menuItemBelow(owned(childrenOf(application, limits.elements)), point, popup, limits);
}

void rememberHit(ATSPIState& state, AtspiAccessible* object) {
    std::erase_if(state.recentHits, [&](AtspiAccessible* hit) {
        if (hit != object) return false;
        g_object_unref(hit);
        return true;
    });
    state.recentHits.insert(state.recentHits.begin(), static_cast<AtspiAccessible*>(g_object_ref(object)));
    if (state.recentHits.size() > kRecentHits) {
        g_object_unref(state.recentHits.back());
        state.recentHits.pop_back();
    }
}

std::optional<Rect> menuAround(AtspiAccessible* object) {
    Owned current(parentOf(object));
    for (int level = 0; level < kAncestorLimit && current && !ATSPIWorker::abandoned(); ++level) {
        const auto role = roleOf(current.get());
        if (!role || *role == ATSPI_ROLE_APPLICATION || *role == ATSPI_ROLE_FRAME) return std::nullopt;
        if (*role == ATSPI_ROLE_MENU || *role == ATSPI_ROLE_POPUP_MENU) return extentsOf(current.get());
        current.reset(parentOf(current.get()));
    }
    return std::nullopt;
}

std::optional<Point> windowRelativeOrigin(AtspiAccessible* object, Point origin, Point offset,
                                          const std::vector<Rect>& popups) {
    const auto menu = menuAround(object);
    if (!menu) return Point{origin.x + offset.x, origin.y + offset.y};
    for (const Rect& popup : popups) {
        if (const auto shift = popupShift(*menu, popup))
            return Point{origin.x + shift->x, origin.y + shift->y};
    }
    return std::nullopt;
}

AtspiAccessible* searchAt(AtspiAccessible* window, Point point, Point offset, const SearchLimits& limits) {
    SubtreeSearch search(point, offset, limits);
    search.visit(window, 0);
    if (AtspiAccessible* found = search.take()) return found;
    return static_cast<AtspiAccessible*>(g_object_ref(window));
}

std::string_view busNameOf(AtspiAccessible* object) {
    const AtspiObject& base = object->parent;
    if (base.app == nullptr || base.app->bus_name == nullptr) return {};
    return base.app->bus_name;
}

std::string focusNameOf(AtspiAccessible* object) {
    const std::string_view busName = busNameOf(object);
    const char* path = object->parent.path;
    if (busName.empty() || path == nullptr) return {};
    return std::string(busName) + path;
}

AtspiAccessible* controlAround(AtspiAccessible* hit, AtspiAccessible* window) {
    // Only content (a label, an image) is looked around; a control or a container is the answer.
    if (partOf(hit) != Part::content) return static_cast<AtspiAccessible*>(g_object_ref(hit));
    Owned control;
    Owned current(static_cast<AtspiAccessible*>(g_object_ref(hit)));
    for (int level = 0;
         level < kAncestorLimit && current && current.get() != window && !ATSPIWorker::abandoned(); ++level) {
        if (partOf(current.get()) == Part::control)
            control.reset(static_cast<AtspiAccessible*>(g_object_ref(current.get())));
        current.reset(parentOf(current.get()));
    }
    return control ? control.release() : static_cast<AtspiAccessible*>(g_object_ref(hit));
}

AtspiAccessible* deepestBelow(AtspiAccessible* hit, AtspiAccessible* window, Point point, Point offset,
                              const SearchLimits& limits) {
    if (isCellOfCells(hit)) return cellAcross(hit, point, offset);
    if (partOf(hit) != Part::container) return controlAround(hit, window);
    // A toolkit may stop at a container over what it holds (GTK 3 at a notebook whose page hangs below a
    // hidden tab): the search by extents goes on from there.
    Owned found(searchAt(hit, point, offset, limits));
    if (ATSPIWorker::abandoned() || partOf(found.get()) != Part::container) return found.release();
    // A container with nothing under the point is part of what holds it (Qt answers a text's viewport
    // for a point on the text): the nearest element around it that is no container, below the window.
    // A control around it (a notebook's page tab) is not what was pointed at: the container stays.
    Owned current(static_cast<AtspiAccessible*>(g_object_ref(found.get())));
    for (int level = 0;
         level < kAncestorLimit && current && current.get() != window && !ATSPIWorker::abandoned(); ++level) {
        const Part part = partOf(current.get());
        if (part == Part::control) break;
        if (part == Part::content) return current.release();
        current.reset(parentOf(current.get()));
    }
    return found.release();
}

AtspiAccessible* topLevelOf(AtspiAccessible* object) {
    Owned current(static_cast<AtspiAccessible*>(g_object_ref(object)));
    for (int level = 0; level < kAncestorLimit && !ATSPIWorker::abandoned(); ++level) {
        Owned parent(parentOf(current.get()));
        if (!parent) return nullptr;
        GError* roleError = nullptr;
        const AtspiRole role = atspi_accessible_get_role(parent.get(), &roleError);
        if (roleError != nullptr) {
            g_error_free(roleError);
            return nullptr;
        }
        if (role == ATSPI_ROLE_APPLICATION || role == ATSPI_ROLE_DESKTOP_FRAME) return current.release();
        current = std::move(parent);
    }
    return nullptr;
}

} // namespace vantrel::atspi
