// Document/VisualGroupsInternal.h: group-chain helpers over a group list read once; Document only.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/VisualGroups.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The id followed by its ancestors in `groups`, stopping at a repeat or an unknown id.
[[nodiscard]] std::vector<std::string> groupChainIn(const std::vector<VisualGroup>& groups,
                                                    std::optional<std::string> id);
/// Number of groups in the chain; throws VisualGroupError for a cycle or a missing group.
[[nodiscard]] int groupDepthIn(const std::vector<VisualGroup>& groups, std::optional<std::string> id);
/// True when the group is in the chain of the step's "visualGroupId".
[[nodiscard]] bool belongsIn(const std::vector<VisualGroup>& groups, const Activity& step,
                             std::string_view groupId);

} // namespace vantrel
