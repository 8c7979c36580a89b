// tests/PlatformX11/ATSPIMalformedReferenceTest.cpp: an application on the accessibility bus that names
// objects by references libdbus refuses (an empty bus name, one that is no bus name) in its answers:
// the children it names so are left out, the object at a point, a parent and a table's cell so are none,
// and the program goes on.
#include "Platform/X11/ATSPIInternal.h"
#include "Platform/X11/ATSPIWorker.h"

#include "BusApplication.h"
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <QtGlobal>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRoot = "/org/a11y/atspi/accessible/root";

// An application whose root states four children, the middle two named by malformed references, and
// names a malformed reference as the object at any point, as the first child's parent and as the cells of
// a table's first row.
class MisnamingApplication {
public:
    MisnamingApplication() = default;
    MisnamingApplication(const MisnamingApplication&) = delete;
    MisnamingApplication& operator=(const MisnamingApplication&) = delete;

    [[nodiscard]] const std::string& busName() const { return m_bus.busName(); }

    /// Sends every listener events and cache signals that name objects by malformed references: a focus
    /// gained by one, a child added by one, an object cached with a parent named so, and the null
    /// reference removed by an empty name.
    void announceMalformed() {
        const auto event = [&](const char* member, const char* kind, const char* busName, const char* path) {
            DBusMessage* signal = dbus_message_new_signal("/org/a11y/atspi/accessible/1",
                                                          "org.a11y.atspi.Event.Object", member);
            DBusMessageIter iter;
            DBusMessageIter variant;
            DBusMessageIter properties;
            const dbus_int32_t one = 1;
            const dbus_int32_t zero = 0;
            dbus_message_iter_init_append(signal, &iter);
            dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &kind);
            dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &one);
            dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &zero);
            dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "(so)", &variant);
            appendReference(&variant, busName, path);
            dbus_message_iter_close_container(&iter, &variant);
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &properties);
            dbus_message_iter_close_container(&iter, &properties);
            send(signal);
        };
        event("StateChanged", "focused", "not a bus name", "/org/a11y/atspi/accessible/2");
        event("ChildrenChanged", "add", "", "/org/a11y/atspi/accessible/2");

        DBusMessage* added =
            dbus_message_new_signal("/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "AddAccessible");
        DBusMessageIter iter;
        DBusMessageIter item;
        DBusMessageIter list;
        dbus_message_iter_init_append(added, &iter);
        dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &item);
        appendReference(&item, m_bus.busName(), "/org/a11y/atspi/accessible/3");
        appendReference(&item, m_bus.busName(), kRoot);
        appendReference(&item, "not a bus name", "/org/a11y/atspi/accessible/2");
        const dbus_int32_t index = 0;
        const dbus_uint32_t role = 0;
        const char* text = "";
        dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &index);
        dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &index);
        dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "s", &list);
        dbus_message_iter_close_container(&item, &list);
        dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &text);
        dbus_message_iter_append_basic(&item, DBUS_TYPE_UINT32, &role);
        dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &text);
        dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "u", &list);
        dbus_message_iter_close_container(&item, &list);
        dbus_message_iter_close_container(&iter, &item);
        send(added);

        DBusMessage* removed =
            dbus_message_new_signal("/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "RemoveAccessible");
        dbus_message_iter_init_append(removed, &iter);
        appendReference(&iter, "", "/org/a11y/atspi/null");
        send(removed);
    }

