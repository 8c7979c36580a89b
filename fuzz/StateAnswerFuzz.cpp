// fuzz/StateAnswerFuzz.cpp: an application's answer to a request for an object's states, as any
// application may send it, read for one state as the walk of a window's password fields reads whether an
// object manages its descendants. The input is a message in the bus's wire format, read by libdbus. A state
// is read exactly when the message is a method return of one array of 32-bit words, as set as its bit in
// those words states it (unset beyond them). What the message states is read another way: by GDBus, from
// the same bytes, its body as GVariant gives it.
#include "Platform/X11/StateAnswer.h"

#include "FuzzCheck.h"
#include <dbus/dbus.h>
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

// States at the edges of the words, and one far beyond any an application states.
constexpr int kStates[] = {0, 1, 31, 32, 33, 40, 63, 64, 95, 1000};

std::string shown(const std::optional<bool>& read) {
    return read ? (*read ? "set" : "unset") : "nothing";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    DBusMessage* message =
        dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr);
    if (message == nullptr) return 0;
    std::vector<std::optional<bool>> read;
    for (const int state : kStates)
        read.push_back(stateAnswered(message, state));
    fuzz::check(!stateAnswered(message, -1), "a negative state is read", "nothing",
                shown(stateAnswered(message, -1)));
    dbus_message_unref(message);

    GDBusMessage* independent =
        g_dbus_message_new_from_blob(const_cast<guchar*>(data), size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    // GDBus and libdbus refuse different malformed messages; only one that both read is compared.
    if (independent == nullptr) return 0;
    std::optional<std::vector<guint32>> words;
    GVariant* body = g_dbus_message_get_body(independent);
    if (g_dbus_message_get_message_type(independent) == G_DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        body != nullptr && g_variant_is_of_type(body, G_VARIANT_TYPE("(au)"))) {
        GVariant* array = g_variant_get_child_value(body, 0);
        gsize count = 0;
        const auto* stated =
            static_cast<const guint32*>(g_variant_get_fixed_array(array, &count, sizeof(guint32)));
        words.emplace(stated, stated + count);
        g_variant_unref(array);
    }
    g_object_unref(independent);
    for (std::size_t i = 0; i < std::size(kStates); ++i) {
        const int state = kStates[i];
        std::optional<bool> expected;
        if (words) {
            const std::size_t word = static_cast<std::size_t>(state / 32);
            expected = word < words->size() && (((*words)[word] >> (state % 32)) & 1U) != 0;
        }
        fuzz::check(read[i] == expected, "the state read is the one the answer states",
                    std::to_string(state) + " " + shown(expected), shown(read[i]));
    }
    return 0;
}
