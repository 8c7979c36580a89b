// Platform/X11/ATSPIObjects.cpp: reads, writes and actions on AT-SPI objects, run on the accessibility
// thread.
#include "Platform/X11/ATSPIInternal.h"
#include "Platform/X11/ATSPIRoles.h"
#include "Platform/X11/GObjectPtr.h"
#include "VantrelCore/Support/Numbers.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <array>
#include <deque>

namespace vantrel {

namespace {

// A GError out-parameter that is freed with the scope; any error counts as a failed request.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() {
        if (m_error != nullptr) g_error_free(m_error);
    }
    GError** operator&() { return &m_error; }
    [[nodiscard]] bool failed() const { return m_error != nullptr; }

private:
    GError* m_error = nullptr;
};

struct GFreeDeleter {
    void operator()(void* pointer) const { g_free(pointer); }
};

[[nodiscard]] std::optional<std::string> takeText(gchar* text) {
    if (text == nullptr) return std::nullopt;
    std::unique_ptr<gchar, GFreeDeleter> owned(text);
    return std::string(owned.get());
}

[[nodiscard]] std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (text && text->empty()) return std::nullopt;
    return text;
}

[[nodiscard]] bool isCheckable(AtspiRole role) {
    return role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_RADIO_BUTTON ||
           role == ATSPI_ROLE_TOGGLE_BUTTON || role == ATSPI_ROLE_CHECK_MENU_ITEM ||
           role == ATSPI_ROLE_RADIO_MENU_ITEM;
}

[[nodiscard]] bool isWindowRole(AtspiRole role) {
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_WINDOW ||
           role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

[[nodiscard]] std::optional<AtspiRole> roleOf(AtspiAccessible* object) {
    ErrorSlot error;
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    if (error.failed()) return std::nullopt;
    return role;
}

[[nodiscard]] GObjectPtr<AtspiStateSet> statesOf(AtspiAccessible* object) {
    return GObjectPtr<AtspiStateSet>(atspi_accessible_get_state_set(object));
}

// The text from its first character, at most `kTextLimit` of them; with `whole`, none when it holds more.
[[nodiscard]] std::optional<std::string> charactersOf(AtspiText* text, bool whole) {
    ErrorSlot countError;
    const gint count = atspi_text_get_character_count(text, &countError);
    if (countError.failed() || (whole && count > atspi::kTextLimit)) return std::nullopt;
    if (count <= 0) return std::string();
    ErrorSlot error;
    auto value = takeText(atspi_text_get_text(text, 0, std::min(count, atspi::kTextLimit), &error));
    if (error.failed()) return std::nullopt;
    return value;
}

[[nodiscard]] std::optional<std::string> textOf(AtspiAccessible* object) {
    GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(object));
    if (!text) return std::nullopt;
    return charactersOf(text.get(), false);
}

// The first action that presses; else the first action of all.
constexpr std::array<std::string_view, 3> kPressActions = {"click", "press", "activate"};

} // namespace

ATSPIElement::ATSPIElement(std::shared_ptr<ATSPIWorker> worker, Kind kind, std::int32_t pid,
                           std::uint32_t window, AtspiAccessible* ownedObject)
    : kind(kind)
    , pid(pid)
    , window(window)
    , object(ownedObject)
    , m_worker(std::move(worker)) {}

ATSPIElement::~ATSPIElement() {
    if (object == nullptr) return;
    AtspiAccessible* owned = object;
    m_worker->post([owned] { g_object_unref(owned); });
}

bool ATSPIElement::isSameElement(const AXElementData& other) const {
    const auto* element = dynamic_cast<const ATSPIElement*>(&other);
    if (element == nullptr || element->kind != kind) return false;
    switch (kind) {
    case Kind::systemWide:
        return true;
    case Kind::application:
        return pid == element->pid;
    case Kind::window:
        return window == element->window;
    case Kind::object:
        break;
    }
    if (object == element->object) return true;
    // Bus name and path are set when the object is made and never change.
    const AtspiObject& a = object->parent;
    const AtspiObject& b = element->object->parent;
    return a.app != nullptr && b.app != nullptr && a.path != nullptr && b.path != nullptr &&
           g_strcmp0(a.app->bus_name, b.app->bus_name) == 0 && g_strcmp0(a.path, b.path) == 0;
}

