// Platform/X11/ATSPIRoles.h: the one table from AT-SPI roles to the role names the platform code reads.
#pragma once

#include <optional>
#include <string_view>

namespace vantrel {

/// An element's role and subrole as the platform code names them.
struct AXRoleNames {
    std::string_view role;
    std::optional<std::string_view> subrole;
    bool operator==(const AXRoleNames&) const = default;
};

/// What besides the AT-SPI role decides the role name: a text is an area when it is multi-line, a
/// combo box a combo box (rather than a pop-up button) when its text can be edited.
struct RoleStates {
    bool multiLine = false;
    bool editable = false;
};

/// Whether the role's name depends on the element's states, so they must be read first.
[[nodiscard]] bool roleNeedsStates(int atspiRole);
/// The role names of an AT-SPI role (`AtspiRole`); roles without a counterpart are "AXUnknown".
[[nodiscard]] AXRoleNames axRoleNames(int atspiRole, RoleStates states);

} // namespace vantrel
