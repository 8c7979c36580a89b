// tests/Platform/MacDriverDialogsTest.cpp: the dialog steps' alerts, the number re-ask, the breakpoint pause
// and the program's hidden state around them, on the fake desktop's alerts.
#include "Platform/MacDriver.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::platformtest {
namespace {

using Lines = std::vector<std::string>;

class MacDriverDialogsTest : public DesktopTest {
protected:
    static DialogRequest request(std::string kind, std::vector<std::string> buttons = {}) {
        DialogRequest request;
        request.title = "Question";
        request.message = "Go on?";
        request.kind = std::move(kind);
        request.buttons = std::move(buttons);
        return request;
    }
    /// Answers the alerts in turn with these answers.
    void answer(std::vector<AlertAnswer> answers) {
        fake.answerAlert = [answers = std::move(answers), next = std::size_t{0}](const Alert&) mutable {
            return answers.at(next++);
        };
    }
};

TEST_F(MacDriverDialogsTest, MessageButtons) {
    struct Case {
        std::string name;
        std::vector<std::string> buttons;
        int pressed;
        Lines titles;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"SecondOfThree", {"yes", "no", "cancel"}, 1, {"Yes", "No", "Cancel"}, "no"},
        {"OutOfRangeGivesLast", {"ok", "cancel"}, -1, {"OK", "Cancel"}, "cancel"},
        {"OtherValuesCapitalised", {"submit", "save ALL drafts"}, 0, {"Submit", "Save All Drafts"}, "submit"},
        {"NoButtons", {}, -1, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        MacDriver local(desktop.desktop());
        desktop.answerAlert = [&](const Alert&) { return AlertAnswer{c.pressed, ""}; };
        EXPECT_EQ(local.prompt(request("message", c.buttons), stop()), c.expected);
        ASSERT_EQ(desktop.alerts().size(), 1u);
        EXPECT_EQ(desktop.alerts().front().buttons, c.titles);
        EXPECT_FALSE(desktop.alerts().front().field);
        EXPECT_TRUE(desktop.alerts().front().floating);
    }
}

TEST_F(MacDriverDialogsTest, StylesByIcon) {
    const std::vector<std::pair<std::string, AlertStyle>> cases = {{"error", AlertStyle::critical},
                                                                   {"warning", AlertStyle::warning},
                                                                   {"Error", AlertStyle::informational},
                                                                   {"", AlertStyle::informational}};
    for (const auto& [icon, style] : cases) {
        SCOPED_TRACE(icon);
        DialogRequest dialog = request("message", {"ok"});
        dialog.icon = icon;
        (void)driver.prompt(dialog, stop());
        EXPECT_EQ(fake.alerts().back().style, style);
    }
}

TEST_F(MacDriverDialogsTest, InputFields) {
    struct Case {
        std::string name;
        std::string kind;
        AlertField field;
        AlertAnswer answer;
        std::optional<std::string> expected;
    };
    DialogRequest base = request("");
    base.defaultValue = "b";
    base.options = {"a", "b", "c"};
    const std::vector<Case> cases = {
        {"Password",
         "password",
         {AlertField::Kind::secure, 300, 24, "b", "", {}, std::nullopt},
         {0, "s3cret"},
         "s3cret"},
        {"PasswordStopRun",
         "password",
         {AlertField::Kind::secure, 300, 24, "b", "", {}, std::nullopt},
         {1, "x"},
         std::nullopt},
        {"Dropdown",
         "dropdown",
         {AlertField::Kind::popUp, 300, 26, "", "", {"a", "b", "c"}, "b"},
         {0, "c"},
         "c"},
        {"DropdownNothingSelected",
         "dropdown",
         {AlertField::Kind::popUp, 300, 26, "", "", {"a", "b", "c"}, "b"},
         {0, ""},
         ""},
        {"Number",
         "number",
         {AlertField::Kind::text, 300, 24, "b", "Number", {}, std::nullopt},
         {0, "1e3"},
         "1e3"},
        {"Text",
         "text",
         {AlertField::Kind::text, 300, 24, "b", "", {}, std::nullopt},
         {0, " typed "},
         " typed "},
        {"OtherKind", "anything", {AlertField::Kind::text, 300, 24, "b", "", {}, std::nullopt}, {0, ""}, ""},
        {"ClosedOtherwise",
         "text",
         {AlertField::Kind::text, 300, 24, "b", "", {}, std::nullopt},
         {-1, "x"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        MacDriver local(desktop.desktop());
        desktop.answerAlert = [&](const Alert&) { return c.answer; };
        DialogRequest dialog = base;
        dialog.kind = c.kind;
        EXPECT_EQ(local.prompt(dialog, stop()), c.expected);
        ASSERT_EQ(desktop.alerts().size(), 1u);
        EXPECT_EQ(desktop.alerts().front().field, c.field);
        EXPECT_EQ(desktop.alerts().front().buttons, (Lines{"Submit", "Stop run"}));
    }
}

TEST_F(MacDriverDialogsTest, NumberIsAskedAgainWithTheHintOnce) {
    answer({{0, "abc"}, {0, " 5"}, {0, "inf"}, {0, "-2.5"}});
    DialogRequest dialog = request("number");
    dialog.defaultValue = "7";
    EXPECT_EQ(driver.prompt(dialog, stop()), "-2.5");
    ASSERT_EQ(fake.alerts().size(), 4u);
    EXPECT_EQ(fake.alerts()[0].message, "Go on?");
    EXPECT_EQ(fake.alerts()[0].field->text, "7");
    EXPECT_EQ(fake.alerts()[1].message, "Go on?\n\nEnter a number.");
    EXPECT_EQ(fake.alerts()[1].field->text, "abc");
    EXPECT_EQ(fake.alerts()[3].message, "Go on?\n\nEnter a number.");
    EXPECT_EQ(fake.alerts()[3].field->text, "inf");
}

TEST_F(MacDriverDialogsTest, NumberStopRunDuringReAsk) {
    answer({{0, "abc"}, {1, "abc"}});
    EXPECT_EQ(driver.prompt(request("number"), stop()), std::nullopt);
    EXPECT_EQ(fake.alerts().size(), 2u);
}

TEST_F(MacDriverDialogsTest, PauseListsVariables) {
    AutomationDriver::VariableList variables;
    for (int i = 0; i < 25; ++i)
        variables.emplace_back("v" + std::to_string(i), std::to_string(i));
    variables[1].second = std::string(100, 'x');
    variables[2].second = std::string(80, 'y');
    EXPECT_TRUE(driver.pause("Save file", "Breakpoint before this step.", variables, stop()));
    std::string expected =
        "Breakpoint before this step.\n\nVariables:\nv0 = 0\nv1 = " + std::string(80, 'x') +
        "\u2026\nv2 = " + std::string(80, 'y');
    for (int i = 3; i < 20; ++i)
        expected += "\nv" + std::to_string(i) + " = " + std::to_string(i);
    ASSERT_EQ(fake.alerts().size(), 1u);
    EXPECT_EQ(fake.alerts()[0].title, "Paused: Save file");
    EXPECT_EQ(fake.alerts()[0].message, expected);
    EXPECT_EQ(fake.alerts()[0].buttons, (Lines{"Continue", "Stop run"}));
    EXPECT_EQ(fake.alerts()[0].style, AlertStyle::informational);

    answer({{0, ""}, {1, ""}, {-1, ""}});
    fake.clearLog();
    EXPECT_TRUE(driver.pause("A", "Breakpoint before this step.", {}, stop()));
    EXPECT_EQ(fake.alerts().back().message, "Breakpoint before this step.");
    EXPECT_FALSE(driver.pause("A", "Breakpoint before this step.", {}, stop()));
    EXPECT_FALSE(driver.pause("A", "Breakpoint before this step.", {}, stop()));
}

TEST_F(MacDriverDialogsTest, HiddenProgramIsHiddenAgain) {
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden);
        fake.clearLog();
        fake.setProgramHidden(hidden);
        (void)driver.prompt(request("message", {"ok"}), stop());
        Lines expected = {"activate program", "alert \u201CQuestion\u201D floating"};
        if (hidden) expected.push_back("hide program");
        EXPECT_EQ(fake.logLines(), expected);
        EXPECT_EQ(fake.isProgramHidden(), hidden);
    }
}

TEST_F(MacDriverDialogsTest, AStopClosesTheDialogAndHidesTheProgramAgain) {
    fake.setProgramHidden(true);
    fake.answerAlert = [this](const Alert&) {
        stopSource.request_stop();
        return AlertAnswer{};
    };
    EXPECT_THROW((void)driver.prompt(request("text"), stop()), Cancelled);
    EXPECT_EQ(fake.logLines(),
              (Lines{"activate program", "alert \u201CQuestion\u201D floating", "hide program"}));
    EXPECT_THROW((void)driver.pause("A", "Breakpoint before this step.", {}, stop()), Cancelled);
}

} // namespace
} // namespace vantrel::platformtest
