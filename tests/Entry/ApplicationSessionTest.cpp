// Tests of the application's start-up and its way out, offscreen over the tests' fake desktop: the
// window as it opens, and a close of the window during a recording, which quits only after the
// recorded steps are saved.
#include "App/AppModel.h"
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/Activity.h"

#include "Entry/ApplicationStart.h"
#include <QtWidgets/QMainWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vantrel {
namespace {

class ApplicationSessionTest : public testing::Test {
protected:
    ApplicationSessionTest() {
        for (const char* name : {"home", "data", "config"})
            std::filesystem::create_directories(folder / name);
    }

    testsupport::TemporaryFolder folder{"vantrel-session-"};
    testsupport::EnvironmentValue home{"HOME", folder / "home"};
    testsupport::EnvironmentValue data{"XDG_DATA_HOME", folder / "data"};
    testsupport::EnvironmentValue config{"XDG_CONFIG_HOME", folder / "config"};
};

TEST_F(ApplicationSessionTest, TheWindowOpensTitledWithItsSizesAndTheExamples) {
    ApplicationSession session(std::make_unique<testsupport::FakeDesktopServices>(), [] {});
    QMainWindow& window = session.window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvo Vantrel"));
    EXPECT_EQ(window.minimumSize(), QSize(980, 600));
    EXPECT_LE(window.width(), 1400);
    EXPECT_LE(window.height(), 900);
    EXPECT_EQ(session.model().store().tasks().size(), 3u); // the examples were copied in
}

TEST_F(ApplicationSessionTest, ClosingTheWindowDuringARecordingSavesItsStepsBeforeQuitting) {
    auto desktop = std::make_unique<testsupport::FakeDesktopServices>();
    desktop->accessibility = true;
    desktop->inputMonitoring = true;
    testsupport::FakeDesktopServices& fake = *desktop;
    int ends = 0;
    ApplicationSession session(std::move(desktop), [&] { ++ends; });
    AppModel& model = session.model();
    const std::string taskId = model.selectedTask()->id;
    const std::size_t before = model.selectedTask()->workflow.activities.size();
    model.startRecording(taskId, std::nullopt);
    ASSERT_TRUE(model.isRecording());
    fake.insertRecordedStep(Activity("wait", "Wait 1 s", {}));

    session.window().close();
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(session.window().isVisible()); // the close only asked for the quit
    const VantrelTask* task = model.selectedTask();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->workflow.activities.size(), before + 1);
    session.window().close(); // a second close quits nothing more
    EXPECT_EQ(ends, 1);
}

} // namespace
} // namespace vantrel
