// Platform/X11/ATSPITreeWalk.cpp: the breadth-first walk of a search below an application's windows, run on
// the accessibility thread, and libatspi's objects made from the references the bus gives.
#include "Platform/X11/ATSPIInternal.h"
#include "Platform/X11/ATSPIRoles.h"
#include "Platform/X11/StateAnswer.h"
#include "Platform/X11/WindowRelativeExtents.h"
#include "VantrelCore/Support/Cancellation.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

// Elements examined per call at most: a call is a hand-over between threads, cheap beside a request to
// a busy application, and still bounded by the caller's stop token.
constexpr int kWalkStepElements = 256;
// How long one call may go on examining elements: the worker serves the other callers' requests between
// two calls, and a walk of a window's whole tree (its password fields, read again as its focus moves)
// must not hold a lookup's every request for the time of hundreds of elements. A lookup asks one request
// after the other, each in a call of its own.
constexpr std::chrono::milliseconds kWalkStepTime{10};

[[nodiscard]] const ATSPIElement& walkedElement(const AXElement& element) {
    return static_cast<const ATSPIElement&>(element.data());
}

// Elements whose role and children are asked for at once, ahead of their turn: the application answers
// the requests one after the other, and the walk waits for it once rather than once per request.
constexpr int kWalkAskedAhead = 64;
// Elements every call examines however slow they are: those asked ahead at once, whose answers the walk
// waited for together, so that a walk never pays a hand-over for each element (a loaded machine makes
// those slow).
constexpr int kWalkStepLeast = kWalkAskedAhead;
// Children asked in one request (`GetChildren`) at most; more are read one request each (a few in
// flight at once), up to the limit of children read.
constexpr int kWalkChildrenAtOnce = 500;

// One element waiting in the walk's queue: a reference of its own (null for a window without a frame),
// and what was asked ahead of it: its AT-SPI role, and its children (references of their own).
struct WalkEntry {
    AtspiAccessible* object = nullptr;
    int depth = 0;
    std::size_t window = 0; // the start window it lies below
    bool isWindow = false;
    bool askedAhead = false;
    std::optional<int> role;
    std::optional<std::vector<AtspiAccessible*>> children;
    // Whether it states that it manages its descendants, when asked ahead (only by a walk that skips them).
    std::optional<bool> managesDescendants;
};

void release(WalkEntry& entry) {
    if (entry.object != nullptr) g_object_unref(entry.object);
    if (entry.children) {
        for (AtspiAccessible* child : *entry.children)
            g_object_unref(child);
    }
    entry.object = nullptr;
    entry.children.reset();
}

struct WalkOrigin {
    atspi::WalkWindow window;
    // The shift of extents below the window onto the screen, once known for this walk.
    std::optional<Point> offset;
};

// What the walk keeps between calls. Thread: the worker only, also when it goes.
struct WalkState {
    std::vector<WalkOrigin> origins;
    std::deque<WalkEntry> queue;
    int examined = 0;
    bool started = false;
    // The element last handed back, whose children join the queue only when the walk goes on: the
    // search may end at it, and its children are then never asked for.
    std::optional<WalkEntry> handedBack;

    WalkState() = default;
    WalkState(const WalkState&) = delete;
    WalkState& operator=(const WalkState&) = delete;
    ~WalkState() {
        for (WalkEntry& entry : queue)
            release(entry);
        if (handedBack) release(*handedBack);
    }
};

// The shift that puts the extents of objects below the window onto the screen, as
// `ATSPIAccessibility::attribute` shifts a position: none for an application known to give screen
// extents; else what the window's frame, compared with the window system's area, tells.
[[nodiscard]] Point walkOffset(ATSPIState& state, WalkOrigin& origin, AtspiAccessible* object) {
    if (origin.offset) return *origin.offset;
    Point offset;
    const std::string busName(atspi::busNameOf(object));
    const auto known = state.windowRelative.find(busName);
    AtspiAccessible* frame = walkedElement(origin.window.element).object;
    if ((known == state.windowRelative.end() || known->second) && frame != nullptr && origin.window.area) {
        if (const auto extents = atspi::extentsOf(frame)) {
            const auto placement = WindowRelativeExtents::of(*extents, *origin.window.area);
            if (placement.decided)
                state.windowRelative.insert_or_assign(busName, placement.offset != Point{});
            offset = placement.offset;
        }
    }
    origin.offset = offset;
    return offset;
}