namespace atspi {

namespace {

constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";

// A request to the object's application, its arguments still to be added; null when the object names
// no application.
DBusMessage* requestTo(AtspiAccessible* object, const char* interface, const char* method) {
    const AtspiObject& base = object->parent;
    if (base.app == nullptr || base.app->bus == nullptr || base.app->bus_name == nullptr ||
        base.path == nullptr)
        return nullptr;
    return dbus_message_new_method_call(base.app->bus_name, base.path, interface, method);
}

// Sends the request (when `built`) on libatspi's connection to the object's application and releases it.
DBusPendingCall* sendRequest(AtspiAccessible* object, DBusMessage* message, bool built) {
    DBusPendingCall* pending = nullptr;
    if (built && !dbus_connection_send_with_reply(object->parent.app->bus, message, &pending,
                                                  ATSPIWorker::kRequestTimeoutMs))
        pending = nullptr;
    dbus_message_unref(message);
    return pending;
}

// Asks for the child at the index.
DBusPendingCall* askChildAt(AtspiAccessible* object, dbus_int32_t index) {
    DBusMessage* message = requestTo(object, kAccessibleInterface, "GetChildAtIndex");
    if (message == nullptr) return nullptr;
    return sendRequest(object, message,
                       dbus_message_append_args(message, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID));
}

// The object an answer naming one (`(so)`: a child, the object at a point) names, a reference of its
// own; null when it names none or its reference is malformed. Releases the answer.
AtspiAccessible* objectAnswered(DBusMessage* reply) {
    AtspiAccessible* object = nullptr;
    DBusMessageIter iter;
    if (reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        g_strcmp0(dbus_message_get_signature(reply), "(so)") == 0 && dbus_message_iter_init(reply, &iter)) {
        if (const auto reference = ObjectReference::read(iter)) object = objectOf(*reference);
    }
    if (reply != nullptr) dbus_message_unref(reply);
    return object;
}

// Asks for the object at the screen point below the object.
DBusPendingCall* askObjectAt(AtspiAccessible* object, Point point) {
    DBusMessage* message = requestTo(object, "org.a11y.atspi.Component", "GetAccessibleAtPoint");
    if (message == nullptr) return nullptr;
    const auto x = static_cast<dbus_int32_t>(point.x);
    const auto y = static_cast<dbus_int32_t>(point.y);
    const dbus_uint32_t coordinates = ATSPI_COORD_TYPE_SCREEN;
    return sendRequest(object, message,
                       dbus_message_append_args(message, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y,
                                                DBUS_TYPE_UINT32, &coordinates, DBUS_TYPE_INVALID));
}

} // namespace

AtspiAccessible* cellAt(AtspiAccessible* table, std::int32_t row, std::int32_t column) {
    DBusMessage* message = requestTo(table, "org.a11y.atspi.Table", "GetAccessibleAt");
    if (message == nullptr) return nullptr;
    const dbus_int32_t rowIndex = row;
    const dbus_int32_t columnIndex = column;
    // Asked here rather than by libatspi, which would hand the reference answered to libdbus unchecked.
    return objectAnswered(
        answer(sendRequest(table, message,
                           dbus_message_append_args(message, DBUS_TYPE_INT32, &rowIndex, DBUS_TYPE_INT32,
                                                    &columnIndex, DBUS_TYPE_INVALID))));
}

DBusPendingCall* ask(AtspiAccessible* object, const char* method, const char* property) {
    const char* interface = kAccessibleInterface;
    DBusMessage* message =
        requestTo(object, property != nullptr ? DBUS_INTERFACE_PROPERTIES : interface, method);
    if (message == nullptr) return nullptr;
    return sendRequest(object, message,
                       property == nullptr ||
                           dbus_message_append_args(message, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                                    &property, DBUS_TYPE_INVALID));
}

DBusMessage* answer(DBusPendingCall* pending) {
    if (pending == nullptr) return nullptr;
    dbus_pending_call_block(pending);
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    return reply;
}

AtspiAccessible* parentOf(AtspiAccessible* object) {
    if (_atspi_accessible_test_cache(object, ATSPI_CACHE_PARENT)) {
        // libatspi holds it: no request is made.
        ErrorSlot error;
        AtspiAccessible* parent = atspi_accessible_get_parent(object, &error);
        if (error.failed()) {
            if (parent != nullptr) g_object_unref(parent);
            return nullptr;
        }
        return parent;
    }
    // Asked here rather than by libatspi, which would hand the reference answered to libdbus unchecked.
    DBusMessage* reply = answer(ask(object, "Get", "Parent"));
    AtspiAccessible* parent = nullptr;
    DBusMessageIter iter;
    DBusMessageIter variant;
    if (reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        g_strcmp0(dbus_message_get_signature(reply), "v") == 0 && dbus_message_iter_init(reply, &iter)) {
        dbus_message_iter_recurse(&iter, &variant);
        if (const auto reference = ObjectReference::read(variant)) parent = objectOf(*reference);
    }
    if (reply != nullptr) dbus_message_unref(reply);
    if (parent != nullptr) {
        // Kept as libatspi keeps the parent it asked for, so that walks up the tree ask once.
        if (object->accessible_parent != nullptr) g_object_unref(object->accessible_parent);
        object->accessible_parent = static_cast<AtspiAccessible*>(g_object_ref(parent));
        _atspi_accessible_add_cache(object, ATSPI_CACHE_PARENT);
    }
    return parent;
}

AXElement adopt(const std::shared_ptr<ATSPIWorker>& worker, AtspiAccessible* owned) {
    return AXElement(std::make_shared<ATSPIElement>(worker, ATSPIElement::Kind::object, 0, 0, owned));
}

std::int32_t processOf(ATSPIState& state, AtspiAccessible* object) {
    const AtspiObject& base = object->parent;
    if (base.app == nullptr || base.app->bus_name == nullptr) return 0;
    const std::string_view busName = base.app->bus_name;
    if (const auto known = state.pids.find(busName); known != state.pids.end()) return known->second;
    ErrorSlot error;
    const guint pid = atspi_accessible_get_process_id(object, &error);
    if (error.failed() || pid == 0) return 0;
    state.pids.emplace(std::string(busName), static_cast<std::int32_t>(pid));
    return static_cast<std::int32_t>(pid);
}

ApplicationListing listApplicationOf(ATSPIState& state, std::int32_t pid) {
    ApplicationListing listing;
    GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return listing;
    // Every application was read and its process told: one that was not may be the one.
    bool whole = false;
    const std::vector<AtspiAccessible*> applications = childrenOf(desktop.get(), kChildLimit, &whole);
    for (AtspiAccessible* application : applications) {
        if (listing.application == nullptr && !ATSPIWorker::abandoned()) {
            const std::int32_t process = processOf(state, application);
            if (process == pid) {
                listing.application = application;
                continue;
            }
            if (process == 0) whole = false;
        }
        g_object_unref(application);
    }
    listing.read = listing.application != nullptr || (whole && !ATSPIWorker::abandoned());
    return listing;
}

AtspiAccessible* applicationOf(ATSPIState& state, std::int32_t pid) {
    return listApplicationOf(state, pid).application;
}

std::vector<AtspiAccessible*> childrenOf(AtspiAccessible* object, int limit, bool* whole) {
    std::vector<AtspiAccessible*> children;
    if (whole != nullptr) *whole = false;
    ErrorSlot error;
    const gint count = atspi_accessible_get_child_count(object, &error);
    if (error.failed() || count < 0) return children;
    const gint read = std::min({count, std::max(limit, 0), kChildLimit});
    children.reserve(static_cast<std::size_t>(read));
    if (_atspi_accessible_test_cache(object, ATSPI_CACHE_CHILDREN)) {
        // libatspi holds them: no request is made.
        for (gint i = 0; i < read && !ATSPIWorker::abandoned(); ++i) {
            ErrorSlot childError;
            AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &childError);
            if (child == nullptr) continue;
            if (childError.failed()) {
                g_object_unref(child);
                continue;
            }
            children.push_back(child);
        }
    } else {
        // A few requests in flight at once, so that the application answers one while the next is on its
        // way instead of each waiting for a round trip; few, so that a read given up leaves the
        // application few requests to answer before the next caller's.
        std::deque<DBusPendingCall*> asked;
        gint next = 0;
        while (next < read || !asked.empty()) {
            while (next < read && static_cast<int>(asked.size()) < kChildrenAskedAhead &&
                   !ATSPIWorker::abandoned())
                asked.push_back(askChildAt(object, next++));
            if (asked.empty()) break;
            DBusPendingCall* pending = asked.front();
            asked.pop_front();
            if (ATSPIWorker::abandoned()) {
                if (pending != nullptr) {
                    dbus_pending_call_cancel(pending);
                    dbus_pending_call_unref(pending);
                }
                continue;
            }
            if (AtspiAccessible* child = objectAnswered(answer(pending))) children.push_back(child);
        }
    }
    if (whole != nullptr) *whole = count <= read && children.size() == static_cast<std::size_t>(count);
    return children;
}

