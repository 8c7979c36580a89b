// App/WorkflowSnapshot.cpp: making snapshots that reuse the equal steps of an earlier one, at any depth.
#include "App/WorkflowSnapshot.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vantrel {

namespace {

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

} // namespace

struct WorkflowSnapshot::Node {
    /// The step; for a step with child lists, the step without them. A top-level step without child
    /// lists shares its object with the workflow the node was made of.
    Activity step;
    /// The child lists held apart, in the order of their keys, each step a node of its own.
    std::vector<std::pair<std::string_view, std::vector<std::shared_ptr<const Node>>>> lists;
};

namespace {

using Node = WorkflowSnapshot::Node;
using NodePtr = std::shared_ptr<const Node>;

// A member held apart: one of the child-list keys holding an array of step objects only. Any other
// member (another array, a list with something else in it) stays in the step's object.
std::optional<std::string_view> listKey(const JSONObject::Member& member) {
    const auto key = std::find(Activity::childKeys.begin(), Activity::childKeys.end(), member.first);
    if (key == Activity::childKeys.end()) return std::nullopt;
    const JSONValue::Array* elements = member.second.asArray();
    if (!elements) return std::nullopt;
    for (const JSONValue& element : *elements)
        if (!element.isObject()) return std::nullopt;
    return *key;
}

const std::string* objectId(const JSONObject& object) {
    const JSONValue* id = object.find("id");
    return id ? id->asString() : nullptr;
}

bool sameNode(const Node& node, const JSONObject& object) {
    if (node.lists.empty()) return sameObject(node.step.raw(), object, 0);
    const JSONObject& shell = node.step.raw();
    if (object.size() != shell.size() + node.lists.size()) return false;
    auto kept = shell.begin();
    std::size_t list = 0;
    for (const auto& [key, value] : object) {
        if (list < node.lists.size() && key == node.lists[list].first) {
            const JSONValue::Array* elements = value.asArray();
            const std::vector<NodePtr>& nodes = node.lists[list].second;
            if (!elements || elements->size() != nodes.size()) return false;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                const JSONObject* element = (*elements)[i].asObject();
                if (!element || !sameNode(*nodes[i], *element)) return false;
            }
            ++list;
        } else {
            if (kept == shell.end() || kept->first != key || !sameValue(kept->second, value, 1)) return false;
            ++kept;
        }
    }
    return list == node.lists.size() && kept == shell.end();
}

NodePtr makeNode(const JSONObject& object, const Activity* whole, const Node* previous);

// The nodes of one child list, reusing those of the same list in the earlier node: an edit changes few
// steps, mostly in place, so the step at the same position is tried first, and only when that fails
// (steps inserted or removed before it) the earlier list's steps by id. A changed step of the same id
// becomes a new node that reuses its own unchanged children in turn.
std::vector<NodePtr> makeList(const JSONValue::Array& elements, const std::vector<NodePtr>* previous) {
    std::vector<NodePtr> nodes;
    nodes.reserve(elements.size());
    std::unordered_map<std::string_view, const NodePtr*> byId;
    bool byIdBuilt = false;
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const JSONObject& element = *elements[index].asObject();
        const std::string* id = objectId(element);
        const Node* earlier = nullptr;
        if (previous && index < previous->size()) {
            const NodePtr& same = (*previous)[index];
            if (sameNode(*same, element)) {
                nodes.push_back(same);
                continue;
            }
            const std::string* sameId = objectId(same->step.raw());
            if (id && sameId && *id == *sameId) earlier = same.get();
        }
        if (!earlier && previous && id) {
            if (!byIdBuilt) {
                for (const NodePtr& old : *previous)
                    if (const std::string* oldId = objectId(old->step.raw())) byId.emplace(*oldId, &old);
                byIdBuilt = true;
            }
            const auto found = byId.find(*id);
            if (found != byId.end()) {
                if (sameNode(**found->second, element)) {
                    nodes.push_back(*found->second);
                    continue;
                }
                earlier = found->second->get();
            }
        }
        nodes.push_back(makeNode(element, nullptr, earlier));
    }
    return nodes;
}

// A new node for the step object, sharing with `previous` (an earlier node of the same step) the nodes
// of every unchanged child. `whole`, when given, is the step itself, whose object a node without child
// lists shares instead of copying it.
NodePtr makeNode(const JSONObject& object, const Activity* whole, const Node* previous) {
    auto node = std::make_shared<Node>();
    std::vector<JSONObject::Member> kept;
    for (const JSONObject::Member& member : object) {
        const std::optional<std::string_view> key = listKey(member);
        if (!key) continue;
        const std::vector<NodePtr>* earlier = nullptr;
        if (previous) {
            for (const auto& [oldKey, oldList] : previous->lists)
                if (oldKey == *key) earlier = &oldList;
        }
        node->lists.emplace_back(*key, makeList(*member.second.asArray(), earlier));
    }
    if (node->lists.empty()) {
        if (whole) {
            node->step = *whole;
        } else {
            node->step.setRaw(object);
        }
        return node;
    }
    kept.reserve(object.size() - node->lists.size());
    std::size_t list = 0;
    for (const JSONObject::Member& member : object) {
        if (list < node->lists.size() && member.first == node->lists[list].first) {
            ++list;
            continue;
        }
        kept.push_back(member);
    }
    node->step.setRaw(JSONObject::fromMembers(std::move(kept)));
    return node;
}