[[nodiscard]] std::optional<AXAttributeValue> walkRead(const std::shared_ptr<ATSPIWorker>& worker,
                                                       ATSPIState& state, AtspiAccessible* object,
                                                       std::string_view name) {
    return atspi::objectAttribute(worker, state, object, name);
}

// The children of a `GetChildren` answer, at most `kChildLimit`, each a reference of its own; nothing
// when the answer is not one. A child whose reference is malformed is left out.
[[nodiscard]] std::optional<std::vector<AtspiAccessible*>> childrenAnswered(DBusMessage* reply) {
    if (reply == nullptr || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        g_strcmp0(dbus_message_get_signature(reply), "a(so)") != 0)
        return std::nullopt;
    std::vector<AtspiAccessible*> children;
    DBusMessageIter iter;
    DBusMessageIter array;
    dbus_message_iter_init(reply, &iter);
    dbus_message_iter_recurse(&iter, &array);
    while (static_cast<int>(children.size()) < atspi::kChildLimit &&
           dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
        // A reference that names no object is a child skipped, as a child that went meanwhile is.
        if (const auto reference = ObjectReference::read(array)) {
            if (AtspiAccessible* child = atspi::objectOf(*reference)) children.push_back(child);
        }
    }
    return children;
}

// Asks the role and the number of children of the next elements of the queue that libatspi does not
// know them of, all at once, then their children the same way; takes the answers in order. An element
// whose answer fails is read the usual way in its turn, and so are the children of one that states
// more than a few hundred: an application may state any number, and would answer them all at once.
// With `statesToo`, whether one that states more children than that manages its descendants is asked
// with the children of the others: only such an element makes its children by the thousand, and the
// others' children are walked either way.
void askAhead(std::deque<WalkEntry>& queue, int depthLimit, bool statesToo) {
    struct Asked {
        WalkEntry* entry;
        DBusPendingCall* role;
        DBusPendingCall* count;
        DBusPendingCall* states = nullptr;
        DBusPendingCall* children = nullptr;
    };
    std::vector<Asked> asked;
    for (WalkEntry& entry : queue) {
        if (static_cast<int>(asked.size()) >= kWalkAskedAhead) break;
        if (entry.askedAhead || entry.object == nullptr || entry.isWindow) continue;
        entry.askedAhead = true;
        DBusPendingCall* role = nullptr;
        DBusPendingCall* count = nullptr;
        if (!_atspi_accessible_test_cache(entry.object, ATSPI_CACHE_ROLE))
            role = atspi::ask(entry.object, "GetRole");
        if (entry.depth < depthLimit && !_atspi_accessible_test_cache(entry.object, ATSPI_CACHE_CHILDREN))
            count = atspi::ask(entry.object, "Get", "ChildCount");
        asked.push_back({&entry, role, count});
    }
    for (Asked& one : asked) {
        if (DBusMessage* reply = atspi::answer(one.role)) {
            dbus_uint32_t role = 0;
            if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &role, DBUS_TYPE_INVALID))
                one.entry->role = static_cast<int>(role);
            dbus_message_unref(reply);
        }
        if (DBusMessage* reply = atspi::answer(one.count)) {
            DBusMessageIter iter;
            DBusMessageIter variant;
            dbus_int32_t count = -1;
            if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                g_strcmp0(dbus_message_get_signature(reply), "v") == 0) {
                dbus_message_iter_init(reply, &iter);
                dbus_message_iter_recurse(&iter, &variant);
                if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_INT32)
                    dbus_message_iter_get_basic(&variant, &count);
            }
            dbus_message_unref(reply);
            if (count == 0) one.entry->children.emplace();
            if (count > 0 && count <= kWalkChildrenAtOnce)
                one.children = atspi::ask(one.entry->object, "GetChildren");
            if (count > kWalkChildrenAtOnce && statesToo)
                one.states = atspi::ask(one.entry->object, "GetState");
        }
    }
    for (const Asked& one : asked) {
        if (DBusMessage* reply = atspi::answer(one.states)) {
            one.entry->managesDescendants = stateAnswered(reply, ATSPI_STATE_MANAGES_DESCENDANTS);
            dbus_message_unref(reply);
        }
        if (DBusMessage* reply = atspi::answer(one.children)) {
            one.entry->children = childrenAnswered(reply);
            dbus_message_unref(reply);
        }
    }
}

