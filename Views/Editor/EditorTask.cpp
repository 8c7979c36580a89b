// Views/Editor/EditorTask.cpp: finding the editor's project in the store.
#include "Views/Editor/EditorTask.h"

#include "App/TaskStore.h"

#include <algorithm>

namespace vantrel {

const VantrelTask* editorTask(const TaskStore& store, std::string_view taskId) {
    const auto& tasks = store.tasks();
    const auto found =
        std::find_if(tasks.begin(), tasks.end(), [&](const VantrelTask& t) { return t.id == taskId; });
    return found == tasks.end() ? nullptr : &*found;
}

} // namespace vantrel
