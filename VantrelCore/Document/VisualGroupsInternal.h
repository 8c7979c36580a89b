// Document/VisualGroupsInternal.h: the group list indexed for chain queries over many steps; Document only.
#pragma once

#include "VantrelCore/Document/VisualGroups.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {

/// A group list read once and indexed by id: the first group of each id is the one a lookup finds,
/// and a chain goes on with that group's parent id. Lookups take constant time, so a chain costs
/// time in proportion to its length however many groups the document holds. Not copyable: the index
/// refers to the ids held in the list.
class GroupGraph {
public:
    explicit GroupGraph(std::vector<VisualGroup> groups);
    GroupGraph(const GroupGraph&) = delete;
    GroupGraph& operator=(const GroupGraph&) = delete;

    [[nodiscard]] const std::vector<VisualGroup>& groups() const { return m_groups; }
    /// The first group with the id, or nullptr.
    [[nodiscard]] const VisualGroup* find(std::string_view id) const;
    /// The id that follows in a chain: the parent id of the first group with the id; nullptr when
    /// no group has the id or that group has no parent.
    [[nodiscard]] const std::string* next(std::string_view id) const;
    /// The id followed by its ancestors, stopping at a repeat or an unknown id.
    [[nodiscard]] std::vector<std::string> chain(std::optional<std::string_view> id) const;
    /// Number of groups in the chain (0 for no id). Throws VisualGroupError for a cycle or a missing group.
    [[nodiscard]] int depth(std::optional<std::string_view> id) const;

private:
    std::vector<VisualGroup> m_groups;
    std::unordered_map<std::string_view, std::size_t> m_first;
};

/// The lowest rank among marked ids found in the chain of each id asked about. Every id passed on the
/// way keeps its answer, so asking for every step of a document costs time in proportion to the
/// steps plus the groups, even with long chains and cycles.
class ChainMarks {
public:
    /// Marks ids with ranks (lower ranks win).
    ChainMarks(const GroupGraph& graph, std::unordered_map<std::string, std::size_t> ranks);
    /// Marks the one group id.
    ChainMarks(const GroupGraph& graph, std::string_view groupId);

    /// The lowest rank of a marked id in the chain of the id; nothing when none is marked or no id.
    [[nodiscard]] std::optional<std::size_t> lowest(std::optional<std::string_view> id);
    /// True when a marked id is in the chain: for one marked group, membership in it.
    [[nodiscard]] bool contains(std::optional<std::string_view> id) { return lowest(id).has_value(); }

private:
    [[nodiscard]] std::size_t rankOf(const std::string& id) const;

    const GroupGraph& m_graph;
    std::unordered_map<std::string, std::size_t> m_ranks;
    std::unordered_map<std::string, std::size_t> m_answers;
};

/// The depth count of `GroupGraph::depth` for many groups, each answer kept: either the depth or
/// the sentence of the error that the count raises.
class DepthTable {
public:
    struct Outcome {
        int depth = 0;
        const char* error = nullptr;
    };

    explicit DepthTable(const GroupGraph& graph)
        : m_graph(graph) {}

    [[nodiscard]] Outcome depth(std::string_view id);

private:
    const GroupGraph& m_graph;
    std::unordered_map<std::string, Outcome> m_answers;
};

} // namespace vantrel