// What the scoring reads of an element of the role.
[[nodiscard]] AXSearchCandidate walkCandidate(const std::shared_ptr<ATSPIWorker>& worker, ATSPIState& state,
                                              WalkOrigin& origin, AtspiAccessible* object,
                                              AXTreeWalk::Reads reads) {
    AXSearchCandidate found{
        atspi::adopt(worker, static_cast<AtspiAccessible*>(g_object_ref(object))), {}, {}, {}, {}, {}, {}};
    if (const auto extents = atspi::extentsOf(object)) {
        const Point offset = walkOffset(state, origin, object);
        const Point at{extents->x, extents->y};
        found.position = offset == Point{}
                             ? std::optional<Point>(at)
                             : atspi::windowRelativeOrigin(object, at, offset, origin.window.popups);
        found.size = Size{extents->width, extents->height};
    }
    if (reads.title) found.title = walkRead(worker, state, object, kAXTitle);
    if (reads.identifier) found.identifier = walkRead(worker, state, object, kAXIdentifier);
    if (reads.description) found.description = walkRead(worker, state, object, kAXDescription);
    if (reads.subrole) found.subrole = walkRead(worker, state, object, kAXSubrole);
    return found;
}

// The row and column of a cell named by its place as a sheet names it ("B2": column letters, then a
// row number from 1); nothing for any other name.
[[nodiscard]] std::optional<std::pair<int, int>> sheetPlace(std::string_view name) {
    std::size_t at = 0;
    long column = 0;
    while (at < name.size() && name[at] >= 'A' && name[at] <= 'Z' && column < 100000)
        column = column * 26 + (name[at++] - 'A' + 1);
    const std::size_t letters = at;
    long row = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && row < 100000000)
        row = row * 10 + (name[at++] - '0');
    if (letters == 0 || at == letters || at != name.size() || name[letters] == '0' || column >= 100000 ||
        row >= 100000000)
        return std::nullopt;
    return std::pair{static_cast<int>(row - 1), static_cast<int>(column - 1)};
}

// The cell at the place the name gives, asked of a table with more children than a walk reads: a
// sheet states millions of cells, and makes each one when asked for it. A reference of its own; null
// when the object is no such table or has no cell there.
[[nodiscard]] AtspiAccessible* cellAtPlace(const WalkEntry& entry,
                                           const std::optional<std::string>& cellName) {
    if (!cellName || entry.children || entry.object == nullptr) return nullptr;
    const auto place = sheetPlace(*cellName);
    if (!place) return nullptr;
    const int role = entry.role ? *entry.role : atspi_accessible_get_role(entry.object, nullptr);
    if (role != ATSPI_ROLE_TABLE) return nullptr;
    AtspiTable* table = atspi_accessible_get_table_iface(entry.object);
    if (table == nullptr) return nullptr;
    g_object_unref(table);
    return atspi::cellAt(entry.object, place->first, place->second);
}

