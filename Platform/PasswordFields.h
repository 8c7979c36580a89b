// Platform/PasswordFields.h: the password fields a recording has known, window by window.
#pragma once

#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/Geometry.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One field known as a password field: by its focus name, and by its place and name, which outlive the
/// object when an application replaces a field with a new one (a web page that switches an input's type
/// between password and text does).
struct PasswordField {
    /// `AccessibilityTree::focusIdentity` of the field; absent when the desktop cannot name it.
    std::optional<std::string> identity;
    std::optional<Rect> frame;
    std::optional<std::string> title;
    bool operator==(const PasswordField&) const = default;
};

/// The password fields known during a recording, by the window that holds them. Only ever grows: a
/// field once known as a password field stays one whatever it shows later. Thread: one at a time.
class PasswordFields {
public:
    /// Fields kept per window, at most; the earliest are forgotten first only past that.
    static constexpr std::size_t kFieldsPerWindow = 256;

    void add(const std::string& window, PasswordField field);
    /// The field of the focus name is known as a password field in the window.
    [[nodiscard]] bool holds(std::string_view window, std::string_view identity) const;
    /// The text field takes the place of a password field of the window: it is that very field, or a
    /// text field with its frame, or with its title, in the window. A field with neither a frame nor a
    /// title cannot be told from one, in a window that has any.
    [[nodiscard]] bool takesPlace(std::string_view window, const ElementSnapshot& field) const;
    /// The window has a password field known.
    [[nodiscard]] bool any(std::string_view window) const;
    void clear() { m_windows.clear(); }

private:
    std::map<std::string, std::vector<PasswordField>, std::less<>> m_windows;
};

} // namespace vantrel
