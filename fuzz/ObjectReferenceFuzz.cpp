// fuzz/ObjectReferenceFuzz.cpp: an answer of the accessibility bus, as another application may send it,
// read for the objects it names as the readers of children and of the object at a point read it. The
// input is a message in the bus's wire format, read by libdbus. Every argument is read as one
// reference, and every element of an array of references too; what is read names an object exactly when
// the message states a struct of a bus name and an object path other than the null reference, with that
// name and path, and libdbus accepts it for a request (it ends the program on a name or path it
// refuses). What the message states is read another way: by GDBus, from the same bytes, with its own
// check of paths and the D-Bus rules for bus names written out here.
#include "Platform/X11/ObjectReference.h"

#include "BusMessage.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace vantrel;

namespace {

using References = std::vector<std::optional<ObjectReference>>;

// A bus name by the D-Bus rules: at most 255 characters; a unique name (":1.23") or a well-known one
// ("org.a11y.atspi.Registry") of two elements or more separated by dots, none empty, each of ASCII
// letters, digits, "_" and "-", and no element of a well-known name beginning with a digit.
bool isBusName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    const bool unique = name.front() == ':';
    if (unique) name.remove_prefix(1);
    int elements = 0;
    while (true) {
        const std::size_t dot = name.find('.');
        const std::string_view element = name.substr(0, dot);
        // The colon stands at the head of a unique name's first element, which may then be empty
        // (":.1"), as libdbus and GDBus both read it.
        const bool mayBeEmpty = unique && elements == 0;
        if ((element.empty() && !mayBeEmpty) ||
            (!unique && !element.empty() && element.front() >= '0' && element.front() <= '9'))
            return false;
        for (const char c : element) {
            const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                 c == '_' || c == '-';
            if (!allowed) return false;
        }
        ++elements;
        if (dot == std::string_view::npos) break;
        name.remove_prefix(dot + 1);
    }
    return elements >= 2;
}

// The reference a value of the body states, as GDBus reads it, its name checked by the rules above.
std::optional<ObjectReference> stated(GVariant* value) {
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE("(so)"))) return std::nullopt;
    const char* busName = nullptr;
    const char* path = nullptr;
    g_variant_get(value, "(&s&o)", &busName, &path);
    if (!isBusName(busName) || !g_variant_is_object_path(path) ||
        std::strcmp(path, "/org/a11y/atspi/null") == 0)
        return std::nullopt;
    return ObjectReference{busName, path};
}

// The references of every argument, and of the elements of arrays of references, in order.
References statedAll(GVariant* body) {
    References out;
    if (body == nullptr) return out;
    for (gsize i = 0; i < g_variant_n_children(body); ++i) {
        GVariant* argument = g_variant_get_child_value(body, i);
        out.push_back(stated(argument));
        if (g_variant_is_of_type(argument, G_VARIANT_TYPE("a(so)"))) {
            for (gsize j = 0; j < g_variant_n_children(argument); ++j) {
                GVariant* element = g_variant_get_child_value(argument, j);
                out.push_back(stated(element));
                g_variant_unref(element);
            }
        }
        g_variant_unref(argument);
    }
    return out;
}

// The same, read by the reader under test; an array's elements as the reader of children reads them.
References readAll(DBusMessage* message) {
    References out;
    DBusMessageIter iter;
    if (!dbus_message_iter_init(message, &iter)) return out;
    while (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_INVALID) {
        DBusMessageIter elements;
        const bool references = dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY &&
                                dbus_message_iter_get_element_type(&iter) == DBUS_TYPE_STRUCT;
        if (references) dbus_message_iter_recurse(&iter, &elements);
        char* signature = dbus_message_iter_get_signature(&iter);
        const bool ofReferences = references && signature != nullptr && std::strcmp(signature, "a(so)") == 0;
        dbus_free(signature);
        out.push_back(ObjectReference::read(iter));
        while (ofReferences && dbus_message_iter_get_arg_type(&elements) == DBUS_TYPE_STRUCT)
            out.push_back(ObjectReference::read(elements));
    }
    return out;
}

std::string shown(const References& references) {
    std::string out;
    for (const auto& reference : references)
        out += reference ? "[" + reference->busName + " " + reference->path + "] " : "[none] ";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::LibdbusMessage byLibdbus = fuzz::readByLibdbus(data, size);
    if (!byLibdbus) return 0;
    DBusMessage* message = byLibdbus.get();
    const References read = readAll(message);
    for (const auto& reference : read) {
        if (!reference) continue;
        // What libatspi does with a reference it is given: requests to the object.
        DBusMessage* request = dbus_message_new_method_call(
            reference->busName.c_str(), reference->path.c_str(), "org.a11y.atspi.Accessible", "GetRole");
        fuzz::check(request != nullptr, "a reference libdbus refuses read as an object", "",
                    reference->busName + " " + reference->path);
        dbus_message_unref(request);
    }

    const fuzz::GDBusMessageHeld byGDBus = fuzz::readByGDBus(data, size);
    if (!byGDBus) return 0;
    GDBusMessage* independent = byGDBus.get();
    const References expected = statedAll(g_dbus_message_get_body(independent));
    fuzz::check(read == expected, "the objects read are those the message states", shown(expected),
                shown(read));
    return 0;
}