// The step object a node stands for, rebuilt with its child lists.
JSONObject objectOf(const Node& node) {
    if (node.lists.empty()) return node.step.raw();
    std::vector<JSONObject::Member> members(node.step.raw().begin(), node.step.raw().end());
    members.reserve(members.size() + node.lists.size());
    for (const auto& [key, nodes] : node.lists) {
        JSONValue::Array elements;
        elements.reserve(nodes.size());
        for (const NodePtr& child : nodes)
            elements.emplace_back(objectOf(*child));
        members.emplace_back(std::string(key), JSONValue(std::move(elements)));
    }
    return JSONObject::fromMembers(std::move(members));
}

} // namespace

WorkflowSnapshot WorkflowSnapshot::make(const Workflow& workflow, const WorkflowSnapshot* previous) {
    WorkflowSnapshot snapshot;
    snapshot.m_raw = previous && sameObject(*previous->m_raw, workflow.raw, 0)
                         ? previous->m_raw
                         : std::make_shared<const JSONObject>(workflow.raw);
    const std::vector<Activity>& steps = workflow.activities;
    snapshot.m_stepCount = steps.size();

    // As in a child list: the step at the same position first, then the earlier snapshot's steps by id.
    std::unordered_map<std::string_view, const NodePtr*> byId;
    bool byIdBuilt = false;
    auto previousNode = [&](std::size_t index) -> const NodePtr* {
        if (!previous || index >= previous->m_stepCount) return nullptr;
        return &(*previous->m_chunks[index / kChunkSize])[index % kChunkSize];
    };
    auto nodeFor = [&](std::size_t index) -> NodePtr {
        const Activity& step = steps[index];
        const std::string* id = objectId(step.raw());
        const Node* earlier = nullptr;
        if (const NodePtr* same = previousNode(index)) {
            if (sameNode(**same, step.raw())) return *same;
            const std::string* sameId = objectId((*same)->step.raw());
            if (id && sameId && *id == *sameId) earlier = same->get();
        }
        if (!earlier && previous && id) {
            if (!byIdBuilt) {
                for (const auto& chunk : previous->m_chunks)
                    for (const NodePtr& old : *chunk)
                        if (const std::string* oldId = objectId(old->step.raw())) byId.emplace(*oldId, &old);
                byIdBuilt = true;
            }
            const auto found = byId.find(*id);
            if (found != byId.end()) {
                if (sameNode(**found->second, step.raw())) return *found->second;
                earlier = found->second->get();
            }
        }
        return makeNode(step.raw(), &step, earlier);
    };

    for (std::size_t start = 0; start < steps.size(); start += kChunkSize) {
        const std::size_t end = std::min(steps.size(), start + kChunkSize);
        const std::size_t number = start / kChunkSize;
        // Most chunks are untouched: compared in place and shared whole, with no pointer copied.
        const auto& old =
            previous && number < previous->m_chunks.size() ? previous->m_chunks[number] : nullptr;
        if (old && old->size() == end - start &&
            std::equal(
                old->begin(), old->end(), steps.begin() + static_cast<std::ptrdiff_t>(start),
                [](const NodePtr& kept, const Activity& step) { return sameNode(*kept, step.raw()); })) {
            snapshot.m_chunks.push_back(old);
            continue;
        }
        Chunk chunk;
        chunk.reserve(end - start);
        for (std::size_t index = start; index < end; ++index)
            chunk.push_back(nodeFor(index));
        snapshot.m_chunks.push_back(std::make_shared<const Chunk>(std::move(chunk)));
    }
    return snapshot;
}

Workflow WorkflowSnapshot::workflow() const {
    Workflow workflow;
    workflow.raw = *m_raw;
    workflow.activities.reserve(m_stepCount);
    for (const auto& chunk : m_chunks) {
        for (const NodePtr& node : *chunk) {
            if (node->lists.empty()) {
                workflow.activities.push_back(node->step);
            } else {
                Activity& step = workflow.activities.emplace_back();
                step.setRaw(objectOf(*node));
            }
        }
    }
    return workflow;
}

bool WorkflowSnapshot::sharesAll(const WorkflowSnapshot& other) const {
    return m_raw == other.m_raw && m_stepCount == other.m_stepCount && m_chunks == other.m_chunks;
}

bool WorkflowSnapshot::sameAs(const Workflow& workflow) const {
    if (m_stepCount != workflow.activities.size() || !sameObject(*m_raw, workflow.raw, 0)) return false;
    std::size_t index = 0;
    for (const auto& chunk : m_chunks)
        for (const NodePtr& node : *chunk)
            if (!sameNode(*node, workflow.activities[index++].raw())) return false;
    return true;
}

} // namespace vantrel