std::optional<Rect> extentsOf(AtspiAccessible* object) {
    GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(object));
    if (!component) return std::nullopt;
    ErrorSlot error;
    AtspiRect* rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error);
    std::unique_ptr<AtspiRect, GFreeDeleter> owned(rect);
    if (error.failed() || rect == nullptr) return std::nullopt;
    return Rect{double(rect->x), double(rect->y), double(rect->width), double(rect->height)};
}

namespace {

// A text property of the object (its name, its description) asked of its application. libatspi's own
// getters have the answer written straight into the object's copy of the text once the accessibility
// events received meanwhile are handled; an event that changed that very text stores its own new copy
// there first, which the answer then overwrites, and that copy is lost for good.
[[nodiscard]] std::optional<std::string> askedText(AtspiAccessible* object, const char* property) {
    DBusMessage* reply = answer(ask(object, "Get", property));
    // What the application sent meanwhile (its events) goes to libatspi now, as during its own
    // requests: a direct connection to an application is read by nothing else.
    const AtspiObject& base = object->parent;
    if (base.app != nullptr && base.app->bus != nullptr) {
        while (dbus_connection_dispatch(base.app->bus) == DBUS_DISPATCH_DATA_REMAINS) {
        }
    }
    if (reply == nullptr) return std::nullopt;
    std::optional<std::string> text;
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        g_strcmp0(dbus_message_get_signature(reply), "v") == 0) {
        DBusMessageIter iter;
        DBusMessageIter variant;
        dbus_message_iter_init(reply, &iter);
        dbus_message_iter_recurse(&iter, &variant);
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
            const char* value = nullptr;
            dbus_message_iter_get_basic(&variant, &value);
            text = std::string(value);
        }
    }
    dbus_message_unref(reply);
    return text;
}

} // namespace

