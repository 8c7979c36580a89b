// tests/Views/EditorFixture.h: a real application model over a temporary data folder, the view context
// over its store, and project files written before the model loads them, for the editor's widget tests.
#pragma once

#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/TemporaryFolder.h"
#include "Views/Shell/ViewContext.h"

#include <QtCore/QSettings>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace vantrel::viewtest {

/// A workflow document named `name` with the step objects, variables and groups given as JSON text.
inline std::string projectJSON(std::string_view name, std::string_view steps, std::string_view variables = "",
                               std::string_view groups = "") {
    return R"({"format":"orvo-vantrel-workflow","version":1,"name":")" + std::string(name) +
           R"(","variables":[)" + std::string(variables) + R"(],"visualGroups":[)" + std::string(groups) +
           R"(],"activities":[)" + std::string(steps) + "]}";
}

class EditorFixture : public testing::Test {
protected:
    EditorFixture() {
        auto store = std::make_unique<QSettings>(QString::fromStdString(m_folder / "settings.ini"),
                                                 QSettings::IniFormat);
        store->setValue(QStringLiteral("dataFolder"), QString::fromStdString(m_folder.path()));
        settings = std::make_unique<Settings>(std::move(store));
        std::filesystem::create_directories(tasksFolder());
    }

    [[nodiscard]] std::string tasksFolder() const { return m_folder / "Tasks"; }

    /// Writes a project file; call before `makeModel`.
    void writeProject(std::string_view fileName, const std::string& json) {
        std::ofstream(tasksFolder() + "/" + std::string(fileName) + ".vantrel.json") << json;
    }

    /// The model over the projects written so far, and the view context over its store.
    AppModel& makeModel() {
        auto taskStore = std::make_unique<TaskStore>(tasksFolder(), QStringLiteral("/nonexistent-examples"));
        model = std::make_unique<AppModel>(*settings, ui, desktop, std::move(taskStore));
        context = std::make_unique<ViewContext>(*settings, model->store());
        return *model;
    }

    /// The id of the project whose workflow has the name.
    [[nodiscard]] std::string idOf(std::string_view name) const {
        for (const VantrelTask& task : model->store().tasks())
            if (task.workflow.name() == name) return task.id;
        throw std::runtime_error("no project " + std::string(name));
    }
    /// The id of the only (or first) project.
    [[nodiscard]] std::string firstTaskId() const { return model->store().tasks().front().id; }
    [[nodiscard]] const Workflow& workflow(const std::string& taskId) const {
        for (const VantrelTask& task : model->store().tasks())
            if (task.id == taskId) return task.workflow;
        throw std::runtime_error("no task " + taskId);
    }

    testsupport::TemporaryFolder m_folder{"vantrel-editor-"};
    std::unique_ptr<Settings> settings;
    testsupport::FakeUiServices ui;
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ViewContext> context;
};

} // namespace vantrel::viewtest
