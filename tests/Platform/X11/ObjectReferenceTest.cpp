// tests/Platform/X11/ObjectReferenceTest.cpp: which references to accessible objects, as other processes
// write them into the accessibility bus's messages, name an object; libdbus ends the program on any
// other that reaches it.
#include "Platform/X11/ObjectReference.h"

#include "Platform/X11/GObjectPtr.h"

#include <dbus/dbus.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using namespace std::string_literals;

constexpr const char* kRoot = "/org/a11y/atspi/accessible/root";

TEST(ObjectReferenceTest, NamesAnObjectOnlyWithABusNameAndAnObjectPath) {
    struct Case {
        const char* what;
        std::string busName;
        std::string path;
        bool names;
    };
    const Case cases[] = {
        {"a unique name", ":1.23", kRoot, true},
        {"a well-known name", "org.a11y.atspi.Registry", kRoot, true},
        {"an object's path", ":1.23", "/org/a11y/atspi/accessible/12", true},
        {"the top path", ":1.23", "/", true},
        {"an empty name", "", kRoot, false},
        {"not a bus name", "not a bus name", kRoot, false},
        {"a name of one element", "org", kRoot, false},
        {"a unique name of one element", ":0023", kRoot, false},
        {"a name that begins with a digit", "1.org", kRoot, false},
        {"a name of 256 characters", "a." + std::string(254, 'b'), kRoot, false},
        {"a NUL inside the name", ":1.23\0x"s, kRoot, false},
        {"an empty path", ":1.23", "", false},
        {"a relative path", ":1.23", "org/a11y", false},
        {"a path that ends in a slash", ":1.23", "/org/a11y/", false},
        {"an empty element", ":1.23", "/org//a11y", false},
        {"a dot in the path", ":1.23", "/org/a11y.atspi", false},
        {"a NUL inside the path", ":1.23", "/org\0/x"s, false},
        {"the null reference", ":1.23", "/org/a11y/atspi/null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reference = ObjectReference::of(c.busName, c.path);
        const std::optional<ObjectReference> expected =
            c.names ? std::optional(ObjectReference{c.busName, c.path}) : std::nullopt;
        EXPECT_EQ(reference, expected);
    }
}

// A message with the body, as libdbus reads it off the wire; GDBus writes it, and lets a test write what
// libdbus would refuse to.
std::unique_ptr<DBusMessage, void (*)(DBusMessage*)> received(GVariant* body) {
    GObjectPtr<GDBusMessage> message(g_dbus_message_new_signal("/x", "test.References", "Answer"));
    g_dbus_message_set_body(message.get(), body);
    g_dbus_message_set_serial(message.get(), 1);
    gsize size = 0;
    guchar* blob = g_dbus_message_to_blob(message.get(), &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    DBusMessage* read = blob != nullptr ? dbus_message_demarshal(reinterpret_cast<const char*>(blob),
                                                                 static_cast<int>(size), nullptr)
                                        : nullptr;
    g_free(blob);
    return {read, dbus_message_unref};
}

TEST(ObjectReferenceTest, ReadsOnlyAStructOfANameAndAPath) {
    struct Case {
        const char* what;
        GVariant* body;
        std::optional<ObjectReference> expected;
    };
    Case cases[] = {
        {"a reference", g_variant_new("((so))", ":1.23", kRoot), ObjectReference{":1.23", kRoot}},
        {"an empty name", g_variant_new("((so))", "", kRoot), std::nullopt},
        {"not a bus name", g_variant_new("((so))", "not a bus name", kRoot), std::nullopt},
        {"the null reference", g_variant_new("((so))", ":1.23", "/org/a11y/atspi/null"), std::nullopt},
        {"the path a string", g_variant_new("((ss))", ":1.23", kRoot), std::nullopt},
        {"the fields swapped", g_variant_new("((os))", kRoot, ":1.23"), std::nullopt},
        {"a field more", g_variant_new("((soi))", ":1.23", kRoot, 1), std::nullopt},
        {"not a struct", g_variant_new("(s)", ":1.23"), std::nullopt},
        {"an array of references", g_variant_new_parsed("([(':1.23', objectpath '/')],)"), std::nullopt},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = received(c.body);
        ASSERT_NE(message, nullptr);
        DBusMessageIter iter;
        ASSERT_TRUE(dbus_message_iter_init(message.get(), &iter));
        EXPECT_EQ(ObjectReference::read(iter), c.expected);
        EXPECT_EQ(dbus_message_iter_get_arg_type(&iter), DBUS_TYPE_INVALID) << "the iterator moved on";
    }
}

TEST(ObjectReferenceTest, AMalformedReferenceAmongChildrenLeavesTheOthersRead) {
    const auto message = received(g_variant_new_parsed(
        "([(':1.23', objectpath '/a'), ('', objectpath '/b'), ('not a bus name', objectpath '/c'), "
        "(':1.23', objectpath '/d')],)"));
    ASSERT_NE(message, nullptr);
    DBusMessageIter iter;
    DBusMessageIter array;
    ASSERT_TRUE(dbus_message_iter_init(message.get(), &iter));
    dbus_message_iter_recurse(&iter, &array);
    std::vector<std::optional<ObjectReference>> read;
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT)
        read.push_back(ObjectReference::read(array));
    const std::vector<std::optional<ObjectReference>> expected = {
        ObjectReference{":1.23", "/a"}, std::nullopt, std::nullopt, ObjectReference{":1.23", "/d"}};
    EXPECT_EQ(read, expected);
}

} // namespace
} // namespace vantrel
