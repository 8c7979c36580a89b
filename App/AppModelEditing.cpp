// App/AppModelEditing.cpp: every change to a workflow, with coalesced undo snapshots, redo and saving.
#include "App/AppModel.h"
#include "VantrelCore/Document/StepTree.h"

#include <QtCore/QString>

#include <cassert>
#include <unordered_set>
#include <utility>

namespace vantrel {

void AppModel::update(const std::string& taskId, const Mutation& mutation) {
    const VantrelTask* before = storedTask(taskId);
    if (!before) return;
    VantrelTask after = *before;
    mutation(after.workflow);
    if (after.workflow == before->workflow) return;

    const TimePoint now = m_clock();
    StackPair& stacks = m_stacks[taskId];
    // An interval of 0.8 s exactly still coalesces, and so does a negative one after a clock change.
    const bool coalesce =
        m_lastUndoPush && now - *m_lastUndoPush <= kCoalescingInterval && !stacks.undo.empty();
    std::optional<WorkflowSnapshot> snapshot;
    if (!coalesce) {
        snapshot =
            WorkflowSnapshot::make(before->workflow, stacks.undo.empty() ? nullptr : &stacks.undo.back());
    }
    // `before` points into the store's list, which the update replaces: nothing reads it after this.
    if (!m_store->update(std::move(after))) return; // the store says why; the history stays as it was

    if (snapshot) {
        stacks.undo.push_back(std::move(*snapshot));
        if (stacks.undo.size() > kUndoLimit) stacks.undo.erase(stacks.undo.begin());
    }
    m_lastUndoPush = now;
    stacks.redo.clear();
    Q_EMIT undoStateChanged(QString::fromStdString(taskId));
}

bool AppModel::canUndo(const std::string& taskId) const {
    return undoDepth(taskId) > 0;
}

bool AppModel::canRedo(const std::string& taskId) const {
    return redoDepth(taskId) > 0;
}

std::size_t AppModel::undoDepth(const std::string& taskId) const {
    const auto found = m_stacks.find(taskId);
    return found == m_stacks.end() ? 0 : found->second.undo.size();
}

std::size_t AppModel::redoDepth(const std::string& taskId) const {
    const auto found = m_stacks.find(taskId);
    return found == m_stacks.end() ? 0 : found->second.redo.size();
}

Workflow AppModel::undoSnapshot(const std::string& taskId, std::size_t index) const {
    assert(index < undoDepth(taskId) && "no such undo snapshot");
    return m_stacks.at(taskId).undo[index].workflow();
}

Workflow AppModel::redoSnapshot(const std::string& taskId, std::size_t index) const {
    assert(index < redoDepth(taskId) && "no such redo snapshot");
    return m_stacks.at(taskId).redo[index].workflow();
}

void AppModel::undo(const std::string& taskId) {
    restore(taskId, true);
}

void AppModel::redo(const std::string& taskId) {
    restore(taskId, false);
}

void AppModel::restore(const std::string& taskId, bool fromUndo) {
    if (busy()) return;
    const auto stacks = m_stacks.find(taskId);
    if (stacks == m_stacks.end()) return;
    std::vector<WorkflowSnapshot>& source = fromUndo ? stacks->second.undo : stacks->second.redo;
    std::vector<WorkflowSnapshot>& target = fromUndo ? stacks->second.redo : stacks->second.undo;
    if (source.empty()) return;
    const VantrelTask* current = storedTask(taskId);
    if (!current) return;

    const WorkflowSnapshot& restored = source.back();
    WorkflowSnapshot kept = WorkflowSnapshot::make(current->workflow, &restored);
    VantrelTask task = *current;
    task.workflow = restored.workflow();
    if (!m_store->update(std::move(task))) return; // both stacks stay as they were

    source.pop_back();
    target.push_back(std::move(kept)); // not capped: only edits trim the history
    m_lastUndoPush.reset();
    Q_EMIT undoStateChanged(QString::fromStdString(taskId));
}

void AppModel::deleteSelection(const std::string& taskId) {
    if (busy() || m_selectedStepIDs.empty()) return;
    const std::set<std::string> ids = m_selectedStepIDs;
    update(taskId, [&](Workflow& workflow) {
        // A child whose container went first is simply not found any more.
        for (const std::string& id : ids)
            (void)removeStep(workflow.activities, id);
    });
    setSelectedStepID(std::nullopt);
}

void AppModel::setSelectionEnabled(const std::string& taskId, bool enabled) {
    const std::set<std::string> ids = m_selectedStepIDs;
    update(taskId, [&](Workflow& workflow) {
        modifySteps(workflow.activities, std::unordered_set<std::string>(ids.begin(), ids.end()),
                    [&](Activity& step) { step.setEnabled(enabled); });
    });
}

} // namespace vantrel
