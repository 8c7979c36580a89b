// Platform/X11/StateAnswer.cpp: a state of an accessible object read from its application's answer.
#include "Platform/X11/StateAnswer.h"

#include <dbus/dbus.h>

#include <cstring>

namespace vantrel {

std::optional<bool> stateAnswered(DBusMessage* reply, int state) {
    if (reply == nullptr || state < 0 || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN)
        return std::nullopt;
    const char* signature = dbus_message_get_signature(reply);
    if (signature == nullptr || std::strcmp(signature, "au") != 0) return std::nullopt;
    DBusMessageIter iter;
    DBusMessageIter array;
    if (!dbus_message_iter_init(reply, &iter)) return std::nullopt;
    dbus_message_iter_recurse(&iter, &array);
    const int word = state / 32;
    for (int at = 0; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_UINT32; ++at) {
        if (at == word) {
            dbus_uint32_t bits = 0;
            dbus_message_iter_get_basic(&array, &bits);
            return ((bits >> (state % 32)) & 1U) != 0;
        }
        dbus_message_iter_next(&array);
    }
    return false;
}

} // namespace vantrel
