// tests/Platform/X11/FocusEventTest.cpp: which messages of the accessibility bus are focus events, and
// what they say; messages come from other processes and may hold anything.
#include "Platform/X11/FocusEvent.h"

#include "Platform/X11/GObjectPtr.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantrel {
namespace {

using Message = GObjectPtr<GDBusMessage>;

// A signal as the bus delivers it: from the sender, with the body (floating, taken), if any.
Message signal(const char* interface, const char* member, GVariant* body, const char* sender = ":1.42",
               const char* path = "/org/a11y/atspi/accessible/12") {
    Message message(g_dbus_message_new_signal(path, interface, member));
    if (body != nullptr) g_dbus_message_set_body(message.get(), body);
    if (sender != nullptr) g_dbus_message_set_sender(message.get(), sender);
    return message;
}

constexpr const char* kEvents = "org.a11y.atspi.Event.Object";

GVariant* stateChange(const char* state, gint32 detail) {
    // As toolkits send it: the state, gained or lost, a second detail, any data, properties.
    return g_variant_new("(siiva{sv})", state, detail, 0, g_variant_new_int32(0), nullptr);
}

TEST(FocusEventTest, OnlyAFocusedStateChangeFromASenderIsAFocusEvent) {
    struct Case {
        const char* what;
        Message message;
        std::optional<bool> gained; // nothing: no event
    };
    Case cases[] = {
        {"gained", signal(kEvents, "StateChanged", stateChange("focused", 1)), true},
        {"lost", signal(kEvents, "StateChanged", stateChange("focused", 0)), false},
        {"any other detail counts as gained", signal(kEvents, "StateChanged", stateChange("focused", -7)),
         true},
        {"the older form without properties",
         signal(kEvents, "StateChanged",
                g_variant_new("(siiv(so))", "focused", 1, 0, g_variant_new_int32(0), ":1.42", "/")),
         true},
        {"another state", signal(kEvents, "StateChanged", stateChange("selected", 1)), std::nullopt},
        {"another member", signal(kEvents, "PropertyChange", stateChange("focused", 1)), std::nullopt},
        {"another interface", signal("org.a11y.atspi.Event.Focus", "StateChanged", stateChange("focused", 1)),
         std::nullopt},
        {"no body", signal(kEvents, "StateChanged", nullptr), std::nullopt},
        {"one argument", signal(kEvents, "StateChanged", g_variant_new("(s)", "focused")), std::nullopt},
        {"the state not a string", signal(kEvents, "StateChanged", g_variant_new("(ii)", 1, 1)),
         std::nullopt},
        {"the detail not a number", signal(kEvents, "StateChanged", g_variant_new("(ss)", "focused", "1")),
         std::nullopt},
        {"no sender", signal(kEvents, "StateChanged", stateChange("focused", 1), nullptr), std::nullopt},
        {"an empty sender", signal(kEvents, "StateChanged", stateChange("focused", 1), ""), std::nullopt},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto event = FocusEvent::of(c.message.get());
        ASSERT_EQ(event.has_value(), c.gained.has_value());
        if (!event) continue;
        EXPECT_EQ(event->gained, *c.gained);
        EXPECT_EQ(event->busName, ":1.42");
        EXPECT_EQ(event->name, ":1.42/org/a11y/atspi/accessible/12");
    }
    // A method call with the same names is a request to us, not an event.
    Message call(g_dbus_message_new_method_call(":1.42", "/x", kEvents, "StateChanged"));
    g_dbus_message_set_body(call.get(), stateChange("focused", 1));
    g_dbus_message_set_sender(call.get(), ":1.42");
    EXPECT_FALSE(FocusEvent::of(call.get()));
    EXPECT_FALSE(FocusEvent::of(nullptr));
}

} // namespace
} // namespace vantrel
