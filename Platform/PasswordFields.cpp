// Platform/PasswordFields.cpp: fields told by name, place and title.
#include "Platform/PasswordFields.h"

#include "Platform/AccessibilityTree.h"

#include <algorithm>
#include <utility>

namespace vantrel {

void PasswordFields::add(const std::string& window, PasswordField field) {
    std::vector<PasswordField>& fields = m_windows[window];
    if (std::find(fields.begin(), fields.end(), field) != fields.end()) return;
    if (fields.size() >= kFieldsPerWindow) fields.erase(fields.begin());
    fields.push_back(std::move(field));
}

bool PasswordFields::holds(std::string_view window, std::string_view identity) const {
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const PasswordField& field) { return field.identity == identity; });
}

bool PasswordFields::any(std::string_view window) const {
    const auto found = m_windows.find(window);
    return found != m_windows.end() && !found->second.empty();
}

bool PasswordFields::takesPlace(std::string_view window, const ElementSnapshot& field) const {
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || found->second.empty()) return false;
    // Only a text field can stand in for a password field; any other element keeps its own nature.
    if (field.role && *field.role != "AXTextField") return false;
    if (field.isSecure || (!field.frame && !field.title)) return true;
    return std::any_of(found->second.begin(), found->second.end(), [&](const PasswordField& known) {
        return (field.frame && known.frame == field.frame) || (field.title && known.title == field.title);
    });
}

} // namespace vantrel