std::optional<std::string> nameOf(AtspiAccessible* object) {
    return askedText(object, "Name");
}

bool hasState(AtspiAccessible* object, int state) {
    const auto states = statesOf(object);
    return states && atspi_state_set_contains(states.get(), static_cast<AtspiStateType>(state));
}

std::optional<AXAttributeValue> objectAttribute(const std::shared_ptr<ATSPIWorker>& worker, ATSPIState& state,
                                                AtspiAccessible* object, std::string_view name) {
    if (name == kAXRole || name == kAXSubrole) {
        const auto role = roleOf(object);
        if (!role) return std::nullopt;
        RoleStates roleStates;
        if (roleNeedsStates(*role)) {
            const auto states = statesOf(object);
            if (!states) return std::nullopt;
            roleStates.multiLine = atspi_state_set_contains(states.get(), ATSPI_STATE_MULTI_LINE);
            roleStates.editable = atspi_state_set_contains(states.get(), ATSPI_STATE_EDITABLE);
        }
        const AXRoleNames names = axRoleNames(*role, roleStates);
        if (name == kAXRole) return std::string(names.role);
        if (!names.subrole) return std::nullopt;
        return std::string(*names.subrole);
    }
    if (name == kAXTitle) {
        auto text = nonEmpty(nameOf(object));
        if (!text) return std::nullopt;
        return std::move(*text);
    }
    if (name == kAXDescription) {
        auto text = nonEmpty(askedText(object, "Description"));
        if (!text) return std::nullopt;
        return std::move(*text);
    }
    if (name == kAXIdentifier) {
        ErrorSlot error;
        auto text = nonEmpty(takeText(atspi_accessible_get_accessible_id(object, &error)));
        if (error.failed() || !text) return std::nullopt;
        return std::move(*text);
    }
    if (name == kAXValue) {
        const auto role = roleOf(object);
        if (!role) return std::nullopt;
        if (isCheckable(*role)) {
            const auto states = statesOf(object);
            if (!states) return std::nullopt;
            if (atspi_state_set_contains(states.get(), ATSPI_STATE_INDETERMINATE)) return 2.0;
            return atspi_state_set_contains(states.get(), ATSPI_STATE_CHECKED) ? 1.0 : 0.0;
        }
        if (auto text = textOf(object)) return std::move(*text);
        GObjectPtr<AtspiValue> value(atspi_accessible_get_value_iface(object));
        if (!value) return std::nullopt;
        ErrorSlot error;
        const double current = atspi_value_get_current_value(value.get(), &error);
        if (error.failed()) return std::nullopt;
        return current;
    }
    if (name == kAXEnabled || name == kAXFocused || name == kAXSelected || name == kAXManagesDescendants) {
        const auto states = statesOf(object);
        if (!states) return std::nullopt;
        if (name == kAXManagesDescendants)
            return atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS) != FALSE;
        if (name == kAXEnabled) {
            return atspi_state_set_contains(states.get(), ATSPI_STATE_ENABLED) ||
                   atspi_state_set_contains(states.get(), ATSPI_STATE_SENSITIVE);
        }
        const bool set = atspi_state_set_contains(states.get(), name == kAXFocused ? ATSPI_STATE_FOCUSED
                                                                                   : ATSPI_STATE_SELECTED);
        return set;
    }
    if (name == kAXPosition || name == kAXSize) {
        const auto extents = extentsOf(object);
        if (!extents) return std::nullopt;
        if (name == kAXPosition) return Point{extents->x, extents->y};
        return Size{extents->width, extents->height};
    }
    if (name == kAXChildren) {
        AXElementList children;
        for (AtspiAccessible* child : childrenOf(object))
            children.push_back(adopt(worker, child));
        return children;
    }
    if (name == kAXParent || name == kAXWindow) {
        // The frame is the ancestor whose parent is the application; the application stands for the
        // top of the tree.
        AtspiAccessible* current = static_cast<AtspiAccessible*>(g_object_ref(object));
        for (int level = 0; level < 64 && current != nullptr && !ATSPIWorker::abandoned(); ++level) {
            AtspiAccessible* parent = parentOf(current);
            const auto parentRole = parent != nullptr ? roleOf(parent) : std::nullopt;
            if (parent == nullptr || !parentRole) {
                g_object_unref(current);
                if (parent != nullptr) g_object_unref(parent);
                return std::nullopt;
            }
            if (*parentRole == ATSPI_ROLE_APPLICATION || *parentRole == ATSPI_ROLE_DESKTOP_FRAME) {
                g_object_unref(parent);
                if (name == kAXWindow) {
                    const auto role = roleOf(current);
                    if (!role || !isWindowRole(*role)) {
                        g_object_unref(current);
                        return std::nullopt;
                    }
                    return adopt(worker, current);
                }
                const std::int32_t pid = processOf(state, current);
                g_object_unref(current);
                if (current == object && level == 0) {
                    return AXElement(std::make_shared<ATSPIElement>(worker, ATSPIElement::Kind::application,
                                                                    pid, 0, nullptr));
                }
                return std::nullopt;
            }
            if (name == kAXParent) {
                g_object_unref(current);
                return adopt(worker, parent);
            }
            g_object_unref(current);
            current = parent;
        }
        if (current != nullptr) g_object_unref(current);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> objectSettable(AtspiAccessible* object, std::string_view name) {
    if (name == kAXValue) {
        const auto role = roleOf(object);
        if (!role) return std::nullopt;
        if (isCheckable(*role)) return false;
        if (GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(object));
            editable)
            return hasState(object, ATSPI_STATE_EDITABLE);
        GObjectPtr<AtspiValue> value(atspi_accessible_get_value_iface(object));
        return value != nullptr;
    }
    if (name == kAXSelected) {
        // A menu item is chosen by pressing it; selecting it would only highlight it.
        const auto role = roleOf(object);
        if (!role) return std::nullopt;
        if (axRoleNames(*role, {}).role == "AXMenuItem") return false;
        AtspiAccessible* parent = parentOf(object);
        if (parent == nullptr) return std::nullopt;
        GObjectPtr<AtspiSelection> selection(atspi_accessible_get_selection_iface(parent));
        g_object_unref(parent);
        return selection != nullptr;
    }
    if (name == kAXFocused) return hasState(object, ATSPI_STATE_FOCUSABLE);
    return false;
}