private:
    // The root's children, by index: malformed references between two good ones.
    [[nodiscard]] std::pair<std::string, const char*> child(dbus_int32_t index) const {
        switch (index) {
        case 0:
            return {m_bus.busName(), "/org/a11y/atspi/accessible/1"};
        case 1:
            return {"", "/org/a11y/atspi/accessible/2"};
        case 2:
            return {"not a bus name", "/org/a11y/atspi/accessible/3"};
        default:
            return {m_bus.busName(), "/org/a11y/atspi/accessible/4"};
        }
    }

    void send(DBusMessage* message) {
        dbus_connection_send(m_bus.connection(), message, nullptr);
        dbus_connection_flush(m_bus.connection());
        dbus_message_unref(message);
    }

    static void appendReference(DBusMessageIter* at, const std::string& busName, const char* path) {
        DBusMessageIter reference;
        const char* name = busName.c_str();
        dbus_message_iter_open_container(at, DBUS_TYPE_STRUCT, nullptr, &reference);
        dbus_message_iter_append_basic(&reference, DBUS_TYPE_STRING, &name);
        dbus_message_iter_append_basic(&reference, DBUS_TYPE_OBJECT_PATH, &path);
        dbus_message_iter_close_container(at, &reference);
    }

    void answer(DBusMessage* call) {
        const bool isRoot = std::string_view(dbus_message_get_path(call)) == kRoot;
        DBusMessage* reply = dbus_message_new_method_return(call);
        DBusMessageIter iter;
        dbus_message_iter_init_append(reply, &iter);
        const char* first = nullptr;
        const char* second = nullptr;
        dbus_int32_t index = 0;
        dbus_int32_t column = 0;
        if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get") &&
            dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &first, DBUS_TYPE_STRING, &second,
                                  DBUS_TYPE_INVALID) &&
            std::string_view(second) == "ChildCount") {
            DBusMessageIter variant;
            const dbus_int32_t count = isRoot ? 4 : 0;
            dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "i", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &count);
            dbus_message_iter_close_container(&iter, &variant);
        } else if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get") && second != nullptr &&
                   std::string_view(second) == "Parent") {
            // The first child names its parent by a malformed reference, the last one by the root.
            const bool misnamed =
                std::string_view(dbus_message_get_path(call)) == "/org/a11y/atspi/accessible/1";
            DBusMessageIter variant;
            dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "(so)", &variant);
            appendReference(&variant, misnamed ? std::string("not a bus name") : m_bus.busName(),
                            misnamed ? "/org/a11y/atspi/accessible/9" : kRoot);
            dbus_message_iter_close_container(&iter, &variant);
        } else if (dbus_message_is_method_call(call, "org.a11y.atspi.Table", "GetAccessibleAt") &&
                   dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INT32, &column,
                                         DBUS_TYPE_INVALID)) {
            // The cells of the first row are named by a malformed reference, the others well.
            if (index == 0) {
                appendReference(&iter, "", "/org/a11y/atspi/accessible/7");
            } else {
                appendReference(&iter, m_bus.busName(), "/org/a11y/atspi/accessible/8");
            }
        } else if (dbus_message_is_method_call(call, "org.a11y.atspi.Accessible", "GetChildAtIndex") &&
                   dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID)) {
            const auto [busName, path] = child(index);
            appendReference(&iter, busName, path);
        } else if (dbus_message_is_method_call(call, "org.a11y.atspi.Accessible", "GetInterfaces")) {
            DBusMessageIter names;
            const char* accessible = "org.a11y.atspi.Accessible";
            const char* component = "org.a11y.atspi.Component";
            const char* table = "org.a11y.atspi.Table";
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "s", &names);
            dbus_message_iter_append_basic(&names, DBUS_TYPE_STRING, &accessible);
            dbus_message_iter_append_basic(&names, DBUS_TYPE_STRING, &component);
            dbus_message_iter_append_basic(&names, DBUS_TYPE_STRING, &table);
            dbus_message_iter_close_container(&iter, &names);
        } else if (dbus_message_is_method_call(call, "org.a11y.atspi.Component", "GetAccessibleAtPoint")) {
            appendReference(&iter, "not a bus name", "/org/a11y/atspi/accessible/5");
        } else if (dbus_message_is_method_call(call, "org.a11y.atspi.Application",
                                               "GetApplicationBusAddress")) {
            // No connection of its own: requests come over the bus.
            const char* none = "";
            dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &none);
        } else if (dbus_message_is_method_call(call, "org.a11y.atspi.Cache", "GetItems")) {
            DBusMessageIter items;
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", &items);
            dbus_message_iter_close_container(&iter, &items);
        } else {
            dbus_message_unref(reply);
            reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not offered");
        }
        dbus_connection_send(m_bus.connection(), reply, nullptr);
        dbus_connection_flush(m_bus.connection());
        dbus_message_unref(reply);
    }

    // Last: its thread answers through the members above.
    testsupport::BusApplication m_bus{[this](DBusMessage* call) { answer(call); }};
};

// The path of each object, and releases them.
std::vector<std::string> pathsOf(const std::vector<AtspiAccessible*>& objects) {
    std::vector<std::string> paths;
    for (AtspiAccessible* object : objects) {
        paths.emplace_back(object->parent.path);
        g_object_unref(object);
    }
    return paths;
}

