// tests/Platform/X11/MalformedReferenceFilterTest.cpp: which signals of other applications are kept from
// libatspi, which reads the objects they name by itself and hands their bus names to libdbus.
#include "Platform/X11/MalformedReferenceFilter.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vantrel {
namespace {

constexpr const char* kNullReference = "/org/a11y/atspi/null";
constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* kCacheSignals = "org.a11y.atspi.Cache";

using SignalBody = std::function<void(DBusMessageIter&)>;

void appendReference(DBusMessageIter& at, const char* busName, const char* path) {
    DBusMessageIter fields;
    dbus_message_iter_open_container(&at, DBUS_TYPE_STRUCT, nullptr, &fields);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &busName);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_OBJECT_PATH, &path);
    dbus_message_iter_close_container(&at, &fields);
}

// An event's body as toolkits send it: its kind, two numbers, the object it names (or other data) and no
// properties.
SignalBody event(const char* kind, const SignalBody& data, const char* dataSignature) {
    return [=](DBusMessageIter& at) {
        const dbus_int32_t one = 1;
        const dbus_int32_t zero = 0;
        dbus_message_iter_append_basic(&at, DBUS_TYPE_STRING, &kind);
        dbus_message_iter_append_basic(&at, DBUS_TYPE_INT32, &one);
        dbus_message_iter_append_basic(&at, DBUS_TYPE_INT32, &zero);
        DBusMessageIter variant;
        dbus_message_iter_open_container(&at, DBUS_TYPE_VARIANT, dataSignature, &variant);
        data(variant);
        dbus_message_iter_close_container(&at, &variant);
        DBusMessageIter properties;
        dbus_message_iter_open_container(&at, DBUS_TYPE_ARRAY, "{sv}", &properties);
        dbus_message_iter_close_container(&at, &properties);
    };
}

SignalBody naming(const char* busName, const char* path) {
    return [=](DBusMessageIter& at) { appendReference(at, busName, path); };
}

// A cache item: the object, its application and its parent, its index and child count, interfaces, name,
// role, description and states.
SignalBody cacheItem(const char* parentBusName) {
    return [=](DBusMessageIter& at) {
        DBusMessageIter item;
        dbus_message_iter_open_container(&at, DBUS_TYPE_STRUCT, nullptr, &item);
        appendReference(item, ":1.5", "/org/a11y/atspi/accessible/3");
        appendReference(item, ":1.5", "/org/a11y/atspi/accessible/root");
        appendReference(item, parentBusName, "/org/a11y/atspi/accessible/2");
        const dbus_int32_t index = 0;
        const dbus_int32_t count = 0;
        dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &index);
        dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &count);
        DBusMessageIter strings;
        dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "s", &strings);
        dbus_message_iter_close_container(&item, &strings);
        const char* text = "";
        const dbus_uint32_t role = 0;
        dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &text);
        dbus_message_iter_append_basic(&item, DBUS_TYPE_UINT32, &role);
        dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &text);
        DBusMessageIter states;
        dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "u", &states);
        dbus_message_iter_close_container(&item, &states);
        dbus_message_iter_close_container(&at, &item);
    };
}

TEST(MalformedReferenceFilterTest, DropsOnlyTheSignalsLibatspiReadsThatNameAnObjectByNoBusName) {
    struct Case {
        const char* what;
        bool signal;
        const char* interface;
        const char* member;
        SignalBody body;
        bool dropped;
    };
    const Case cases[] = {
        {"a focus event naming a well-formed object", true, kObjectEvents, "StateChanged",
         event("focused", naming(":1.5", "/org/a11y/atspi/accessible/4"), "(so)"), false},
        {"a focus event naming an object by no bus name", true, kObjectEvents, "StateChanged",
         event("focused", naming("not a bus name", "/org/a11y/atspi/accessible/4"), "(so)"), true},
        {"a child added by an empty name", true, kObjectEvents, "ChildrenChanged",
         event("add", naming("", "/org/a11y/atspi/accessible/4"), "(so)"), true},
        {"an event naming no object by the null reference", true, kObjectEvents, "ChildrenChanged",
         event("remove", naming("", kNullReference), "(so)"), false},
        {"an event whose data is a text", true, kObjectEvents, "PropertyChange",
         event(
             "accessible-name",
             [](DBusMessageIter& at) {
                 const char* text = "not a bus name";
                 dbus_message_iter_append_basic(&at, DBUS_TYPE_STRING, &text);
             },
             "s"),
         false},
        {"a reference held deeper, in a list", true, "org.a11y.atspi.Event.Window", "Activate",
         event(
             "",
             [](DBusMessageIter& at) {
                 DBusMessageIter list;
                 dbus_message_iter_open_container(&at, DBUS_TYPE_ARRAY, "(so)", &list);
                 appendReference(list, ":1.5", "/org/a11y/atspi/accessible/4");
                 appendReference(list, "not a bus name", "/org/a11y/atspi/accessible/5");
                 dbus_message_iter_close_container(&at, &list);
             },
             "a(so)"),
         true},
        {"a cached object of a well-formed parent", true, kCacheSignals, "AddAccessible", cacheItem(":1.5"),
         false},
        {"a cached object whose parent has an empty name", true, kCacheSignals, "AddAccessible",
         cacheItem(""), true},
        {"a removal of a well-formed object", true, kCacheSignals, "RemoveAccessible",
         naming(":1.5", "/org/a11y/atspi/accessible/4"), false},
        {"a removal of the null reference by an empty name", true, kCacheSignals, "RemoveAccessible",
         naming("", kNullReference), true},
        {"another interface's signal", true, "org.example.Other", "Changed",
         naming("not a bus name", "/org/a11y/atspi/accessible/4"), false},
        {"a request, which libatspi does not read so", false, kObjectEvents, "StateChanged",
         event("focused", naming("not a bus name", "/org/a11y/atspi/accessible/4"), "(so)"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBusMessage* message =
            c.signal
                ? dbus_message_new_signal("/org/a11y/atspi/accessible/1", c.interface, c.member)
                : dbus_message_new_method_call(":1.5", "/org/a11y/atspi/accessible/1", c.interface, c.member);
        ASSERT_NE(message, nullptr);
        DBusMessageIter body;
        dbus_message_iter_init_append(message, &body);
        c.body(body);
        EXPECT_EQ(carriesMalformedReference(message), c.dropped);
        dbus_message_unref(message);
    }
}

} // namespace
} // namespace vantrel
