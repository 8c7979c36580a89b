// fuzz/StateAnswerFuzz.cpp: an application's answer to a request for an object's states, as any
// application may send it, read for one state as the walk of a window's password fields reads whether an
// object manages its descendants. The input is a message in the bus's wire format, read by libdbus. A state
// is read exactly when the message is a method return of one array of 32-bit words, as set as its bit in
// those words states it (unset beyond them). What the message states is read another way: by GDBus, from
// the same bytes, its body as GVariant gives it.
#include "Platform/X11/StateAnswer.h"

#include "BusMessage.h"
#include "FuzzCheck.h"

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
    const fuzz::LibdbusMessage byLibdbus = fuzz::readByLibdbus(data, size);
    if (!byLibdbus) return 0;
    DBusMessage* message = byLibdbus.get();
    std::vector<std::optional<bool>> read;
    for (const int state : kStates)
        read.push_back(stateAnswered(message, state));
    fuzz::check(!stateAnswered(message, -1), "a negative state is read", "nothing",
                shown(stateAnswered(message, -1)));

    const fuzz::GDBusMessageHeld byGDBus = fuzz::readByGDBus(data, size);
    if (!byGDBus) return 0;
    GDBusMessage* independent = byGDBus.get();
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
