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
constexpr std::size_t kNoRank = SIZE_MAX;
constexpr const char* kCycleMessage = "Group hierarchy contains a cycle.";
constexpr const char* kMissingParentMessage = "Group parent is missing.";

std::optional<std::string> toOptionalString(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

// The level-first walk shared by `siblings` and `scope`: a whole list is tested before any of its
// child lists is entered. A "children" list shadowed by an "activities" array is that same list read
// again and is not searched twice: on steps holding both arrays at every level, doing so would double
// the work at each level.
std::optional<StepList> findLevel(const StepList& steps, const std::function<bool(const Activity&)>& test) {
    if (std::any_of(steps.begin(), steps.end(), test)) return steps;
    for (const Activity& step : steps) {
        for (std::string_view key : step.presentChildKeys()) {
            if (isShadowedAlias(step, key)) continue;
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

struct MemberCount {
    std::size_t members = 0;
    std::size_t unselected = 0;
};

// For every group id: how many steps of the level have it in their group chain, and how many of
// those are not selected. Each step counts at its own group, and the counts are then carried up the
// parent links once (leaves first, a cycle's members sharing the cycle's total), so the work is
// linear in the steps and groups however long the chains are.
std::unordered_map<std::string, MemberCount> countMembers(const GroupGraph& graph, const StepList& level,
                                                          const std::set<std::string>& selected) {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> indexOf;
    auto nodeOf = [&](const std::string& id) {
        auto [at, inserted] = indexOf.emplace(id, names.size());
        if (inserted) names.push_back(id);
        return at->second;
    };
    std::vector<MemberCount> counts;
    for (const Activity& step : level) {
        auto groupId = step.visualGroupId();
        if (!groupId) continue;
        const std::size_t node = nodeOf(*groupId);
        counts.resize(names.size());
        ++counts[node].members;
        if (!selected.contains(step.id())) ++counts[node].unselected;
    }
    for (const VisualGroup& group : graph.groups())
        (void)nodeOf(group.id);
    std::vector<std::size_t> next;
    for (std::size_t node = 0; node < names.size(); ++node) {
        const std::string* parent = graph.next(names[node]);
        next.push_back(parent ? nodeOf(*parent) : kNoRank); // may add a node, which this loop reaches
    }
    counts.resize(names.size());

    std::vector<std::size_t> pending(names.size(), 0);
    for (std::size_t target : next) {
        if (target != kNoRank) ++pending[target];
    }
    std::vector<std::size_t> ready;
    for (std::size_t node = 0; node < names.size(); ++node) {
        if (pending[node] == 0) ready.push_back(node);
    }
    while (!ready.empty()) {
        const std::size_t node = ready.back();
        ready.pop_back();
        const std::size_t target = next[node];
        if (target == kNoRank) continue;
        counts[target].members += counts[node].members;
        counts[target].unselected += counts[node].unselected;
        if (--pending[target] == 0) ready.push_back(target);
    }
    // What is left lies on cycles; every member of a cycle has the others in its chain.
    for (std::size_t node = 0; node < names.size(); ++node) {
        if (pending[node] == 0) continue;
        MemberCount total;
        std::vector<std::size_t> cycle;
        for (std::size_t at = node; pending[at] != 0; at = next[at]) {
            pending[at] = 0;
            cycle.push_back(at);
            total.members += counts[at].members;
            total.unselected += counts[at].unselected;
        }
        for (std::size_t at : cycle)
            counts[at] = total;
    }

    std::unordered_map<std::string, MemberCount> result;
    for (std::size_t node = 0; node < names.size(); ++node)
        result.emplace(std::move(names[node]), counts[node]);
    return result;
}

} // namespace

GroupGraph::GroupGraph(std::vector<VisualGroup> groups)
    : m_groups(std::move(groups)) {
    m_first.reserve(m_groups.size());
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        m_first.emplace(m_groups[i].id, i);
}

const VisualGroup* GroupGraph::find(std::string_view id) const {
    auto found = m_first.find(id);
    return found == m_first.end() ? nullptr : &m_groups[found->second];
}

const std::string* GroupGraph::next(std::string_view id) const {
    const VisualGroup* group = find(id);
    return group && group->parentId ? &*group->parentId : nullptr;
}

std::vector<std::string> GroupGraph::chain(std::optional<std::string_view> id) const {
    std::vector<std::string> chain;
    std::unordered_set<std::string_view> seen;
    std::optional<std::string_view> at = id;
    while (at && seen.insert(*at).second) {
        chain.emplace_back(*at);
        const VisualGroup* group = find(*at);
        if (!group) break;
        at = group->parentId ? std::optional<std::string_view>(*group->parentId) : std::nullopt;
    }
    return chain;
}

int GroupGraph::depth(std::optional<std::string_view> id) const {
    int depth = 0;
    std::unordered_set<std::string_view> visited;
    std::optional<std::string_view> at = id;
    while (at) {
        if (!visited.insert(*at).second) throw VisualGroupError(kCycleMessage);
        const VisualGroup* group = find(*at);
        if (!group) throw VisualGroupError(kMissingParentMessage);
        ++depth;
        at = group->parentId ? std::optional<std::string_view>(*group->parentId) : std::nullopt;
    }
    return depth;
}

ChainMarks::ChainMarks(const GroupGraph& graph, std::unordered_map<std::string, std::size_t> ranks)
    : m_graph(graph)
    , m_ranks(std::move(ranks)) {}

ChainMarks::ChainMarks(const GroupGraph& graph, std::string_view groupId)
    : m_graph(graph)
    , m_ranks({{std::string(groupId), 0}}) {}

std::size_t ChainMarks::rankOf(const std::string& id) const {
    auto found = m_ranks.find(id);
    return found == m_ranks.end() ? kNoRank : found->second;
}

std::optional<std::size_t> ChainMarks::lowest(std::optional<std::string_view> id) {
    if (!id) return std::nullopt;
    const std::string start(*id);
    // Walks up until an id with a known answer, an id met before on this walk (a cycle) or the end,
    // then gives each id passed its answer on the way back.
    std::vector<std::string> path;
    std::unordered_map<std::string, std::size_t> onPath;
    std::size_t tail = kNoRank;
    for (std::string at = start;;) {
        if (auto known = m_answers.find(at); known != m_answers.end()) {
            tail = known->second;
            break;
        }
        if (auto repeat = onPath.find(at); repeat != onPath.end()) {
            // Each member of a cycle has every other member in its chain.
            std::size_t cycleRank = kNoRank;
            for (std::size_t i = repeat->second; i < path.size(); ++i)
                cycleRank = std::min(cycleRank, rankOf(path[i]));
            for (std::size_t i = repeat->second; i < path.size(); ++i)
                m_answers[path[i]] = cycleRank;
            path.resize(repeat->second);
            tail = cycleRank;
            break;
        }
        onPath.emplace(at, path.size());
        path.push_back(at);
        const std::string* parent = m_graph.next(at);
        if (!parent) break;
        at = *parent;
    }
    for (auto node = path.rbegin(); node != path.rend(); ++node) {
        tail = std::min(tail, rankOf(*node));
        m_answers[*node] = tail;
    }
    const std::size_t answer = m_answers.at(start);
    if (answer == kNoRank) return std::nullopt;
    return answer;
}

DepthTable::Outcome DepthTable::depth(std::string_view id) {
    // As `ChainMarks::lowest`: up to a known answer, a repeat or the end, then back down.
    std::vector<std::string> path;
    std::unordered_set<std::string> onPath;
    Outcome tail;
    for (std::string at(id);;) {
        if (auto known = m_answers.find(at); known != m_answers.end()) {
            tail = known->second;
            break;
        }
        if (onPath.contains(at)) {
            tail.error = kCycleMessage; // everything on the path leads into the cycle
            break;
        }
        const VisualGroup* group = m_graph.find(at);
        if (!group) {
            tail.error = kMissingParentMessage;
            m_answers[at] = tail;
            break;
        }
        onPath.insert(at);
        path.push_back(at);
        if (!group->parentId) break;
        at = *group->parentId;
    }
    for (auto node = path.rbegin(); node != path.rend(); ++node) {
        if (!tail.error) ++tail.depth;
        m_answers[*node] = tail;
    }
    return m_answers.at(std::string(id));
}

std::size_t VisualGroup::hash() const {
    // The fields joined with separators and a marker for the parent, so an absent parent and an
    // empty one hash apart as they compare apart.
    std::string joined = id + '\0' + name + '\0' + color;
    if (parentId) joined += '\1' + *parentId;
    return std::hash<std::string>{}(joined);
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
    return GroupGraph(visualGroups()).chain(id);
}

int Workflow::groupDepth(std::optional<std::string_view> id) const {
    return GroupGraph(visualGroups()).depth(id);
}

bool Workflow::belongs(const Activity& step, std::string_view groupId) const {
    const GroupGraph graph(visualGroups());
    return ChainMarks(graph, groupId).contains(step.visualGroupId());
}

std::vector<Activity> Workflow::siblings(std::string_view stepId) const {
    return findLevel(activities, [&](const Activity& step) { return step.id() == stepId; })
        .value_or(StepList{});
}

std::vector<Activity> Workflow::scope(std::string_view groupId) const {
    const GroupGraph graph(visualGroups());
    ChainMarks members(graph, groupId);
    return findLevel(activities, [&](const Activity& step) { return members.contains(step.visualGroupId()); })
        .value_or(StepList{});
}

VisualGroup Workflow::createGroup(const std::set<std::string>& ids, std::optional<std::string_view> parent,
                                  int maximumDepth) {
    if (ids.empty()) throw VisualGroupError("Select activities to group first.");
    // Any selected id may decide the level. One search finds the first list, in the order `siblings`
    // searches, that holds any selected step, rather than one search per selected id.
    const StepList level = findLevel(activities, [&](const Activity& step) {
                               return ids.contains(step.id());
                           }).value_or(StepList{});
    StepList selected;
    for (const Activity& step : level) {
        if (ids.contains(step.id())) selected.push_back(step);
    }
    if (selected.empty()) throw VisualGroupError("Select activities to group first.");

    const GroupGraph graph(visualGroups());
    const std::vector<VisualGroup>& groups = graph.groups();
    const std::optional<std::string> parentId = toOptionalString(parent);
    if (static_cast<std::int64_t>(graph.depth(parent)) + 1 > maximumDepth)
        throw VisualGroupError("Maximum group depth reached. Increase it in Settings.");

    // Subgroups of the parent whose members at this level are all selected move into the new group.
    const auto memberCounts = countMembers(graph, level, ids);
    std::vector<std::string> moving;
    std::unordered_map<std::string, std::size_t> movingRank;
    for (const VisualGroup& candidate : groups) {
        if (candidate.parentId != parentId) continue;
        auto counted = memberCounts.find(candidate.id);
        if (counted == memberCounts.end() || counted->second.members == 0 || counted->second.unselected != 0)
            continue;
        if (movingRank.emplace(candidate.id, moving.size()).second) moving.push_back(candidate.id);
    }

    // A moved subgroup and every group below it go one level deeper. The failure reported is the one
    // met first when each moved subgroup in turn is checked against the groups in list order: the
    // group with the lowest-ranked moved subgroup in its chain, the first in the list among those.
    ChainMarks inMoving(graph, std::move(movingRank));
    if (!moving.empty()) {
        DepthTable depths(graph);
        std::size_t worstRank = SIZE_MAX;
        const char* failure = nullptr;
        for (const VisualGroup& group : groups) {
            const auto rank = inMoving.lowest(group.id);
            if (!rank || *rank >= worstRank) continue;
            const DepthTable::Outcome outcome = depths.depth(group.id);
            if (outcome.error) {
                failure = outcome.error;
            } else if (static_cast<std::int64_t>(outcome.depth) + 1 > maximumDepth) {
                failure = "Grouping would exceed the maximum depth. Increase it in Settings.";
            } else {
                continue;
            }
            worstRank = *rank;
        }
        if (failure) throw VisualGroupError(failure);
    }

    // The smallest free "Group N"; the names are looked up once rather than once per number.
    std::unordered_set<std::string_view> names;
    for (const VisualGroup& group : groups)
        names.insert(group.name);
    std::uint64_t number = 1;
    while (names.contains("Group " + std::to_string(number)))
        ++number;

    // Every check has passed; from here on the document changes. A selected step inside a moving
    // subgroup stays there; the chain up to that subgroup is the same before and after the move.
    std::unordered_set<std::string> assigned;
    for (const Activity& step : selected) {
        if (!inMoving.contains(step.visualGroupId())) assigned.insert(step.id());
    }
    VisualGroup created{makeHexID(), "Group " + std::to_string(number),
                        std::string(VisualGroups::defaultColor), parentId};
    std::vector<VisualGroup> changed = groups;
    const std::unordered_set<std::string> movingIds(moving.begin(), moving.end());
    for (VisualGroup& group : changed) {
        if (movingIds.contains(group.id)) group.parentId = created.id;
    }
    changed.push_back(created);
    modifySteps(activities, std::move(assigned),
                [&](Activity& target) { target.setVisualGroupId(created.id); });
    setGroups(changed);
    return created;
}

void Workflow::ungroup(std::string_view groupId) {
    std::vector<VisualGroup> groups = visualGroups();
    auto found =
        std::find_if(groups.begin(), groups.end(), [&](const VisualGroup& g) { return g.id == groupId; });
    if (found == groups.end()) return;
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
