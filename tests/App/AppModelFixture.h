// tests/App/AppModelFixture.h: an application model over a private data folder with recording fake
// services and a hand-stepped clock, and small builders of workflow documents.
#pragma once

#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/ManualClock.h"
#include "VantrelCore/Document/Workflow.h"

#include "AppTestHome.h"
#include <QtCore/QObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::apptest {

/// A step object with a fixed id, type "log" and the id as its name; `children` go to "activities".
inline std::string stepJSON(std::string_view id, std::string_view children = "") {
    std::string text = R"({"id":")" + std::string(id) + R"(","type":")" +
                       (children.empty() ? "log" : "loop") + R"(","name":")" + std::string(id) +
                       R"(","properties":{"message":"x"})";
    if (!children.empty()) text += R"(,"activities":[)" + std::string(children) + "]";
    return text + "}";
}

/// Step objects with the given ids joined by commas.
inline std::string stepsJSON(std::initializer_list<std::string_view> ids) {
    std::string text;
    for (std::string_view id : ids)
        text += (text.empty() ? "" : ",") + stepJSON(id);
    return text;
}

/// A workflow document with the name, the step objects and the extra top-level members.
inline std::string workflowJSON(std::string_view name, std::string_view steps, std::string_view extra = "") {
    return R"({"format":"orvo-vantrel-workflow","version":1,"name":")" + std::string(name) + R"(",)" +
           std::string(extra) + (extra.empty() ? "" : ",") + R"("variables":[],"activities":[)" +
           std::string(steps) + "]}";
}

/// Counts the emissions of one signal while it lives.
class SignalCount {
public:
    template <typename Sender, typename Signal> SignalCount(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &m_context, [this] { ++m_count; });
    }
    [[nodiscard]] int count() const { return m_count; }

private:
    QObject m_context;
    int m_count = 0;
};

class AppModelFixture : public testing::Test {
protected:
    /// Writes a project file before the model is made; a later `second` makes it newer.
    void writeProject(std::string_view fileName, const std::string& json, std::int64_t second) {
        std::filesystem::create_directories(tasksFolder);
        const std::string path = tasksFolder + "/" + std::string(fileName) + ".vantrel.json";
        writeText(path, json);
        const struct timespec times[2] = {{second, 0}, {second, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    AppModel& makeModel() {
        auto store = std::make_unique<TaskStore>(tasksFolder, QStringLiteral("/nonexistent-examples"));
        model = std::make_unique<AppModel>(settings, ui, desktop, std::move(store), clock.function());
        return *model;
    }

    /// The id of the stored project with the workflow name.
    [[nodiscard]] std::string idOf(std::string_view name) const {
        const auto& tasks = model->store().tasks();
        const auto found = std::find_if(tasks.begin(), tasks.end(),
                                        [&](const VantrelTask& t) { return t.workflow.name() == name; });
        if (found == tasks.end()) throw std::runtime_error("no project " + std::string(name));
        return found->id;
    }

    [[nodiscard]] const VantrelTask& task(const std::string& id) const {
        const auto& tasks = model->store().tasks();
        const auto found =
            std::find_if(tasks.begin(), tasks.end(), [&](const VantrelTask& t) { return t.id == id; });
        if (found == tasks.end()) throw std::runtime_error("no task " + id);
        return *found;
    }

    /// The ids of a step list, in order.
    [[nodiscard]] static std::vector<std::string> ids(const std::vector<Activity>& steps) {
        std::vector<std::string> result;
        for (const Activity& step : steps)
            result.push_back(step.id());
        return result;
    }

    void advance(double seconds) {
        clock.advance(std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000 + 0.5)));
    }

    AppTestHome home;
    std::string tasksFolder = home / "Tasks";
    Settings settings{home.settingsStore()};
    testsupport::FakeUiServices ui;
    testsupport::FakeDesktopServices desktop;
    testsupport::ManualClock clock;
    std::unique_ptr<AppModel> model;
};

} // namespace vantrel::apptest
