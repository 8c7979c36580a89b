// App/TaskStore.h: the projects of the data folder, one workflow file each, held in memory.
#pragma once

#include "App/AppResources.h"
#include "VantrelCore/Document/Workflow.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Settings;

/// One project: a workflow document and the file it lives in. A plain value.
struct VantrelTask {
    /// Made afresh (a random UUID) for every task at every load and for every created task, so two
    /// loads of the same file give unequal tasks. Never written to disk.
    std::string id;
    /// The project's ".vantrel.json" file (an absolute path); fixed when the task is made.
    std::string url;
    Workflow workflow;
    /// The file's modification time when loaded or last written; the earliest representable time
    /// when it could not be read.
    std::chrono::system_clock::time_point modified;

    friend bool operator==(const VantrelTask&, const VantrelTask&) = default;
};

/// The projects in one folder: it lists, creates, writes, imports, exports and deletes their files and
/// is the only code that does. Every operation is synchronous file work that runs to its end; failures
/// that the user must hear of go to `lastError`, the others are silent (a file that does not load is
/// skipped and left untouched).
///
/// Thread: GUI thread.
class TaskStore : public QObject {
    Q_OBJECT

public:
    /// Project files above this size are skipped when loading and refused on import.
    static constexpr std::uint64_t kLargestProjectFile = std::uint64_t{100} << 20;

    /// Creates the folder when missing (mode 0700; a failure is ignored), loads it, and, when no project
    /// loads from it, copies the examples of `examplesFolder` in and loads again.
    explicit TaskStore(std::string folder, QString examplesFolder = AppResources::examplesFolder(),
                       QObject* parent = nullptr);
    TaskStore(const TaskStore&) = delete;
    TaskStore& operator=(const TaskStore&) = delete;

    /// The "Tasks" folder of the data folder (`VantrelPaths::root`).
    [[nodiscard]] static std::string defaultFolder(const Settings& settings);

    /// The projects: newest first after a load; a created task goes first and an updated one keeps
    /// its place.
    [[nodiscard]] const std::vector<VantrelTask>& tasks() const { return m_tasks; }
    /// The last failure the user should see; a success never clears it.
    [[nodiscard]] const std::optional<std::string>& lastError() const { return m_lastError; }
    /// Sets or clears the failure text (the notice bar clears it when dismissed).
    void setLastError(std::optional<std::string> text);
    [[nodiscard]] const std::string& folder() const { return m_folder; }

    /// Rebuilds `tasks` from the folder: every regular file whose name ends with ".vantrel.json"
    /// (exactly, case included), up to `kLargestProjectFile`, that decodes as a workflow; sorted by
    /// modification time, newest first, equal times in listing order. One `tasksChanged`.
    void load();
    /// Writes each ".vantrel.json" example as a new file of the same name (an existing file of that
    /// name is left alone), then loads. Does nothing when the examples folder does not exist.
    void seedExamples();
    /// A file in the folder for a workflow of this name that no file-system item occupies yet. The
    /// base name is the name with each of / : \ ? % * | " < > and every control character replaced by
    /// "-", trimmed of space separators and tabs, "Task" when nothing is left, else cut to its first
    /// 80 characters and then to at most 200 UTF-8 bytes on a character boundary. The file is the base
    /// name and ".vantrel.json", or the base name, a blank and 2, 3, … when taken. Only the disk is
    /// consulted.
    [[nodiscard]] std::string uniqueURL(std::string_view name) const;
    /// The base name `uniqueURL` makes of a name (the same rule for every file the user is offered a
    /// name for): reserved and control characters made "-", trimmed, "Task" when empty, cut to length.
    [[nodiscard]] static std::string safeBaseName(std::string_view name);

    /// Writes the workflow to a new file and puts its task first; nothing when writing failed (then
    /// `lastError` says why and `tasks` is unchanged).
    std::optional<VantrelTask> create(Workflow workflow);
    /// Writes the task's workflow to its file atomically. On failure sets `lastError` to
    /// "Could not save “name”: " and the reason, and gives false.
    bool write(const VantrelTask& task);
    /// Writes an edited copy of a stored task (same id) and replaces the stored task with it, keeping
    /// its place. False, with nothing written or changed, when no stored task has the id; false, with
    /// the stored task kept, when the write failed.
    bool update(VantrelTask task);
    /// How `edit` ended.
    enum class EditOutcome { notFound, unchanged, saved, failed };
    /// Edits the stored task's workflow in place and writes it, without copying the project (the
    /// model's undo history keeps what it needs to restore it). `change` edits the workflow and says
    /// whether it changed it; when it did not, nothing is written and it must have left the workflow
    /// as it was. When the write fails, `restore` must put the previous workflow back; `lastError` says
    /// why and the task keeps its modification time.
    EditOutcome edit(std::string_view id, const std::function<bool(Workflow&)>& change,
                     const std::function<void(Workflow&)>& restore);
    /// Moves the task's file to the trash and drops every task with its id. On failure sets
    /// `lastError` to "Could not move “name” to the Trash: " and the reason, and changes nothing.
    void remove(const VantrelTask& task);
    /// Copies a workflow file from anywhere into the folder as a new project named after its
    /// workflow. On failure sets `lastError` to "Could not import ", the file name, ": " and the
    /// reason, and gives nothing.
    std::optional<VantrelTask> importFile(std::string_view path);
    /// Writes the task's workflow to the destination atomically. On failure sets `lastError` to
    /// "Could not export: " and the reason.
    void exportTo(const VantrelTask& task, std::string_view destination);

Q_SIGNALS:
    void tasksChanged();
    void lastErrorChanged();

private:
    void fail(std::string text);

    std::string m_folder;
    QString m_examplesFolder;
    std::vector<VantrelTask> m_tasks;
    std::optional<std::string> m_lastError;
};

} // namespace vantrel
