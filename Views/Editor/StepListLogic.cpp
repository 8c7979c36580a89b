// Views/Editor/StepListLogic.cpp: top groups, runs, the drop rule and the indicator claims.
#include "Views/Editor/StepListLogic.h"

#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"

#include <algorithm>
#include <unordered_set>

namespace vantrel {

GroupIndex::GroupIndex(const Workflow& workflow) {
    for (VisualGroup& group : workflow.visualGroups()) {
        std::string id = group.id;
        m_groups.try_emplace(std::move(id), std::move(group));
    }
}

const VisualGroup* GroupIndex::find(std::string_view id) const {
    const auto found = m_groups.find(std::string(id));
    return found == m_groups.end() ? nullptr : &found->second;
}

namespace {

std::optional<std::string> topGroupOfId(const GroupIndex& groups, const std::string& groupId,
                                        const std::optional<std::string>& visualParent) {
    if (visualParent && groupId == *visualParent) return std::nullopt;
    std::unordered_set<std::string> visited;
    std::string current = groupId;
    for (;;) {
        if (!visited.insert(current).second) return std::nullopt;
        const VisualGroup* group = groups.find(current);
        if (!group) return std::nullopt;
        if (!group->parentId) return current;
        if (visualParent && *group->parentId == *visualParent) return current;
        current = *group->parentId;
    }
}

} // namespace

std::optional<std::string> topGroup(const GroupIndex& groups, const Activity& step,
                                    const std::optional<std::string>& visualParent) {
    const std::optional<std::string> groupId = step.visualGroupId();
    if (!groupId) return std::nullopt;
    return topGroupOfId(groups, *groupId, visualParent);
}

std::vector<StepRun> stepRuns(const GroupIndex& groups, const std::vector<Activity>& steps,
                              const std::optional<std::string>& visualParent) {
    // A level holds many steps of few groups: each group's climb is done once.
    std::unordered_map<std::string, std::optional<std::string>> topOfGroup;
    const auto topOf = [&](const Activity& step) -> std::optional<std::string> {
        std::optional<std::string> groupId = step.visualGroupId();
        if (!groupId) return std::nullopt;
        const auto known = topOfGroup.find(*groupId);
        if (known != topOfGroup.end()) return known->second;
        std::optional<std::string> top = topGroupOfId(groups, *groupId, visualParent);
        topOfGroup.emplace(std::move(*groupId), top);
        return top;
    };

    std::vector<StepRun> runs;
    std::unordered_set<std::string> seen;
    std::size_t index = 0;
    std::optional<std::string> nextTop = steps.empty() ? std::nullopt : topOf(steps.front());
    while (index < steps.size()) {
        StepRun run;
        run.id = steps[index].id();
        run.group = std::move(nextTop);
        run.first = index;
        nextTop.reset();
        ++index;
        while (index < steps.size()) {
            std::optional<std::string> top = topOf(steps[index]);
            if (top != run.group) {
                nextTop = std::move(top);
                break;
            }
            ++index;
        }
        run.count = index - run.first;
        if (run.group) run.continued = !seen.insert(*run.group).second;
        runs.push_back(std::move(run));
    }
    return runs;
}

bool acceptsStepDrop(const Workflow& workflow, const std::vector<std::string>& items,
                     std::string_view targetId, bool busy) {
    if (items.empty()) return false;
    const std::string& draggedId = items.front();
    if (draggedId == targetId) return false;
    if (busy) return false;
    if (const std::optional<Activity> dragged = findStep(workflow.activities, draggedId)) {
        const StepList subtree = flattened(StepList{*dragged});
        const bool intoItself = std::any_of(subtree.begin(), subtree.end(),
                                            [&](const Activity& step) { return step.id() == targetId; });
        if (intoItself) return false;
    }
    return true;
}

void moveStepBefore(Workflow& workflow, std::string_view draggedId, std::string_view targetId) {
    std::optional<Activity> moved = removeStep(workflow.activities, draggedId);
    if (!moved) return;
    const std::optional<Activity> target = findStep(workflow.activities, targetId);
    const std::optional<std::string> group = target ? target->visualGroupId() : std::nullopt;
    moved->setVisualGroupId(group ? std::optional<std::string_view>(*group) : std::nullopt);
    if (!insertStepBefore(workflow.activities, *moved, targetId))
        workflow.activities.push_back(std::move(*moved));
}

std::optional<std::string> dropTargetAfterHover(const std::optional<std::string>& current,
                                                std::string_view stepId, bool entering) {
    if (entering) return std::string(stepId);
    if (current == stepId) return std::nullopt;
    return current;
}

} // namespace vantrel
