// Document/StepTree.cpp: pre-order and level-first searches over nested step lists.
#include "VantrelCore/Document/StepTree.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>

namespace vantrel {
namespace {

// Level-first search: the whole list is looked through before any child list. `act` gets the list
// and the index of the match and returns the result; a result without a value means "not done here"
// and stops the search (a move out of range is not retried deeper).
template <typename Result, typename Act>
std::optional<Result> levelFirst(StepList& steps, std::string_view id, const Act& act, bool& stop) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].id() == id) {
            stop = true;
            return act(steps, i);
        }
    }
    for (Activity& step : steps) {
        for (std::string_view key : step.presentChildKeys()) {
            if (isShadowedAlias(step, key)) continue;
            StepList list = step.children(key);
            std::optional<Result> result = levelFirst<Result>(list, id, act, stop);
            if (result) {
                step.setChildren(key, list);
                return result;
            }
            if (stop) return std::nullopt;
        }
    }
    return std::nullopt;
}

template <typename Result, typename Act>
std::optional<Result> levelFirst(StepList& steps, std::string_view id, const Act& act) {
    bool stop = false;
    return levelFirst<Result>(steps, id, act, stop);
}

bool insertAt(StepList& steps, Activity step, std::string_view id, std::size_t after) {
    auto inserted = levelFirst<bool>(steps, id, [&](StepList& list, std::size_t i) -> std::optional<bool> {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + after), std::move(step));
        return true;
    });
    return inserted.has_value();
}

void appendFlattened(const StepList& steps, StepList& out) {
    for (const Activity& step : steps) {
        out.push_back(step);
        for (std::string_view key : step.presentChildKeys()) {
            if (!isShadowedAlias(step, key)) appendFlattened(step.children(key), out);
        }
    }
}

bool modifyFirstOfEach(StepList& steps, std::unordered_set<std::string>& ids,
                       const std::function<void(Activity&)>& change) {
    bool changed = false;
    for (Activity& step : steps) {
        if (ids.empty()) break;
        if (ids.erase(step.id()) != 0) {
            change(step);
            changed = true;
        }
        for (std::string_view key : step.presentChildKeys()) {
            if (ids.empty()) break;
            if (isShadowedAlias(step, key)) continue;
            StepList list = step.children(key);
            if (modifyFirstOfEach(list, ids, change)) {
                step.setChildren(key, list);
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace

bool modifyStep(StepList& steps, std::string_view id, const std::function<void(Activity&)>& change) {
    for (Activity& step : steps) {
        if (step.id() == id) {
            change(step);
            return true;
        }
        for (std::string_view key : step.presentChildKeys()) {
            if (isShadowedAlias(step, key)) continue;
            StepList list = step.children(key);
            if (modifyStep(list, id, change)) {
                step.setChildren(key, list);
                return true;
            }
        }
    }
    return false;
}

void modifySteps(StepList& steps, std::unordered_set<std::string> ids,
                 const std::function<void(Activity&)>& change) {
    (void)modifyFirstOfEach(steps, ids, change);
}

std::optional<Activity> findStep(const StepList& steps, std::string_view id) {
    for (const Activity& step : steps) {
        if (step.id() == id) return step;
        for (std::string_view key : step.presentChildKeys()) {
            if (isShadowedAlias(step, key)) continue;
            if (auto found = findStep(step.children(key), id)) return found;
        }
    }
    return std::nullopt;
}

std::optional<Activity> removeStep(StepList& steps, std::string_view id) {
    return levelFirst<Activity>(steps, id, [](StepList& list, std::size_t i) -> std::optional<Activity> {
        Activity removed = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return removed;
    });
}

bool insertStepAfter(StepList& steps, Activity step, std::string_view id) {
    return insertAt(steps, std::move(step), id, 1);
}

bool insertStepBefore(StepList& steps, Activity step, std::string_view id) {
    return insertAt(steps, std::move(step), id, 0);
}

bool appendStep(StepList& steps, Activity step, std::string_view containerId, std::string_view branch) {
    return modifyStep(steps, containerId, [&](Activity& container) {
        // The list is written back under the key it was read from: "children" reads the "activities"
        // array when there is one, and writing that list over a "children" array beside it would
        // lose the steps stored there.
        const std::string_view key = isShadowedAlias(container, branch) ? "activities" : branch;
        StepList list = container.children(key);
        list.push_back(std::move(step));
        container.setChildren(key, list);
    });
}

bool moveStep(StepList& steps, std::string_view id, std::int64_t offset) {
    auto moved = levelFirst<bool>(steps, id, [offset](StepList& list, std::size_t i) -> std::optional<bool> {
        // Compared without forming i + offset, so no offset can overflow.
        const auto index = static_cast<std::int64_t>(i);
        const auto size = static_cast<std::int64_t>(list.size());
        if (offset < -index || offset >= size - index) return std::nullopt;
        std::swap(list[i], list[static_cast<std::size_t>(index + offset)]);
        return true;
    });
    return moved.has_value();
}

bool isShadowedAlias(const Activity& step, std::string_view key) {
    if (key != "children") return false;
    const JSONValue* activities = step.raw().find("activities");
    return activities && activities->isArray();
}

StepList flattened(const StepList& steps) {
    StepList out;
    appendFlattened(steps, out);
    return out;
}

} // namespace vantrel
