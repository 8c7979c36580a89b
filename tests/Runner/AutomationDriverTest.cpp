// tests/Runner/AutomationDriverTest.cpp: element attributes, value types and the optional operations.
#include "VantrelCore/Runner/AutomationDriver.h"

#include "TestSupport/QuietDriver.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantrel {
namespace {

TEST(AutomationDriverTest, AttributeTable) {
    ElementInfo info;
    info.value = "typed";
    info.title = "Title";
    info.role = "AXButton";
    info.subrole = "AXCloseButton";
    info.identifier = "close";
    info.descriptionText = "Closes";
    info.windowTitle = "Main";
    info.processId = 412;
    info.enabled = true;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"text", "typed"},
        {"Value", "typed"},
        {"name", "Title"},
        {"TITLE", "Title"},
        {"automationid", "close"},
        {"auto_id", "close"},
        {"automation_id", "close"},
        {"identifier", "close"},
        {"controltype", "AXButton"},
        {"control_type", "AXButton"},
        {"role", "AXButton"},
        {"classname", "AXCloseButton"},
        {"CLASS_NAME", "AXCloseButton"},
        {"subrole", "AXCloseButton"},
        {"processid", "412"},
        {"process_id", "412"},
        {"windowtitle", "Main"},
        {"window_title", "Main"},
        {"helptext", "Closes"},
        {"help_text", "Closes"},
        {"description", "Closes"},
        {"Enabled", "True"},
        {"anything", "typed"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(info.attribute(name), expected);
    }
    info.enabled = false;
    EXPECT_EQ(info.attribute("ENABLED"), "False");
}

TEST(AutomationDriverTest, AttributeTextFallsBackToTitle) {
    ElementInfo info;
    info.value = "";
    info.title = "word";
    EXPECT_EQ(info.attribute("value"), "word");
    info.title.reset();
    EXPECT_EQ(info.attribute("value"), "");
    EXPECT_EQ(info.attribute("unknown"), "");
    EXPECT_EQ(info.attribute("role"), "");
    EXPECT_EQ(info.attribute("process_id"), "0");
}

TEST(AutomationDriverTest, ValueEquality) {
    const Rect r{1, 2, 3, 4};
    EXPECT_EQ(ScreenshotRegion::rect(r), ScreenshotRegion::rect(Rect{1, 2, 3, 4}));
    EXPECT_NE(ScreenshotRegion::rect(r), ScreenshotRegion::rect(Rect{1, 2, 3, 5}));
    EXPECT_NE(ScreenshotRegion::fullscreen(), ScreenshotRegion::activeWindow());
    EXPECT_EQ(ScreenshotRegion::fullscreen(), ScreenshotRegion::fullscreen());
    ElementInfo a;
    a.frame = r;
    ElementInfo b = a;
    EXPECT_EQ(a, b);
    b.frame = Rect{1, 2, 3, 5};
    EXPECT_NE(a, b);
}

// Offers only the operations every driver must have; the rest come from the defaults.
using MinimalDriver = testsupport::QuietDriver;

TEST(AutomationDriverTest, DefaultsFailWithFixedMessages) {
    MinimalDriver driver;
    const ElementSnapshot element;
    const std::stop_token stop;
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"Reading elements is not available here.", [&] { (void)driver.elementInfo(element, 1, stop); }},
        {"Set Value is not available here.", [&] { driver.setValue(element, "v", 1, stop); }},
        {"Set Checked is not available here.", [&] { driver.setChecked(element, true, 1, stop); }},
        {"Select Item is not available here.", [&] { driver.selectItem(element, "i", 1, stop); }},
        {"Drag is not available here.", [&] { driver.drag({}, {}, 1, stop); }},
        {"Window actions are not available here.", [&] { driver.windowAction("t", "move", {}, stop); }},
        {"Screenshots are not available here.",
         [&] { driver.screenshot(ScreenshotRegion::fullscreen(), "/tmp/x.png", stop); }},
        {"Text recognition is not available here.",
         [&] { (void)driver.recognizeText("/tmp/x.png", "eng", stop); }},
        {"Credentials are not available here.", [&] { (void)driver.credential("c", stop); }},
        {"Dialogs are not available here.",
         [&] {
             (void)driver.prompt(DialogRequest{"t", "m", "text", {}, {}, "", ""}, stop);
         }},
    };
    for (const auto& [message, call] : cases) {
        SCOPED_TRACE(message);
        try {
            call();
            ADD_FAILURE() << "no failure";
        } catch (const StepFailure& failure) {
            EXPECT_EQ(failure.message(), message);
        }
    }
    EXPECT_TRUE(driver.pause("Step", "Prompt", {}, stop));
}

TEST(AutomationDriverTest, WithoutAPauseBreakpointsNeverStopARun) {
    MinimalDriver driver;
    std::vector<RunEvent> events;
    WorkflowRunner runner(
        driver, [&](const RunEvent& event) { events.push_back(event); }, standardStepHandlers());
    std::vector<Activity> steps = {Activity("breakpoint", "Wait", {}),
                                   Activity("comment", "Here", JSONObject{{"breakpoint", true}})};
    EXPECT_EQ(runner.run(Workflow("Flow", std::move(steps))), RunOutcome::completed());
    EXPECT_EQ(events.size(), 4u);
}

} // namespace
} // namespace vantrel