TEST(ATSPIMalformedReferenceTest, ObjectsNamedByMalformedReferencesAreNone) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the accessibility bus of tests/TestSupport/desktop-session.sh";
    MisnamingApplication application;
    ASSERT_FALSE(application.busName().empty()) << "no connection to the accessibility bus";
    struct Read {
        std::vector<std::string> children;
        bool nothingAtPoint = false;
    };
    const auto read = ATSPIWorker::shared()->call(
        [busName = application.busName()] {
            Read out;
            AtspiAccessible* root = atspi::objectOf(ObjectReference{busName, kRoot});
            if (root == nullptr) return out;
            out.children = pathsOf(atspi::childrenOf(root));
            AtspiAccessible* atPoint = atspi::deepestAt(root, Point{10, 10});
            out.nothingAtPoint = atPoint == root;
            g_object_unref(atPoint);
            g_object_unref(root);
            return out;
        },
        20s);
    ASSERT_TRUE(read) << "no answer";
    const std::vector<std::string> expected = {"/org/a11y/atspi/accessible/1",
                                               "/org/a11y/atspi/accessible/4"};
    EXPECT_EQ(read->children, expected);
    EXPECT_TRUE(read->nothingAtPoint) << "the object at the point is the one asked, none below it";
}

// Any application may send every listener such signals, and libatspi reads the objects they name by
// itself, whether or not anything listens for them.
TEST(ATSPIMalformedReferenceTest, SignalsNamingObjectsByMalformedReferencesAreLeftUnread) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the accessibility bus of tests/TestSupport/desktop-session.sh";
    MisnamingApplication application;
    ASSERT_FALSE(application.busName().empty()) << "no connection to the accessibility bus";
    const std::shared_ptr<ATSPIWorker> worker = ATSPIWorker::shared();
    const auto answers = [&] {
        return worker
            ->call(
                [busName = application.busName()] {
                    AtspiAccessible* root = atspi::objectOf(ObjectReference{busName, kRoot});
                    if (root == nullptr) return false;
                    const std::vector<std::string> children = pathsOf(atspi::childrenOf(root));
                    g_object_unref(root);
                    return !children.empty();
                },
                20s)
            .value_or(false);
    };
    // A request of the worker's connection reaches the application after the bus took the connection's
    // wish to hear those signals.
    ASSERT_TRUE(answers());
    application.announceMalformed();
    // It answers a request after it sent them, so they have reached the worker's connection by the
    // answer; the last call runs once libatspi has handed on what it received.
    EXPECT_TRUE(answers());
    EXPECT_TRUE(worker->call([] { return true; }, 20s, {}, ATSPIWorker::Order::afterEvents))
        << "the accessibility thread no longer answers";
}

// libatspi would read a parent or a cell from the answer itself and hand its bus name to libdbus, which
// ends the program on a malformed one.
TEST(ATSPIMalformedReferenceTest, ParentsAndCellsNamedByMalformedReferencesAreNone) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the accessibility bus of tests/TestSupport/desktop-session.sh";
    MisnamingApplication application;
    ASSERT_FALSE(application.busName().empty()) << "no connection to the accessibility bus";
    struct Read {
        bool noMisnamedParent = false;
        std::string parent;
        bool noMisnamedCell = false;
        std::string cell;
    };
    const auto read = ATSPIWorker::shared()->call(
        [busName = application.busName()] {
            Read out;
            const auto pathOf = [](AtspiAccessible* object) {
                std::string path = object != nullptr ? object->parent.path : "";
                if (object != nullptr) g_object_unref(object);
                return path;
            };
            AtspiAccessible* first =
                atspi::objectOf(ObjectReference{busName, "/org/a11y/atspi/accessible/1"});
            AtspiAccessible* last = atspi::objectOf(ObjectReference{busName, "/org/a11y/atspi/accessible/4"});
            AtspiAccessible* root = atspi::objectOf(ObjectReference{busName, kRoot});
            if (first == nullptr || last == nullptr || root == nullptr) return out;
            out.noMisnamedParent = atspi::parentOf(first) == nullptr;
            out.parent = pathOf(atspi::parentOf(last));
            out.noMisnamedCell = atspi::cellAt(root, 0, 3) == nullptr;
            out.cell = pathOf(atspi::cellAt(root, 2, 3));
            for (AtspiAccessible* object : {first, last, root})
                g_object_unref(object);
            return out;
        },
        20s);
    ASSERT_TRUE(read) << "no answer";
    EXPECT_TRUE(read->noMisnamedParent);
    EXPECT_EQ(read->parent, kRoot);
    EXPECT_TRUE(read->noMisnamedCell);
    EXPECT_EQ(read->cell, "/org/a11y/atspi/accessible/8");
}

} // namespace
} // namespace vantrel
