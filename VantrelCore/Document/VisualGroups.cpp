// Document/VisualGroups.cpp: reading, querying and editing the visual groups of a document.
#include "VantrelCore/Document/VisualGroups.h"

#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/VisualGroupsInternal.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>

namespace vantrel {
namespace {

constexpr std::size_t kMaxGroupNameLength = 120;

std::optional<std::string> textMember(const JSONObject& object, std::string_view key) {
    if (const JSONValue* value = object.find(key)) return value->stringValue();
    return std::nullopt;
}

const VisualGroup* findGroup(const std::vector<VisualGroup>& groups, std::string_view id) {
    auto match = std::find_if(groups.begin(), groups.end(), [&](const VisualGroup& g) { return g.id == id; });
    return match == groups.end() ? nullptr : &*match;
}

std::optional<std::string> toOptionalString(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

// The level-first walk shared by `siblings` and `scope`: a whole list is tested before any of its
// child lists is entered.
std::optional<StepList> findLevel(const StepList& steps, const std::function<bool(const Activity&)>& test) {
    if (std::any_of(steps.begin(), steps.end(), test)) return steps;
    for (const Activity& step : steps) {
        for (std::string_view key : step.presentChildKeys()) {
            if (auto found = findLevel(step.children(key), test)) return found;
        }
    }
    return std::nullopt;
}

// Changes every step that passes the test, wherever it sits, and writes changed lists back. A
// "children" list shadowed by an "activities" array is the same list read twice and is skipped, so
// it is never written over the real "children" array.
bool changeSteps(StepList& steps, const std::function<bool(const Activity&)>& test,
                 const std::function<void(Activity&)>& change) {
    bool changed = false;
    for (Activity& step : steps) {
        if (test(step)) {
            change(step);
            changed = true;
        }
        for (std::string_view key : step.presentChildKeys()) {
            if (isShadowedAlias(step, key)) continue;
            StepList list = step.children(key);
            if (changeSteps(list, test, change)) {
                step.setChildren(key, list);
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace

std::vector<std::string> groupChainIn(const std::vector<VisualGroup>& groups, std::optional<std::string> id) {
    std::vector<std::string> chain;
    while (id && std::find(chain.begin(), chain.end(), *id) == chain.end()) {
        chain.push_back(*id);
        const VisualGroup* group = findGroup(groups, *id);
        if (!group) break;
        id = group->parentId;
    }
    return chain;
}

int groupDepthIn(const std::vector<VisualGroup>& groups, std::optional<std::string> id) {
    int depth = 0;
    std::unordered_set<std::string> visited;
    while (id) {
        if (!visited.insert(*id).second) throw VisualGroupError("Group hierarchy contains a cycle.");
        const VisualGroup* group = findGroup(groups, *id);
        if (!group) throw VisualGroupError("Group parent is missing.");
        ++depth;
        id = group->parentId;
    }
    return depth;
}

bool belongsIn(const std::vector<VisualGroup>& groups, const Activity& step, std::string_view groupId) {
    const auto chain = groupChainIn(groups, step.visualGroupId());
    return std::find(chain.begin(), chain.end(), groupId) != chain.end();
}

bool VisualGroups::isPaletteColor(std::string_view color) {
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

std::vector<VisualGroup> Workflow::visualGroups() const {
    std::vector<VisualGroup> groups;
    const JSONValue* list = raw.find("visualGroups");
    if (!list || !list->isArray()) return groups;
    for (const JSONValue& element : *list->asArray()) {
        const JSONObject* object = element.asObject();
        if (!object) continue;
        auto id = textMember(*object, "id");
        if (!id) continue;
        groups.push_back({std::move(*id), textMember(*object, "name").value_or("Group"),
                          textMember(*object, "color").value_or(std::string(VisualGroups::defaultColor)),
                          textMember(*object, "parentId")});
    }
    return groups;
}

void Workflow::setGroups(const std::vector<VisualGroup>& groups) {
    JSONValue::Array list;
    list.reserve(groups.size());
    for (const VisualGroup& group : groups) {
        JSONObject object{{"id", group.id}, {"name", group.name}, {"color", group.color}};
        if (group.parentId) object.set("parentId", *group.parentId);
        list.emplace_back(std::move(object));
    }
    raw.set("visualGroups", std::move(list));
}

std::optional<VisualGroup> Workflow::group(std::optional<std::string_view> id) const {
    if (!id) return std::nullopt;
    for (VisualGroup& group : visualGroups()) {
        if (group.id == *id) return std::move(group);
    }
    return std::nullopt;
}

std::vector<std::string> Workflow::groupChain(std::optional<std::string_view> id) const {
    return groupChainIn(visualGroups(), toOptionalString(id));
}

int Workflow::groupDepth(std::optional<std::string_view> id) const {
    return groupDepthIn(visualGroups(), toOptionalString(id));
}

bool Workflow::belongs(const Activity& step, std::string_view groupId) const {
    return belongsIn(visualGroups(), step, groupId);
}

std::vector<Activity> Workflow::siblings(std::string_view stepId) const {
    return findLevel(activities, [&](const Activity& step) { return step.id() == stepId; })
        .value_or(StepList{});
}

std::vector<Activity> Workflow::scope(std::string_view groupId) const {
    const auto groups = visualGroups();
    return findLevel(activities, [&](const Activity& step) { return belongsIn(groups, step, groupId); })
        .value_or(StepList{});
}

VisualGroup Workflow::createGroup(const std::set<std::string>& ids, std::optional<std::string_view> parent,
                                  int maximumDepth) {
    if (ids.empty()) throw VisualGroupError("Select activities to group first.");
    // Any selected id may decide the level; the first one that names a step does.
    StepList level;
    for (const std::string& id : ids) {
        level = siblings(id);
        if (!level.empty()) break;
    }
    StepList selected;
    for (const Activity& step : level) {
        if (ids.contains(step.id())) selected.push_back(step);
    }
    if (selected.empty()) throw VisualGroupError("Select activities to group first.");

    std::vector<VisualGroup> groups = visualGroups();
    const std::optional<std::string> parentId = toOptionalString(parent);
    if (static_cast<std::int64_t>(groupDepthIn(groups, parentId)) + 1 > maximumDepth)
        throw VisualGroupError("Maximum group depth reached. Increase it in Settings.");

    std::vector<std::string> moving;
    for (const VisualGroup& candidate : groups) {
        if (candidate.parentId != parentId) continue;
        bool anyMember = false;
        bool allSelected = true;
        for (const Activity& step : level) {
            if (!belongsIn(groups, step, candidate.id)) continue;
            anyMember = true;
            if (!ids.contains(step.id())) allSelected = false;
        }
        if (anyMember && allSelected) moving.push_back(candidate.id);
    }

    for (const std::string& moved : moving) {
        for (const VisualGroup& group : groups) {
            const auto chain = groupChainIn(groups, group.id);
            const bool below =
                group.id == moved || std::find(chain.begin() + 1, chain.end(), moved) != chain.end();
            if (below && static_cast<std::int64_t>(groupDepthIn(groups, group.id)) + 1 > maximumDepth)
                throw VisualGroupError("Grouping would exceed the maximum depth. Increase it in Settings.");
        }
    }

    std::uint64_t number = 1;
    while (std::any_of(groups.begin(), groups.end(),
                       [&](const VisualGroup& g) { return g.name == "Group " + std::to_string(number); }))
        ++number;

    // Every check has passed; from here on the document changes.
    VisualGroup created{makeHexID(), "Group " + std::to_string(number),
                        std::string(VisualGroups::defaultColor), parentId};
    groups.push_back(created);
    for (VisualGroup& group : groups) {
        if (std::find(moving.begin(), moving.end(), group.id) != moving.end()) group.parentId = created.id;
    }
    for (const Activity& step : selected) {
        const bool inMovingGroup = std::any_of(moving.begin(), moving.end(), [&](const std::string& moved) {
            return belongsIn(groups, step, moved);
        });
        if (inMovingGroup) continue;
        modifyStep(activities, step.id(), [&](Activity& target) { target.setVisualGroupId(created.id); });
    }
    setGroups(groups);
    return created;
}

void Workflow::ungroup(std::string_view groupId) {
    std::vector<VisualGroup> groups = visualGroups();
    const VisualGroup* found = findGroup(groups, groupId);
    if (!found) return;
    const std::optional<std::string> parentId = found->parentId;
    const std::string id(groupId);

    // Steps are matched where they sit rather than looked up again by id, so a repeated step id
    // cannot send the change to another step.
    changeSteps(
        activities, [&](const Activity& step) { return step.visualGroupId() == id; },
        [&](Activity& step) { step.setVisualGroupId(parentId); });

    std::erase_if(groups, [&](const VisualGroup& group) { return group.id == id; });
    for (VisualGroup& group : groups) {
        if (group.parentId == id) group.parentId = parentId;
    }
    setGroups(groups);
}

void Workflow::renameGroup(std::string_view groupId, std::string_view name) {
    const std::string_view trimmed = trimSpaces(name);
    if (trimmed.empty()) return;
    const std::string shortened = graphemeSlice(trimmed, 0, kMaxGroupNameLength);
    std::vector<VisualGroup> groups = visualGroups();
    for (VisualGroup& group : groups) {
        if (group.id == groupId) group.name = shortened;
    }
    setGroups(groups);
}

void Workflow::setGroupColor(std::string_view groupId, std::string_view color) {
    if (!VisualGroups::isPaletteColor(color)) return;
    std::vector<VisualGroup> groups = visualGroups();
    for (VisualGroup& group : groups) {
        if (group.id == groupId) group.color = std::string(color);
    }
    setGroups(groups);
}

} // namespace vantrel
