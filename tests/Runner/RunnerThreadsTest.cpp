// tests/Runner/RunnerThreadsTest.cpp: what an owner on another thread may do while its runner works.
#include "TestSupport/QuietDriver.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vantrel {
namespace {

using testsupport::workflowFromJSON;

// The application's GUI thread asks for the store while the worker starts run after run (each run
// replaces it); every store it gets is whole (empty before the first run), and once the runs are over
// it holds the last run's values.
TEST(RunnerThreadsTest, TheStoreIsReadFromAnotherThreadWhileRunsReplaceIt) {
    testsupport::QuietDriver driver;
    WorkflowRunner runner(
        driver, [](const RunEvent&) {}, standardStepHandlers());
    const Workflow workflow =
        workflowFromJSON(R"([{"type":"set_variable","properties":{"variableName":"n","value":"{{n}}x"}}])",
                         R"([{"name":"n","value":"run"}])");

    std::atomic<bool> done = false;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            RunSettings settings;
            settings.minimumStepGap = 0;
            EXPECT_EQ(runner.run(workflow, settings), RunOutcome::completed());
        }
        done = true;
    });
    std::size_t reads = 0;
    while (!done) {
        const std::shared_ptr<RunVariables> store = runner.variables();
        const std::optional<std::string> value = store->get("n");
        EXPECT_TRUE(!value || value == "run" || value == "runx") << *value;
        ++reads;
    }
    worker.join();
    EXPECT_EQ(runner.variables()->get("n"), "runx");
    EXPECT_GT(reads, 0u);
}

} // namespace
} // namespace vantrel