bool setObjectAttribute(AtspiAccessible* object, std::string_view name, const AXAttributeValue& value) {
    if (name == kAXValue) {
        const auto* text = std::get_if<std::string>(&value);
        const auto* number = std::get_if<double>(&value);
        if (GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(object));
            editable && text != nullptr) {
            ErrorSlot error;
            return atspi_editable_text_set_text_contents(editable.get(), text->c_str(), &error) &&
                   !error.failed();
        }
        GObjectPtr<AtspiValue> values(atspi_accessible_get_value_iface(object));
        if (!values) return false;
        std::optional<double> target;
        if (number != nullptr) target = *number;
        if (text != nullptr) target = numberFromText(*text);
        if (!target) return false;
        ErrorSlot error;
        return atspi_value_set_current_value(values.get(), *target, &error) && !error.failed();
    }
    if (name == kAXSelected) {
        const auto* flag = std::get_if<bool>(&value);
        if (flag == nullptr) return false;
        ErrorSlot indexError;
        const gint index = atspi_accessible_get_index_in_parent(object, &indexError);
        if (indexError.failed() || index < 0) return false;
        AtspiAccessible* parent = parentOf(object);
        if (parent == nullptr) return false;
        GObjectPtr<AtspiAccessible> owner(parent);
        GObjectPtr<AtspiSelection> selection(atspi_accessible_get_selection_iface(parent));
        if (!selection) return false;
        ErrorSlot error;
        const gboolean done = *flag ? atspi_selection_select_child(selection.get(), index, &error)
                                    : atspi_selection_deselect_child(selection.get(), index, &error);
        if (done && !error.failed()) return true;
        // Tables that select whole rows refuse a cell; the cell's row is selected instead.
        GObjectPtr<AtspiTable> table(atspi_accessible_get_table_iface(parent));
        if (!table || !*flag) return false;
        ErrorSlot rowError;
        const gint row = atspi_table_get_row_at_index(table.get(), index, &rowError);
        if (rowError.failed() || row < 0) return false;
        ErrorSlot selectError;
        return atspi_table_add_row_selection(table.get(), row, &selectError) && !selectError.failed();
    }
    if (name == kAXFocused) {
        const auto* flag = std::get_if<bool>(&value);
        if (flag == nullptr || !*flag) return false;
        GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(object));
        if (!component) return false;
        ErrorSlot error;
        return atspi_component_grab_focus(component.get(), &error) && !error.failed();
    }
    return false;
}

