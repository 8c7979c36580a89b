// App/WorkflowSnapshot.h: an immutable copy of a workflow that shares unchanged steps with another.
#pragma once

#include "VantrelCore/Document/Workflow.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vantrel {

/// A workflow kept for undo or redo. Every step is held as a shared immutable node: a step without child
/// lists as the step itself, and a container as its object without the child lists plus a node for each
/// step of each list, at any depth. The top-level nodes come in chunks of `kChunkSize`. A snapshot made
/// against an earlier one reuses that one's node for every equal step (and its whole chunk when every
/// step in it is reused), and a changed container reuses the nodes of its unchanged children, so a
/// hundred snapshots of a large project that differ in a step each cost little more than one copy of
/// the project, however deeply its steps are nested.
/// A plain value; copying shares the parts.
class WorkflowSnapshot {
public:
    /// One step as the snapshot holds it.
    struct Node;
    static constexpr std::size_t kChunkSize = 64;

    /// A snapshot of the workflow sharing what it can with `previous` (none: a full copy).
    [[nodiscard]] static WorkflowSnapshot make(const Workflow& workflow, const WorkflowSnapshot* previous);

    /// A workflow equal to the one the snapshot was made of.
    [[nodiscard]] Workflow workflow() const;
    [[nodiscard]] std::size_t stepCount() const { return m_stepCount; }
    /// True when it holds a workflow equal to this one (step by step).
    [[nodiscard]] bool sameAs(const Workflow& workflow) const;
    /// True when it holds the very parts of `other`, as a snapshot made against `other` of an equal
    /// workflow does: telling whether an edit changed anything costs no second comparison.
    [[nodiscard]] bool sharesAll(const WorkflowSnapshot& other) const;

private:
    using Chunk = std::vector<std::shared_ptr<const Node>>;

    std::shared_ptr<const JSONObject> m_raw;
    std::vector<std::shared_ptr<const Chunk>> m_chunks;
    std::size_t m_stepCount = 0;
};

} // namespace vantrel
