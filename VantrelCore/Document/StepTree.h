// Document/StepTree.h: finding and editing steps anywhere in a tree of step lists, by id.
#pragma once

#include "VantrelCore/Document/Activity.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vantrel {

using StepList = std::vector<Activity>;

/// Applies the change to the first step with the id in pre-order; true when found.
bool modifyStep(StepList& steps, std::string_view id, const std::function<void(Activity&)>& change);
/// Applies the change to the first step in pre-order with each of the ids, in one walk: the same as
/// one `modifyStep` per id, without searching the tree again for each.
void modifySteps(StepList& steps, std::unordered_set<std::string> ids,
                 const std::function<void(Activity&)>& change);
/// A copy of the first step with the id in pre-order.
[[nodiscard]] std::optional<Activity> findStep(const StepList& steps, std::string_view id);
/// Removes one step with the id (level-first search) and returns it.
std::optional<Activity> removeStep(StepList& steps, std::string_view id);
/// Inserts the new step right after / before the step with the id, in that step's list.
bool insertStepAfter(StepList& steps, Activity step, std::string_view id);
bool insertStepBefore(StepList& steps, Activity step, std::string_view id);
/// Appends the step at the end of the container's list under the branch key.
bool appendStep(StepList& steps, Activity step, std::string_view containerId, std::string_view branch);
/// Exchanges the step with the one `offset` places away in the same list; false when outside.
bool moveStep(StepList& steps, std::string_view id, std::int64_t offset);
/// Every reachable step in pre-order; a shadowed "children" list (below) is not listed a second time.
[[nodiscard]] StepList flattened(const StepList& steps);
/// True for the key "children" of a step that also has an "activities" array: reading that key gives
/// the "activities" list again, and the "children" array itself is out of reach. Every walk here
/// passes over such a key, as searching the same list a second time finds nothing new; on steps that
/// hold both arrays at every level it would double the work at each level.
[[nodiscard]] bool isShadowedAlias(const Activity& step, std::string_view key);

} // namespace vantrel