bool pressObject(AtspiAccessible* object) {
    GObjectPtr<AtspiAction> action(atspi_accessible_get_action_iface(object));
    if (!action) return false;
    ErrorSlot countError;
    const gint count = atspi_action_get_n_actions(action.get(), &countError);
    if (countError.failed() || count <= 0) return false;
    gint chosen = 0;
    for (gint i = 0; i < std::min(count, kActionLimit); ++i) {
        ErrorSlot nameError;
        const auto actionName = takeText(atspi_action_get_action_name(action.get(), i, &nameError));
        if (actionName &&
            std::find(kPressActions.begin(), kPressActions.end(), *actionName) != kPressActions.end()) {
            chosen = i;
            break;
        }
    }
    ErrorSlot error;
    return atspi_action_do_action(action.get(), chosen, &error) && !error.failed();
}

bool scrollObjectIntoView(AtspiAccessible* object) {
    GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(object));
    if (!component) return false;
    ErrorSlot error;
    return atspi_component_scroll_to(component.get(), ATSPI_SCROLL_ANYWHERE, &error) && !error.failed();
}

AtspiAccessible* deepestAt(AtspiAccessible* object, Point point) {
    AtspiAccessible* current = static_cast<AtspiAccessible*>(g_object_ref(object));
    for (int level = 0; level < 64 && !ATSPIWorker::abandoned(); ++level) {
        GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(current));
        if (!component) break;
        // Asked here rather than through libatspi, which would hand the answer's reference to libdbus
        // unchecked.
        AtspiAccessible* child = objectAnswered(answer(askObjectAt(current, point)));
        if (child == nullptr) break;
        if (child == current) {
            g_object_unref(child);
            break;
        }
        g_object_unref(current);
        current = child;
    }
    return current;
}

