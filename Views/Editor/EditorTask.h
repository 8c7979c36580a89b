// Views/Editor/EditorTask.h: the editor's way to its project, looked up by id at each use.
#pragma once

#include <string_view>

namespace vantrel {

class TaskStore;
struct VantrelTask;

/// The stored project with the task id, or null once it is gone. Views keep the id, never a copy of
/// the project, and look it up whenever the store publishes a change.
[[nodiscard]] const VantrelTask* editorTask(const TaskStore& store, std::string_view taskId);

} // namespace vantrel