class ATSPITreeWalk final : public AXTreeWalk {
public:
    ATSPITreeWalk(std::shared_ptr<ATSPIWorker> worker, std::shared_ptr<ATSPIState> state,
                  std::vector<atspi::WalkWindow> windows, std::string role, Reads reads, Keep keep,
                  int elementLimit, int depthLimit)
        : m_worker(std::move(worker))
        , m_state(std::move(state))
        , m_walk(std::make_shared<WalkState>())
        , m_role(std::move(role))
        , m_reads(reads)
        , m_keep(std::move(keep))
        , m_elementLimit(elementLimit)
        , m_depthLimit(depthLimit) {
        for (atspi::WalkWindow& window : windows)
            m_walk->origins.push_back({std::move(window), std::nullopt});
    }

    ~ATSPITreeWalk() override {
        // Its references are handed back on the worker.
        m_worker->post([walk = std::move(m_walk)]() mutable { walk.reset(); });
    }

    Step next() override {
        if (m_ended) return {{}, true};
        auto step = m_worker->call(
            [worker = m_worker, state = m_state, walk = m_walk, role = m_role, reads = m_reads, keep = m_keep,
             elementLimit = m_elementLimit, depthLimit = m_depthLimit] {
                return run(worker, *state, *walk, role, reads, keep, elementLimit, depthLimit);
            },
            ATSPIAccessibility::kCallBound, boundStop());
        // A call not answered in time ends the walk, as a failed read of children ends a branch.
        if (!step) step = Step{{}, true};
        m_ended = step->ended;
        return std::move(*step);
    }

private:
    static Step run(const std::shared_ptr<ATSPIWorker>& worker, ATSPIState& state, WalkState& walk,
                    const std::string& role, Reads reads, const Keep& keep, int elementLimit,
                    int depthLimit) {
        if (!walk.started) {
            walk.started = true;
            for (std::size_t i = 0; i < walk.origins.size(); ++i) {
                AtspiAccessible* frame = walkedElement(walk.origins[i].window.element).object;
                if (frame != nullptr) g_object_ref(frame);
                WalkEntry start;
                start.object = frame;
                start.window = i;
                start.isWindow = true;
                walk.queue.push_back(std::move(start));
            }
        }
        if (walk.handedBack) {
            appendChildren(walk, *walk.handedBack, reads, elementLimit, depthLimit);
            release(*walk.handedBack);
            walk.handedBack.reset();
        }
        Step step;
        const auto began = std::chrono::steady_clock::now();
        for (int taken = 0;
             taken < kWalkStepElements && step.found.empty() && !walk.queue.empty() &&
             walk.examined < elementLimit && !ATSPIWorker::abandoned() &&
             (taken < kWalkStepLeast || std::chrono::steady_clock::now() - began < kWalkStepTime);
             ++taken) {
            if (!walk.queue.front().askedAhead)
                askAhead(walk.queue, depthLimit, reads.skipsManagedDescendants);
            WalkEntry entry = std::move(walk.queue.front());
            walk.queue.pop_front();
            ++walk.examined;
            if (entry.object == nullptr) continue;
            // A window's own role is that of a window, never the one searched for here.
            if (!entry.isWindow) {
                std::optional<AXAttributeValue> value;
                if (entry.role && !roleNeedsStates(*entry.role)) {
                    value = std::string(axRoleNames(*entry.role, {}).role);
                } else {
                    value = walkRead(worker, state, entry.object, kAXRole);
                }
                const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
                if (text != nullptr && *text == role) {
                    AXSearchCandidate found =
                        walkCandidate(worker, state, walk.origins[entry.window], entry.object, reads);
                    if (!keep || keep(found)) step.found.push_back(std::move(found));
                }
            }
            if (AtspiAccessible* cell = cellAtPlace(entry, reads.cellName)) {
                AXSearchCandidate found =
                    walkCandidate(worker, state, walk.origins[entry.window], cell, reads);
                g_object_unref(cell);
                // Its other cells are not walked once the one at the place bears the name: no other can.
                if (!keep || keep(found)) {
                    step.found.push_back(std::move(found));
                    release(entry);
                    continue;
                }
            }
            if (!step.found.empty()) {
                walk.handedBack = std::move(entry);
                break;
            }
            appendChildren(walk, entry, reads, elementLimit, depthLimit);
            release(entry);
        }
        step.ended = (walk.queue.empty() && !walk.handedBack) || walk.examined >= elementLimit;
        return step;
    }