namespace {

// An object waiting for its turn in the search for the focus: a reference of its own, with its states
// when they were read ahead of its turn.
struct Waiting {
    AtspiAccessible* object = nullptr;
    bool statesRead = false;
    GObjectPtr<AtspiStateSet> states;
};

// The state that tells a search an element is on the screen below a window, from the states of the
// window's children. Toolkits mark what is on the screen as showing; GTK 4 (4.8) marks only its windows
// so, but lists no hidden widget and marks every listed one visible: below a window whose children are
// visible and none showing, visible stands in for showing.
[[nodiscard]] AtspiStateType shownStateAmong(const std::deque<Waiting>& children) {
    bool visible = false;
    bool showing = false;
    for (const Waiting& child : children) {
        if (!child.states) continue;
        visible = visible || atspi_state_set_contains(child.states.get(), ATSPI_STATE_VISIBLE);
        showing = showing || atspi_state_set_contains(child.states.get(), ATSPI_STATE_SHOWING);
    }
    return visible && !showing ? ATSPI_STATE_VISIBLE : ATSPI_STATE_SHOWING;
}

} // namespace

AtspiAccessible* focusedBelow(AtspiAccessible* object, int limit) {
    // The object counts as one object read; its own focus is not searched for, and its children always
    // are. Their states are read first, as they tell which state marks what is on the screen; each is
    // then counted when its turn comes, so that the states read ahead stay within the limit.
    int read = 1;
    std::deque<Waiting> queue;
    if (limit > read) {
        for (AtspiAccessible* child : childrenOf(object, limit - read))
            queue.push_back(Waiting{child, false, nullptr});
    }
    for (Waiting& child : queue) {
        if (ATSPIWorker::abandoned()) break;
        child.states = statesOf(child.object);
        child.statesRead = true;
    }
    const AtspiStateType shown = shownStateAmong(queue);
    AtspiAccessible* found = nullptr;
    while (!queue.empty() && read < limit && !ATSPIWorker::abandoned()) {
        Waiting current = std::move(queue.front());
        queue.pop_front();
        ++read;
        if (!current.statesRead) current.states = statesOf(current.object);
        if (current.states && atspi_state_set_contains(current.states.get(), ATSPI_STATE_FOCUSED)) {
            found = current.object;
            break;
        }
        // Collapsed menus and hidden pages cannot hold the focus; children beyond the limit would
        // never be read.
        const int room = limit - read - static_cast<int>(queue.size());
        if (room > 0 && (!current.states || atspi_state_set_contains(current.states.get(), shown))) {
            for (AtspiAccessible* child : childrenOf(current.object, room))
                queue.push_back(Waiting{child, false, nullptr});
        }
        g_object_unref(current.object);
    }
    for (Waiting& left : queue)
        g_object_unref(left.object);
    return found;
}

