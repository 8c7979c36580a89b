// App/WorkflowSnapshot.cpp: making snapshots that reuse the equal steps of an earlier one.
#include "App/WorkflowSnapshot.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace vantrel {

namespace {

// The raw "id" member of a step, without building a string; null when missing or not text.
const std::string* rawId(const Activity& step) {
    const JSONValue* id = step.raw().find("id");
    return id ? id->asString() : nullptr;
}

} // namespace

WorkflowSnapshot WorkflowSnapshot::make(const Workflow& workflow, const WorkflowSnapshot* previous) {
    WorkflowSnapshot snapshot;
    snapshot.m_raw = previous && *previous->m_raw == workflow.raw
                         ? previous->m_raw
                         : std::make_shared<const JSONObject>(workflow.raw);
    const std::vector<Activity>& steps = workflow.activities;
    snapshot.m_stepCount = steps.size();

    // An edit changes few steps, mostly in place: the step at the same position is tried first, and
    // only when that fails (steps inserted or removed before it) the earlier snapshot's steps by id.
    std::unordered_map<std::string, const Step*> byId;
    bool byIdBuilt = false;
    auto previousStep = [&](std::size_t index) -> const Step* {
        if (!previous || index >= previous->m_stepCount) return nullptr;
        return &(*previous->m_chunks[index / kChunkSize])[index % kChunkSize];
    };
    auto reusable = [&](std::size_t index) -> Step {
        const Activity& step = steps[index];
        if (const Step* same = previousStep(index); same && **same == step) return *same;
        if (!previous) return nullptr;
        if (!byIdBuilt) {
            for (const auto& chunk : previous->m_chunks)
                for (const Step& old : *chunk)
                    if (const std::string* id = rawId(*old)) byId.emplace(*id, &old);
            byIdBuilt = true;
        }
        const std::string* id = rawId(step);
        if (!id) return nullptr;
        const auto found = byId.find(*id);
        if (found != byId.end() && **found->second == step) return *found->second;
        return nullptr;
    };

    for (std::size_t start = 0; start < steps.size(); start += kChunkSize) {
        const std::size_t end = std::min(steps.size(), start + kChunkSize);
        Chunk chunk;
        chunk.reserve(end - start);
        for (std::size_t index = start; index < end; ++index) {
            Step step = reusable(index);
            chunk.push_back(step ? std::move(step) : std::make_shared<const Activity>(steps[index]));
        }
        const std::size_t number = start / kChunkSize;
        if (previous && number < previous->m_chunks.size() && *previous->m_chunks[number] == chunk) {
            snapshot.m_chunks.push_back(previous->m_chunks[number]); // same pointers: share the chunk too
        } else {
            snapshot.m_chunks.push_back(std::make_shared<const Chunk>(std::move(chunk)));
        }
    }
    return snapshot;
}

Workflow WorkflowSnapshot::workflow() const {
    Workflow workflow;
    workflow.raw = *m_raw;
    workflow.activities.reserve(m_stepCount);
    for (const auto& chunk : m_chunks)
        for (const Step& step : *chunk)
            workflow.activities.push_back(*step);
    return workflow;
}

bool WorkflowSnapshot::sameAs(const Workflow& workflow) const {
    if (m_stepCount != workflow.activities.size() || *m_raw != workflow.raw) return false;
    std::size_t index = 0;
    for (const auto& chunk : m_chunks)
        for (const Step& step : *chunk)
            if (!(*step == workflow.activities[index++])) return false;
    return true;
}

} // namespace vantrel
