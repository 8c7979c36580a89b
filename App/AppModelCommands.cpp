// App/AppModelCommands.cpp: the visual-group commands and the project commands, with their panels,
// alerts and notices.
#include "App/AppModel.h"
#include "App/UiServices.h"
#include "VantrelCore/Document/GroupFile.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"

#include <exception>
#include <system_error>
#include <utility>

namespace vantrel {

namespace {

constexpr std::string_view kGroupFileSuffix = ".vantrelgroup.json";

} // namespace

void AppModel::noteError(const std::exception& error) {
    setNotice(WorkflowRunner::describe(error));
}

void AppModel::groupSelection(const std::string& taskId) {
    if (busy() || m_selectedStepIDs.empty()) return;
    const std::set<std::string> ids = m_selectedStepIDs;
    const std::optional<std::string> parent = m_focusedGroupID;
    const int depth = maxGroupDepth();
    std::optional<std::string> refusal;
    // Grouped from the store's copy as it is now, so an edit made since the view last refreshed stays.
    update(taskId, [&](Workflow& workflow) {
        try {
            (void)workflow.createGroup(ids, parent, depth); // a refusal leaves the document unchanged
        } catch (const std::exception& error) {
            refusal = WorkflowRunner::describe(error);
        }
    });
    if (refusal) setNotice(std::move(refusal));
}

void AppModel::ungroup(const std::string& taskId, const std::string& groupId) {
    const VantrelTask* task = storedTask(taskId);
    std::optional<std::string> parent;
    if (task) {
        if (const std::optional<VisualGroup> group = task->workflow.group(groupId)) parent = group->parentId;
    }
    update(taskId, [&](Workflow& workflow) { workflow.ungroup(groupId); });
    if (m_focusedGroupID == groupId) setFocusedGroup(std::move(parent), {});
}

void AppModel::exportGroup(const std::string& taskId, const std::string& groupId) {
    const VantrelTask* task = storedTask(taskId);
    if (!task) return;
    std::string data;
    std::string name = "Group";
    try {
        data = task->workflow.exportGroup(groupId);
        if (const std::optional<VisualGroup> group = task->workflow.group(groupId)) name = group->name;
    } catch (const std::exception& error) {
        noteError(error);
        return;
    }
    // A group name may hold "/" or control characters, which no file name can.
    const std::optional<std::string> path =
        m_ui.chooseFileToSave({TaskStore::safeBaseName(name) + std::string(kGroupFileSuffix), {}});
    if (!path || path->empty()) return;
    try {
        writeFileAtomically(*path, data);
    } catch (const std::system_error& error) {
        noteError(error);
    }
}

void AppModel::importGroup(const std::string& taskId) {
    if (busy()) return;
    const std::vector<std::string> paths = m_ui.chooseFilesToOpen(
        {"Choose an exported Vantrel group (.vantrelgroup.json)", std::string(kJSONFilter), false});
    if (paths.empty() || paths.front().empty()) return;

    Workflow file;
    try {
        // Reads at most one byte more than a group file may hold, whatever size the file claims.
        file = readGroupFile(paths.front());
    } catch (const std::exception& error) {
        noteError(error);
        return;
    }
    const VantrelTask* task = storedTask(taskId);
    if (!task) return;
    const std::vector<std::string> missing = task->workflow.missingVariables(file);
    bool createMissing = false;
    if (!missing.empty()) {
        std::string informative = "These variables are required by the imported group:\n\n";
        for (const std::string& name : missing)
            informative += name + "\n";
        informative +=
            "\nCreate all uses definitions from the group file. Ignore keeps references without creating "
            "variables.";
        const std::optional<std::size_t> answer =
            m_ui.showAlert({"Missing variables", std::move(informative), {"Create all", "Ignore", "Cancel"}});
        if (answer != 0u && answer != 1u) return;
        createMissing = answer == 0u;
    }
    const int depth = maxGroupDepth();
    std::optional<std::string> refusal;
    // Imported into the store's copy as it is now, so an edit made since the view last refreshed stays.
    update(taskId, [&](Workflow& workflow) {
        try {
            workflow.importGroup(file, createMissing, depth); // checks everything before it changes anything
        } catch (const std::exception& error) {
            refusal = WorkflowRunner::describe(error);
        }
    });
    if (refusal) setNotice(std::move(refusal));
}

std::optional<VantrelTask> AppModel::newTask(bool openEditor) {
    if (busy()) return std::nullopt;
    const std::string name = "New Workflow " + std::to_string(m_store->tasks().size() + 1);
    std::optional<VantrelTask> task = m_store->create(Workflow(name));
    if (!task) return std::nullopt;
    select(task->id);
    if (openEditor && m_mode != editingMode()) {
        m_mode = editingMode();
        Q_EMIT modeChanged();
    }
    return task;
}

void AppModel::duplicate(const std::string& taskId) {
    const VantrelTask* task = storedTask(taskId);
    if (!task) return;
    Workflow copy = task->workflow;
    copy.setName(task->workflow.name() + " copy");
    for (Activity& step : copy.activities)
        step = step.duplicated();
    if (const std::optional<VantrelTask> created = m_store->create(std::move(copy))) select(created->id);
}

void AppModel::importTasks() {
    const std::vector<std::string> paths = m_ui.chooseFilesToOpen(
        {"Choose Orvo Vantrel workflow files (.vantrel.json)", std::string(kJSONFilter), true});
    for (const std::string& path : paths) {
        if (const std::optional<VantrelTask> imported = m_store->importFile(path)) select(imported->id);
    }
}

void AppModel::exportTask(const std::string& taskId) {
    const VantrelTask* task = storedTask(taskId);
    if (!task) return;
    const std::optional<std::string> path =
        m_ui.chooseFileToSave({lastPathComponent(task->url), std::string(kJSONFilter)});
    if (!path || path->empty()) return;
    // The panel may have run an event loop: look the task up again rather than trust the pointer.
    if (const VantrelTask* current = storedTask(taskId)) m_store->exportTo(*current, *path);
}

void AppModel::deleteTask(const std::string& taskId) {
    const VantrelTask* task = storedTask(taskId);
    if (!task) return;
    const std::optional<std::size_t> answer =
        m_ui.showAlert({"Move \u201C" + task->workflow.name() + "\u201D to the Trash?",
                        "You can restore it from the Trash.",
                        {"Move to Trash", "Cancel"}});
    if (answer != 0u) return;
    task = storedTask(taskId);
    if (!task) return;
    const VantrelTask removed = *task;
    m_store->remove(removed);
    // A failed move leaves the project in the list, and then nothing else changes either.
    if (storedTask(taskId)) return;
    if (m_selection == taskId) {
        m_selection = m_store->tasks().empty() ? std::nullopt : std::optional(m_store->tasks().front().id);
        Q_EMIT selectionChanged();
        setSelectedStepID(std::nullopt);
    }
    if (m_store->tasks().empty() && m_mode != VantrelMode::home) {
        m_mode = VantrelMode::home;
        Q_EMIT modeChanged();
    }
}

} // namespace vantrel