AtspiAccessible* focusedIn(ATSPIState& state, std::int32_t pid, const std::string& title, int limit) {
    if (state.focused != nullptr && processOf(state, state.focused) == pid &&
        hasState(state.focused, ATSPI_STATE_FOCUSED))
        return static_cast<AtspiAccessible*>(g_object_ref(state.focused));
    AtspiAccessible* application = applicationOf(state, pid);
    if (application == nullptr) return nullptr;
    std::vector<AtspiAccessible*> frames = childrenOf(application);
    g_object_unref(application);
    // The active window's frame first.
    std::stable_partition(frames.begin(), frames.end(),
                          [&](AtspiAccessible* frame) { return nameOf(frame) == title; });
    AtspiAccessible* focused = nullptr;
    for (AtspiAccessible* frame : frames) {
        if (focused == nullptr && !ATSPIWorker::abandoned()) focused = focusedBelow(frame, limit);
        g_object_unref(frame);
    }
    return focused;
}

namespace {

void onFocusEvent(AtspiEvent* event, void* data) {
    auto* state = static_cast<ATSPIState*>(data);
    const std::unique_ptr<AtspiEvent, void (*)(AtspiEvent*)> owned(
        event, [](AtspiEvent* e) { g_boxed_free(ATSPI_TYPE_EVENT, e); });
    if (event->source == nullptr) return;
    if (event->detail1 != 0) {
        if (state->focused != nullptr) g_object_unref(state->focused);
        state->focused = static_cast<AtspiAccessible*>(g_object_ref(event->source));
        const std::string name = focusNameOf(state->focused);
        // The process is asked of the bus, once per application, never of the application itself.
        const std::int32_t pid = name.empty() ? 0 : processOf(*state, state->focused);
        const std::lock_guard lock(state->announced.mutex);
        if (state->announced.focus.gain(name)) state->announced.pid = pid;
    } else if (state->focused == event->source) {
        g_object_unref(state->focused);
        state->focused = nullptr;
        const std::lock_guard lock(state->announced.mutex);
        state->announced.focus.lose(state->announced.focus.name);
        state->announced.pid = 0;
    }
}

} // namespace

void watchFocus(ATSPIState& state) {
    AtspiEventListener* listener = atspi_event_listener_new(onFocusEvent, &state, nullptr);
    ErrorSlot error;
    if (!atspi_event_listener_register(listener, "object:state-changed:focused", &error) || error.failed()) {
        g_object_unref(listener);
        return;
    }
    state.listener = listener;
}

void unwatchFocus(ATSPIState& state) {
    if (state.listener != nullptr) {
        auto* listener = static_cast<AtspiEventListener*>(state.listener);
        ErrorSlot error;
        (void)atspi_event_listener_deregister(listener, "object:state-changed:focused", &error);
        g_object_unref(listener);
        state.listener = nullptr;
    }
    if (state.focused != nullptr) {
        g_object_unref(state.focused);
        state.focused = nullptr;
    }
    for (AtspiAccessible* hit : state.recentHits)
        g_object_unref(hit);
    state.recentHits.clear();
}

std::optional<std::string> lineBeforeCaret(AtspiAccessible* object) {
    GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(object));
    if (!text) return std::nullopt;
    ErrorSlot caretError;
    const gint caret = atspi_text_get_caret_offset(text.get(), &caretError);
    if (caretError.failed()) return std::nullopt;
    if (caret < 0) {
        // A field of a page has no caret once the focus has left it, as it does when the person goes on
        // while the keys typed there are still being told: its line is then all of its text, while that
        // is one line read whole.
        auto all = charactersOf(text.get(), true);
        if (!all || all->find('\n') != std::string::npos) return std::nullopt;
        return all;
    }
    const gint from = std::max(0, caret - kTextLimit);
    ErrorSlot error;
    auto before = takeText(atspi_text_get_text(text.get(), from, caret, &error));
    if (error.failed() || !before) return std::nullopt;
    const std::size_t lineEnd = before->rfind('\n');
    if (lineEnd != std::string::npos) return before->substr(lineEnd + 1);
    // The line began before what was read: its start cannot be told.
    if (from > 0) return std::nullopt;
    return before;
}

} // namespace atspi

} // namespace vantrel
