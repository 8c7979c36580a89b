// tests/DataActivities/DataStepHarness.h: a real runner and scope for single table, file and data steps, and
// a temporary folder.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include "Runner/FlowTestHarness.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::testing_data {

/// Runs single steps through the runner's dispatcher in one scope and records the variable events.
class DataStepHarness {
public:
    testing_flow::QuietDriver driver;
    std::vector<VariableEvent> events;
    WorkflowRunner runner{driver,
                          [this](const RunEvent& event) {
                              if (const auto* variable = std::get_if<VariableEvent>(&event))
                                  events.push_back(*variable);
                          },
                          standardStepHandlers()};
    RunScope scope{std::make_shared<RunVariables>(), 0, {}, nullptr, {}};

    void set(std::string_view name, std::string value) { scope.variables->set(name, std::move(value)); }
    [[nodiscard]] std::optional<std::string> get(std::string_view name) const {
        return scope.variables->get(name);
    }

    void execute(std::string_view type, JSONObject properties) {
        runner.execute(Activity(type, "Step", std::move(properties)), scope);
    }

    /// The message of the step's failure, "<no failure>" when it succeeded. Checks that a failed step
    /// changed no variable and sent no variable event.
    [[nodiscard]] std::string failure(std::string_view type, JSONObject properties) {
        const std::size_t before = events.size();
        const auto variablesBefore = scope.variables->all();
        try {
            execute(type, std::move(properties));
        } catch (const StepFailure& failure) {
            EXPECT_EQ(events.size(), before) << "a failed step sent a variable event";
            EXPECT_EQ(scope.variables->all(), variablesBefore) << "a failed step changed a variable";
            return failure.message();
        }
        return "<no failure>";
    }
};

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-table-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    explicit TemporaryFolder(const std::string& parent) {
        std::string pattern = parent + "/vantrel-table-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TemporaryFolder() {
        if (m_path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] bool valid() const { return !m_path.empty(); }
    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] std::string operator/(std::string_view name) const {
        return m_path + "/" + std::string(name);
    }

private:
    std::string m_path;
};

inline void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vantrel::testing_data
