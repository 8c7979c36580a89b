// Views/Editor/StepListLogic.h: the pure rules of the step list: the top group of a step at a level,
// the runs of a level, the drop of a dragged card and the claims on the drop indicator.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/VisualGroups.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {

struct Workflow;

/// The visual groups of one workflow by id, read once so that a whole level is laid out without
/// reading the document's group list again for every step. The first group of an id wins, as
/// `Workflow::group` has it.
class GroupIndex {
public:
    explicit GroupIndex(const Workflow& workflow);

    /// The group with exactly this id, or null.
    [[nodiscard]] const VisualGroup* find(std::string_view id) const;

private:
    std::unordered_map<std::string, VisualGroup> m_groups;
};

/// The group a step is drawn in at the level `visualParent` (none: the top level): the root of the
/// step's group chain at the top level, or inside a group the child group of that group on the chain.
/// None when the step is ungrouped here: it has no group, its group is the level itself, or its chain
/// loops or names a group that does not exist. A chain that reaches a root without meeting the level
/// gives that root. Ids compare as exact text.
[[nodiscard]] std::optional<std::string> topGroup(const GroupIndex& groups, const Activity& step,
                                                  const std::optional<std::string>& visualParent);

/// One entry of a level's layout: consecutive steps with the same top group.
struct StepRun {
    /// The id of the run's first step; the identity of the run.
    std::string id;
    /// The top group of the run's steps; none for ungrouped steps.
    std::optional<std::string> group;
    /// The run's steps: `count` steps from index `first` of the level's list.
    std::size_t first = 0;
    std::size_t count = 0;
    /// The same top group already headed an earlier run of the level.
    bool continued = false;

    friend bool operator==(const StepRun&, const StepRun&) = default;
};

/// The runs of a level, in one pass over its steps in document order. Ungrouped runs are never
/// continued. No steps give no runs.
[[nodiscard]] std::vector<StepRun> stepRuns(const GroupIndex& groups, const std::vector<Activity>& steps,
                                            const std::optional<std::string>& visualParent);

/// Whether a drop of the dragged items on the target card is taken. Refused: no items, the first item
/// (the dragged id; the others are ignored) is the target itself, the model is busy, or the target lies
/// inside the dragged step's own branches. An id that names no step is taken (the move then changes
/// nothing).
[[nodiscard]] bool acceptsStepDrop(const Workflow& workflow, const std::vector<std::string>& items,
                                   std::string_view targetId, bool busy);

/// The change of an accepted drop: removes the dragged step (with its branches) from wherever it lies,
/// gives it the target's visual group (or none, when the target has none; its nested steps keep
/// theirs) and inserts it right before the target in the target's own list, or at the end of the top
/// level when the target is gone. A dragged id that names no step changes nothing.
void moveStepBefore(Workflow& workflow, std::string_view draggedId, std::string_view targetId);

/// The card that holds the drop indicator after a drag enters (`entering`) or leaves the card of
/// `stepId`: entering claims it; leaving gives it up only when this card still holds it, so that a
/// neighbour that claimed it first keeps it.
[[nodiscard]] std::optional<std::string> dropTargetAfterHover(const std::optional<std::string>& current,
                                                              std::string_view stepId, bool entering);

} // namespace vantrel