    // Appends the children of the entry that the limits and the reads let the walk examine.
    static void appendChildren(WalkState& walk, WalkEntry& entry, const Reads& reads, int elementLimit,
                               int depthLimit) {
        // Children beyond what the limit lets the walk examine are not asked for.
        const int room = elementLimit - walk.examined - static_cast<int>(walk.queue.size());
        if (entry.depth >= depthLimit || room <= 0) return;
        if (reads.skipsManagedDescendants && !entry.children) {
            // Children read ahead are few and walked. Not asked ahead (a window, a failed answer): asked
            // now. States that cannot be read leave the children walked.
            const bool manages = entry.managesDescendants
                                     ? *entry.managesDescendants
                                     : atspi::hasState(entry.object, ATSPI_STATE_MANAGES_DESCENDANTS);
            if (manages) return;
        }
        std::vector<AtspiAccessible*> children;
        if (entry.children) {
            children = std::move(*entry.children);
            entry.children.reset();
            while (static_cast<int>(children.size()) > room) {
                g_object_unref(children.back());
                children.pop_back();
            }
        } else {
            children = atspi::childrenOf(entry.object, room);
        }
        for (AtspiAccessible* child : children) {
            WalkEntry next;
            next.object = child;
            next.depth = entry.depth + 1;
            next.window = entry.window;
            walk.queue.push_back(std::move(next));
        }
    }

    std::shared_ptr<ATSPIWorker> m_worker;
    std::shared_ptr<ATSPIState> m_state;
    std::shared_ptr<WalkState> m_walk; // used on the worker only
    std::string m_role;
    Reads m_reads;
    Keep m_keep; // called on the worker; owns what it uses
    int m_elementLimit;
    int m_depthLimit;
    bool m_ended = false;
};

} // namespace

namespace atspi {

std::unique_ptr<AXTreeWalk> treeWalk(std::shared_ptr<ATSPIWorker> worker, std::shared_ptr<ATSPIState> state,
                                     std::vector<WalkWindow> windows, std::string role,
                                     AXTreeWalk::Reads reads, AXTreeWalk::Keep keep, int elementLimit,
                                     int depthLimit) {
    return std::make_unique<ATSPITreeWalk>(std::move(worker), std::move(state), std::move(windows),
                                           std::move(role), reads, std::move(keep), elementLimit, depthLimit);
}

AtspiAccessible* objectOf(const ObjectReference& reference) {
    DBusMessage* message = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN);
    if (message == nullptr) return nullptr;
    AtspiAccessible* object = nullptr;
    DBusMessageIter append;
    DBusMessageIter fields;
    dbus_message_iter_init_append(message, &append);
    const char* busName = reference.busName.c_str();
    const char* path = reference.path.c_str();
    if (dbus_message_iter_open_container(&append, DBUS_TYPE_STRUCT, nullptr, &fields) &&
        dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &busName) &&
        dbus_message_iter_append_basic(&fields, DBUS_TYPE_OBJECT_PATH, &path) &&
        dbus_message_iter_close_container(&append, &fields)) {
        DBusMessageIter read;
        if (dbus_message_iter_init(message, &read)) object = _atspi_dbus_consume_accessible(&read);
    }
    dbus_message_unref(message);
    return object;
}

AtspiAccessible* objectNamed(std::string_view name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string_view::npos) return nullptr;
    const auto reference = ObjectReference::of(name.substr(0, slash), name.substr(slash));
    return reference ? objectOf(*reference) : nullptr;
}

} // namespace atspi

} // namespace vantrel
