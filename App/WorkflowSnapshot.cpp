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

bool sameValue(const JSONValue& a, const JSONValue& b, int depth);

// The same answer as JSON equality, recursive and without a work list: a step is a shallow tree, and
// comparing every step of a large project is most of the cost of an edit. Deep values go to the
// iterative comparison, which no depth exhausts.
bool sameObject(const JSONObject& a, const JSONObject& b, int depth) {
    if (a.size() != b.size()) return false;
    for (auto ai = a.begin(), bi = b.begin(); ai != a.end(); ++ai, ++bi) {
        if (ai->first != bi->first || !sameValue(ai->second, bi->second, depth + 1)) return false;
    }
    return true;
}

bool sameValue(const JSONValue& a, const JSONValue& b, int depth) {
    constexpr int kDeepest = 32;
    if (depth > kDeepest) return a == b;
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case JSONValue::Kind::string:
        return *a.asString() == *b.asString();
    case JSONValue::Kind::number:
        return *a.asNumber() == *b.asNumber(); // 0 == -0, NaN != NaN, as JSON equality says
    case JSONValue::Kind::boolean:
        return *a.asBool() == *b.asBool();
    case JSONValue::Kind::object:
        return sameObject(*a.asObject(), *b.asObject(), depth);
    case JSONValue::Kind::array: {
        const JSONValue::Array& l = *a.asArray();
        const JSONValue::Array& r = *b.asArray();
        if (l.size() != r.size()) return false;
        for (std::size_t i = 0; i < l.size(); ++i)
            if (!sameValue(l[i], r[i], depth + 1)) return false;
        return true;
    }
    case JSONValue::Kind::null:
        return true;
    }
    return false;
}

bool sameStep(const Activity& a, const Activity& b) {
    return sameObject(a.raw(), b.raw(), 0);
}

} // namespace

WorkflowSnapshot WorkflowSnapshot::make(const Workflow& workflow, const WorkflowSnapshot* previous) {
    WorkflowSnapshot snapshot;
    snapshot.m_raw = previous && sameObject(*previous->m_raw, workflow.raw, 0)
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
        const std::string* id = rawId(step);
        if (const Step* same = previousStep(index)) {
            if (sameStep(**same, step)) return *same;
            // The same step, changed: nothing earlier to reuse. Only a step that moved is looked up.
            const std::string* sameId = rawId(**same);
            if (id && sameId && *id == *sameId) return nullptr;
        }
        if (!previous || !id) return nullptr;
        if (!byIdBuilt) {
            for (const auto& chunk : previous->m_chunks)
                for (const Step& old : *chunk)
                    if (const std::string* oldId = rawId(*old)) byId.emplace(*oldId, &old);
            byIdBuilt = true;
        }
        const auto found = byId.find(*id);
        if (found != byId.end() && sameStep(**found->second, step)) return *found->second;
        return nullptr;
    };

    for (std::size_t start = 0; start < steps.size(); start += kChunkSize) {
        const std::size_t end = std::min(steps.size(), start + kChunkSize);
        const std::size_t number = start / kChunkSize;
        // Most chunks are untouched: compared in place and shared whole, with no pointer copied.
        const auto& old =
            previous && number < previous->m_chunks.size() ? previous->m_chunks[number] : nullptr;
        if (old && old->size() == end - start &&
            std::equal(old->begin(), old->end(), steps.begin() + static_cast<std::ptrdiff_t>(start),
                       [](const Step& kept, const Activity& step) { return sameStep(*kept, step); })) {
            snapshot.m_chunks.push_back(old);
            continue;
        }
        Chunk chunk;
        chunk.reserve(end - start);
        for (std::size_t index = start; index < end; ++index) {
            Step step = reusable(index);
            chunk.push_back(step ? std::move(step) : std::make_shared<const Activity>(steps[index]));
        }
        snapshot.m_chunks.push_back(std::make_shared<const Chunk>(std::move(chunk)));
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

bool WorkflowSnapshot::sharesAll(const WorkflowSnapshot& other) const {
    return m_raw == other.m_raw && m_stepCount == other.m_stepCount && m_chunks == other.m_chunks;
}

bool WorkflowSnapshot::sameAs(const Workflow& workflow) const {
    if (m_stepCount != workflow.activities.size() || !sameObject(*m_raw, workflow.raw, 0)) return false;
    std::size_t index = 0;
    for (const auto& chunk : m_chunks)
        for (const Step& step : *chunk)
            if (!sameStep(*step, workflow.activities[index++])) return false;
    return true;
}

} // namespace vantrel
