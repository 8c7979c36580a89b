// tests/PlatformX11/ATSPIRenamedElementTest.cpp: an element whose name or description changed just before
// it is read (a window retitled as it opens) is read without losing memory: the application's
// announcement of the change has reached this program, not yet handled, when the read begins.
#include "Platform/X11/ATSPIInternal.h"
#include "Platform/X11/ATSPIWorker.h"
#include "TestSupport/LeakChecked.h"

#include "BusApplication.h"
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRenamedPath = "/org/a11y/atspi/accessible/7";
constexpr const char* kRenamingInterface = "test.Renaming";

// An accessible application on the accessibility bus with one element, whose name or description it
// changes when asked to (`Rename`, with "Name" or "Description"): it announces the change (a toolkit's
// property-change event), then answers the request, so the announcement reaches whoever asked first.
class RenamingApplication {
public:
    RenamingApplication() = default;
    RenamingApplication(const RenamingApplication&) = delete;
    RenamingApplication& operator=(const RenamingApplication&) = delete;

    [[nodiscard]] const std::string& busName() const { return m_bus.busName(); }
    /// How many times a text was changed and announced.
    [[nodiscard]] int changes() const { return m_changes.load(); }

private:
    void answer(DBusMessage* call) {
        DBusMessage* reply = nullptr;
        const char* first = nullptr;
        const char* second = nullptr;
        if (dbus_message_is_method_call(call, kRenamingInterface, "Rename") &&
            dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &first, DBUS_TYPE_INVALID) &&
            m_texts.contains(first)) {
            std::string& text = m_texts[first];
            text = std::string(first) + " " + std::to_string(++m_changes);
            announce(std::string_view(first) == "Name" ? "accessible-name" : "accessible-description", text);
            reply = dbus_message_new_method_return(call);
        } else if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get") &&
                   dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &first, DBUS_TYPE_STRING, &second,
                                         DBUS_TYPE_INVALID) &&
                   m_texts.contains(second)) {
            reply = dbus_message_new_method_return(call);
            appendVariantText(reply, m_texts[second]);
        } else if (dbus_message_is_method_call(call, "org.a11y.atspi.Application",
                                               "GetApplicationBusAddress")) {
            // No connection of its own: requests come over the bus, as the announcements do.
            reply = dbus_message_new_method_return(call);
            const char* none = "";
            dbus_message_append_args(reply, DBUS_TYPE_STRING, &none, DBUS_TYPE_INVALID);
        } else if (dbus_message_is_method_call(call, "org.a11y.atspi.Cache", "GetItems")) {
            reply = dbus_message_new_method_return(call);
            DBusMessageIter iter;
            DBusMessageIter items;
            dbus_message_iter_init_append(reply, &iter);
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", &items);
            dbus_message_iter_close_container(&iter, &items);
        } else {
            reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not offered");
        }
        dbus_connection_send(m_bus.connection(), reply, nullptr);
        dbus_connection_flush(m_bus.connection());
        dbus_message_unref(reply);
    }

    void announce(const char* change, const std::string& text) {
        DBusMessage* event =
            dbus_message_new_signal(kRenamedPath, "org.a11y.atspi.Event.Object", "PropertyChange");
        DBusMessageIter iter;
        dbus_message_iter_init_append(event, &iter);
        const dbus_int32_t zero = 0;
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &change);
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &zero);
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &zero);
        appendVariantText(event, text, &iter);
        DBusMessageIter application;
        const char* name = m_bus.busName().c_str();
        const char* root = "/org/a11y/atspi/accessible/root";
        dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &application);
        dbus_message_iter_append_basic(&application, DBUS_TYPE_STRING, &name);
        dbus_message_iter_append_basic(&application, DBUS_TYPE_OBJECT_PATH, &root);
        dbus_message_iter_close_container(&iter, &application);
        dbus_connection_send(m_bus.connection(), event, nullptr);
        dbus_message_unref(event);
    }

    static void appendVariantText(DBusMessage* message, const std::string& text,
                                  DBusMessageIter* at = nullptr) {
        DBusMessageIter iter;
        if (at == nullptr) {
            dbus_message_iter_init_append(message, &iter);
            at = &iter;
        }
        DBusMessageIter variant;
        const char* value = text.c_str();
        dbus_message_iter_open_container(at, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
        dbus_message_iter_close_container(at, &variant);
    }

    std::atomic<int> m_changes = 0;
    std::map<std::string, std::string, std::less<>> m_texts = {{"Name", "Name 0"},
                                                               {"Description", "Description 0"}};
    // Last: its thread answers through the members above.
    testsupport::BusApplication m_bus{[this](DBusMessage* call) { answer(call); }};
};

