// App/AppModelEditing.cpp: every change to a workflow, with coalesced undo snapshots, redo and saving.
#include "App/AppModel.h"
#include "VantrelCore/Document/StepTree.h"

#include <QtCore/QString>

#include <cassert>
#include <unordered_set>
#include <utility>

namespace vantrel {

namespace {

// Marks the model's own save for the life of the object, so the store's change signal is not taken
// for a change by another road.
class SavingEdit {
public:
    explicit SavingEdit(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~SavingEdit() { m_flag = false; }
    SavingEdit(const SavingEdit&) = delete;
    SavingEdit& operator=(const SavingEdit&) = delete;

private:
    bool& m_flag;
};

// Puts the workflow of the snapshot back into the stored copy unless dismissed.
class PutBack {
public:
    PutBack(Workflow& workflow, const WorkflowSnapshot& snapshot)
        : m_workflow(workflow)
        , m_snapshot(snapshot) {}
    ~PutBack() {
        if (m_armed) m_workflow = m_snapshot.workflow();
    }
    PutBack(const PutBack&) = delete;
    PutBack& operator=(const PutBack&) = delete;
    void dismiss() const { m_armed = false; }

private:
    Workflow& m_workflow;
    const WorkflowSnapshot& m_snapshot;
    mutable bool m_armed = true;
};

} // namespace

WorkflowSnapshot& AppModel::currentCopy(const VantrelTask& task) {
    const auto found = m_current.find(task.id);
    if (found != m_current.end()) return found->second;
    // Made against the latest undo snapshot, so the two share what they have in common.
    const auto stacks = m_stacks.find(task.id);
    const WorkflowSnapshot* latest =
        stacks != m_stacks.end() && !stacks->second.undo.empty() ? &stacks->second.undo.back() : nullptr;
    return m_current.emplace(task.id, WorkflowSnapshot::make(task.workflow, latest)).first->second;
}

void AppModel::update(const std::string& taskId, const Mutation& mutation) {
    (void)applyUpdate(taskId, mutation);
}

TaskStore::EditOutcome AppModel::applyUpdate(const std::string& taskIdArgument, const Mutation& mutation) {
    // The save tells the views, and a view may change the text the caller named the project with (its
    // own member): the history is kept under the id as it was given.
    const std::string taskId = taskIdArgument;
    const VantrelTask* stored = storedTask(taskId);
    if (!stored) return TaskStore::EditOutcome::notFound;
    const WorkflowSnapshot before = currentCopy(*stored); // shares every part: no copy of the project
    std::optional<WorkflowSnapshot> after;
    const SavingEdit saving(m_savingEdit);
    // The store's own copy is edited in place; the snapshot of it, made against `before`, reuses every
    // equal step, so it shares all of `before`'s parts exactly when nothing changed.
    const TaskStore::EditOutcome outcome = m_store->edit(
        taskId,
        [&](Workflow& workflow) {
            const PutBack putBack(workflow, before); // a mutation that throws leaves the project as it was
            mutation(workflow);
            after = WorkflowSnapshot::make(workflow, &before);
            putBack.dismiss();
            return !after->sharesAll(before);
        },
        [&](Workflow& workflow) { workflow = before.workflow(); });
    if (outcome != TaskStore::EditOutcome::saved)
        return outcome; // a failed save leaves the history as it was

    const TimePoint now = m_clock();
    StackPair& stacks = m_stacks[taskId];
    // An interval of 0.8 s exactly still coalesces, and so does a negative one after a clock change.
    const bool coalesce =
        m_lastUndoPush && now - *m_lastUndoPush <= kCoalescingInterval && !stacks.undo.empty();
    if (!coalesce) {
        stacks.undo.push_back(before);
        if (stacks.undo.size() > kUndoLimit) stacks.undo.erase(stacks.undo.begin());
    }
    m_current.insert_or_assign(taskId, std::move(*after));
    m_lastUndoPush = now;
    stacks.redo.clear();
    Q_EMIT undoStateChanged(QString::fromStdString(taskId));
    return outcome;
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

    WorkflowSnapshot kept = currentCopy(*current);
    bool saved = false;
    {
        const SavingEdit saving(m_savingEdit);
        saved = m_store->update({current->id, current->url, source.back().workflow(), current->modified});
    }
    if (!saved) return; // both stacks stay as they were

    m_current.insert_or_assign(taskId, source.back());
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

void AppModel::deleteFocusedStep() {
    if (busy() || !m_selection || !m_selectedStepID) return;
    const std::string taskId = *m_selection;
    const std::string stepId = *m_selectedStepID;
    // The focused step may sit inside a loop or a condition: the command deletes the step the
    // inspector shows, wherever it stands.
    update(taskId, [&](Workflow& workflow) { (void)removeStep(workflow.activities, stepId); });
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
