// Platform/X11/ObjectReference.h: an accessible object as a message of the accessibility bus names it,
// checked before libatspi or libdbus is given it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef struct DBusMessageIter DBusMessageIter;

namespace vantrel {

/// An accessible object as the accessibility bus names it: the bus name of its application and its
/// object path. Any client of the bus writes these into its replies, and libdbus ends the program when it
/// is handed a malformed name or path, so every reference read from another process passes through
/// here before libatspi turns it into an object.
struct ObjectReference {
    std::string busName;
    std::string path;

    bool operator==(const ObjectReference&) const = default;

    /// The reference when the name is a bus name and the path an object path by the bus's rules (and so
    /// as libdbus accepts them), and the path is not AT-SPI's null reference (which names no object);
    /// nothing otherwise.
    [[nodiscard]] static std::optional<ObjectReference> of(std::string_view busName, std::string_view path);

    /// The reference that the iterator stands on, a struct of a string and an object path (`(so)`),
    /// checked as `of` checks it; nothing for anything else. The iterator moves on to the next value
    /// either way.
    [[nodiscard]] static std::optional<ObjectReference> read(DBusMessageIter& iter);

    /// The two fields, unchecked, of the `(so)` struct the iterator stands on (they live as long as the
    /// message); nothing when it stands on anything else. The iterator stays where it is.
    struct Fields {
        const char* busName = nullptr;
        const char* path = nullptr;
    };
    [[nodiscard]] static std::optional<Fields> fieldsAt(DBusMessageIter& iter);
};

} // namespace vantrel