// libatspi's object for the element of the application, as a reference in an answer would give it.
AtspiAccessible* renamedElement(const std::string& busName) {
    DBusMessage* holder = dbus_message_new_method_call(busName.c_str(), kRenamedPath, "x.y", "z");
    DBusMessageIter append;
    DBusMessageIter reference;
    const char* name = busName.c_str();
    dbus_message_iter_init_append(holder, &append);
    dbus_message_iter_open_container(&append, DBUS_TYPE_STRUCT, nullptr, &reference);
    dbus_message_iter_append_basic(&reference, DBUS_TYPE_STRING, &name);
    dbus_message_iter_append_basic(&reference, DBUS_TYPE_OBJECT_PATH, &kRenamedPath);
    dbus_message_iter_close_container(&append, &reference);
    DBusMessageIter read;
    dbus_message_iter_init(holder, &read);
    AtspiAccessible* object = _atspi_dbus_consume_accessible(&read);
    dbus_message_unref(holder);
    return object;
}

TEST(ATSPIRenamedElementTest, ATextChangedWhileItIsReadIsReadWithoutLosingMemory) {
    if (!testsupport::kLeakChecked)
        GTEST_SKIP() << "the leak checker runs in the sanitizer build (the asan preset) only";
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the accessibility bus of tests/TestSupport/desktop-session.sh";
    struct Case {
        std::string_view attribute;
        const char* stated; // what the application states, before its change number
    };
    const Case cases[] = {{kAXTitle, "Name"}, {kAXDescription, "Description"}};
    RenamingApplication application;
    ASSERT_FALSE(application.busName().empty()) << "no connection to the accessibility bus";
    const auto worker = ATSPIWorker::shared();
    for (const Case& read : cases) {
        SCOPED_TRACE(std::string(read.attribute));
        const auto value = worker->call(
            [worker, busName = application.busName(), read] {
                ATSPIState state;
                AtspiAccessible* object = renamedElement(busName);
                // The change is asked for on libatspi's own connection and answered after the
                // announcement; libatspi takes the announcement in, as its loop would have, and keeps
                // it to handle once this work is done.
                DBusMessage* rename =
                    dbus_message_new_method_call(busName.c_str(), kRenamedPath, kRenamingInterface, "Rename");
                const char* stated = read.stated;
                dbus_message_append_args(rename, DBUS_TYPE_STRING, &stated, DBUS_TYPE_INVALID);
                DBusMessage* renamed =
                    dbus_connection_send_with_reply_and_block(object->parent.app->bus, rename, 5000, nullptr);
                dbus_message_unref(rename);
                std::optional<AXAttributeValue> text;
                if (renamed != nullptr) {
                    dbus_message_unref(renamed);
                    while (dbus_connection_dispatch(object->parent.app->bus) == DBUS_DISPATCH_DATA_REMAINS) {
                    }
                    text = atspi::objectAttribute(worker, state, object, read.attribute);
                }
                g_object_unref(object);
                return text;
            },
            10s);
        ASSERT_TRUE(value && *value) << "no answer";
        EXPECT_EQ(std::get<std::string>(**value),
                  std::string(read.stated) + " " + std::to_string(application.changes()));
    }
    // The announcements are handled on the accessibility thread; the check runs once that thread has
    // gone back to waiting, with nothing of them left on its stack.
    ASSERT_TRUE(worker->call([] { return true; }, 5s));
    EXPECT_EQ(testsupport::recoverableLeakCheck(), 0) << "memory was lost; the report above says which";
}

} // namespace
} // namespace vantrel
