// tests/Platform/MacDriverElementsTest.cpp: reading an element, setting values and checked states, selecting
// items.
#include "Platform/MacDriver.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::platformtest {
namespace {

using Lines = std::vector<std::string>;

class MacDriverElementsTest : public DesktopTest {
protected:
    FakeElement& field(std::string_view title) {
        return document.addChild("AXTextField").title(title).frame(Rect{10, 60, 200, 24}).named("field");
    }
    FakeElement& checkbox(double value) {
        return document.addChild("AXCheckBox")
            .title("Bold")
            .frame(Rect{10, 100, 20, 20})
            .set(kAXValue, value)
            .named("bold");
    }
};

TEST_F(MacDriverElementsTest, ElementInfoReadsEveryField) {
    field("Name").identifier("name").description("Your name").set(kAXValue, "  Ada \n").set(kAXEnabled, true);
    ElementInfo expected;
    expected.value = "  Ada \n";
    expected.title = "Name";
    expected.role = "AXTextField";
    expected.identifier = "name";
    expected.descriptionText = "Your name";
    expected.windowTitle = "Doc";
    expected.processId = kEditorPid;
    expected.enabled = true;
    expected.frame = Rect{10, 60, 200, 24};
    EXPECT_EQ(driver.elementInfo(target("AXTextField", "Name"), 0, stop()), expected);
}

TEST_F(MacDriverElementsTest, ElementInfoNeverReadsASecureValue) {
    FakeElement& password = field("Password").subrole("AXSecureTextField").set(kAXValue, "hunter2");
    const auto info = driver.elementInfo(target("AXTextField", "Password"), 0, stop());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isSecure);
    EXPECT_EQ(info->value, std::nullopt);
    EXPECT_EQ(password.reads(kAXValue), 0u);
    EXPECT_EQ(info->title, "Password");
    EXPECT_EQ(info->subrole, "AXSecureTextField");
    EXPECT_EQ(info->windowTitle, "Doc");
    EXPECT_TRUE(info->enabled);
}

TEST_F(MacDriverElementsTest, ElementInfoValuesAndEnabledFlags) {
    struct Case {
        std::string name;
        std::function<void(FakeElement&)> script;
        std::optional<std::string> value;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"WholeNumber", [](FakeElement& e) { e.set(kAXValue, 3.0); }, "3", true},
        {"Fraction", [](FakeElement& e) { e.set(kAXValue, 2.5); }, "2.5", true},
        {"FlagIsNoText", [](FakeElement& e) { e.set(kAXValue, true); }, std::nullopt, true},
        {"PointIsNoText",
         [](FakeElement& e) {
             e.set(kAXValue, Point{1, 2});
         },
         std::nullopt, true},
        {"Disabled", [](FakeElement& e) { e.set(kAXEnabled, false); }, std::nullopt, false},
        {"EnabledNotAFlag", [](FakeElement& e) { e.set(kAXEnabled, 0.0); }, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(field(c.name));
        const auto info = driver.elementInfo(target("AXTextField", c.name), 0, stop());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->value, c.value);
        EXPECT_EQ(info->enabled, c.enabled);
    }
}

TEST_F(MacDriverElementsTest, ElementInfoOfAMissingElementIsNothing) {
    EXPECT_EQ(driver.elementInfo(target("AXTextField", "Name"), 0, stop()), std::nullopt);
    EXPECT_TRUE(fake.logLines().empty());
}

TEST_F(MacDriverElementsTest, SetValue) {
    struct Case {
        std::string name;
        std::function<void(FakeElement&)> script;
        std::optional<std::string> failure;
        Lines log;
    };
    const std::vector<Case> cases = {
        {"Settable",
         [](FakeElement& e) { e.settable(kAXValue); },
         std::nullopt,
         {"set AXValue of field = \"  new \""}},
        {"NotSettable", [](FakeElement&) {}, "Control does not accept a value. Use Type instead.", {}},
        {"QueryFails",
         [](FakeElement& e) { e.failSettableQuery(kAXValue); },
         "Control does not accept a value. Use Type instead.",
         {}},
        {"Refused",
         [](FakeElement& e) { e.refuseWrites(kAXValue); },
         "The control refused the value.",
         {"set AXValue of field = \"  new \" (refused)"}},
        {"Disabled",
         [](FakeElement& e) { e.settable(kAXValue).set(kAXEnabled, false); },
         "Control is disabled.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        FakeElement& element = field(c.name).set(kAXValue, 1.0);
        c.script(element);
        if (c.failure) {
            EXPECT_EQ(failureOf([&] { driver.setValue(target("AXTextField", c.name), "  new ", 0, stop()); }),
                      *c.failure);
            EXPECT_EQ(element.current(kAXValue), AXAttributeValue(1.0));
        } else {
            driver.setValue(target("AXTextField", c.name), "  new ", 0, stop());
            EXPECT_EQ(element.current(kAXValue), AXAttributeValue("  new "));
        }
        EXPECT_EQ(fake.logLines(), c.log);
    }
    EXPECT_EQ(failureOf([&] { driver.setValue(target("AXTextField", "Missing"), "x", 0, stop()); }),
              "Could not find \u201CMissing\u201D text field in Editor.");
}

TEST_F(MacDriverElementsTest, SetCheckedPressesUntilTheStateIsReached) {
    struct Case {
        std::string name;
        double value;
        std::function<void(FakeElement&)> onPress;
        bool checked;
        std::optional<std::string> failure;
        Lines log;
    };
    const auto toggles = [](FakeElement& e) {
        e.set(kAXValue, std::get<double>(*e.current(kAXValue)) == 1 ? 0.0 : 1.0);
    };
    const auto throughMixed = [](FakeElement& e) {
        e.set(kAXValue, std::get<double>(*e.current(kAXValue)) == 0 ? 2.0 : 1.0);
    };
    const auto nothing = [](FakeElement&) {};
    const std::string unreached = "Control did not reach the requested checked state.";
    const std::vector<Case> cases = {
        {"AlreadyChecked", 1, toggles, true, std::nullopt, {}},
        {"AlreadyUnchecked", 0, toggles, false, std::nullopt, {}},
        {"MixedCountsAsUnchecked", 2, toggles, false, std::nullopt, {}},
        {"OnePress", 0, toggles, true, std::nullopt, {"AXPress bold", "wait 150ms"}},
        {"TwoPressesThroughMixed",
         0,
         throughMixed,
         true,
         std::nullopt,
         {"AXPress bold", "wait 150ms", "AXPress bold", "wait 150ms"}},
        {"PressWithoutEffect",
         0,
         nothing,
         true,
         unreached,
         {"AXPress bold", "wait 150ms", "AXPress bold", "wait 150ms", "AXPress bold", "wait 150ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        FakeElement& box = desktop.addApplication(application(kEditorPid, "org.example.editor", "Editor"))
                               .addWindow("Doc", Rect{0, 40, 800, 600})
                               .addChild("AXCheckBox")
                               .title("Bold")
                               .frame(Rect{10, 100, 20, 20})
                               .set(kAXValue, c.value)
                               .named("bold")
                               .onAction(kAXPress, c.onPress);
        MacDriver local(desktop.desktop());
        if (c.failure) {
            EXPECT_EQ(
                failureOf([&] { local.setChecked(target("AXCheckBox", "Bold"), c.checked, 0, stop()); }),
                *c.failure);
        } else {
            local.setChecked(target("AXCheckBox", "Bold"), c.checked, 0, stop());
        }
        EXPECT_EQ(desktop.logLines(), c.log);
        (void)box;
    }
}

TEST_F(MacDriverElementsTest, SetCheckedNeedsANumericValue) {
    field("Text").set(kAXValue, "on");
    EXPECT_EQ(failureOf([&] { driver.setChecked(target("AXTextField", "Text"), true, 0, stop()); }),
              "Control is not a checkbox or switch.");
    document.addChild("AXCheckBox").title("Empty").frame(Rect{10, 100, 20, 20});
    EXPECT_EQ(failureOf([&] { driver.setChecked(target("AXCheckBox", "Empty"), true, 0, stop()); }),
              "Control is not a checkbox or switch.");
    // Whatever the role, a number passes.
    document.addChild("AXValueIndicator").title("Level").frame(Rect{10, 140, 20, 20}).set(kAXValue, 1.0);
    driver.setChecked(target("AXValueIndicator", "Level"), true, 0, stop());
    EXPECT_TRUE(fake.logLines().empty());
}

TEST_F(MacDriverElementsTest, SetCheckedAsksAgainWhileTheApplicationIsBusy) {
    // The press takes effect, then the application answers nothing for a while (a loaded machine). An
    // unanswered read is no state: pressing on it would toggle the box back.
    struct Case {
        std::string name;
        std::chrono::milliseconds busy;
        double timeout;
        std::optional<std::string> failure;
        double finalValue;
    };
    const std::vector<Case> cases = {
        {"AnsweringWithinTheTimeOut", 3000ms, 10, std::nullopt, 1},
        {"BusyPastTheTimeOut", 30000ms, 2, "Control did not reach the requested checked state.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        FakeApplication& busy =
            desktop.addApplication(application(kEditorPid, "org.example.editor", "Editor"));
        FakeElement& box = busy.addWindow("Doc", Rect{0, 40, 800, 600})
                               .addChild("AXCheckBox")
                               .title("Bold")
                               .frame(Rect{10, 100, 20, 20})
                               .set(kAXValue, 0.0)
                               .named("bold");
        box.onAction(kAXPress, [&](FakeElement& e) {
            e.set(kAXValue, 1.0);
            busy.hang(desktop.elapsed(), desktop.elapsed() + c.busy);
        });
        MacDriver local(desktop.desktop());
        const auto act = [&] { local.setChecked(target("AXCheckBox", "Bold"), true, c.timeout, stop()); };
        if (c.failure) {
            EXPECT_EQ(failureOf(act), *c.failure);
        } else {
            act();
        }
        const auto presses = desktop.logLines();
        EXPECT_EQ(std::count(presses.begin(), presses.end(), "AXPress bold"), 1);
        EXPECT_EQ(std::get<double>(*box.current(kAXValue)), c.finalValue);
    }
}

TEST_F(MacDriverElementsTest, AStopDuringSetCheckedPressesNoMore) {
    checkbox(0).onAction(kAXPress, [](FakeElement&) {});
    fake.stopAt(100ms, stopSource);
    EXPECT_THROW(driver.setChecked(target("AXCheckBox", "Bold"), true, 0, stop()), Cancelled);
    EXPECT_EQ(fake.logLines(), (Lines{"AXPress bold", "wait 150ms"}));
}

// A pop-up button with its menu, as a pop-up lists its items while open.
class SelectItemTest : public DesktopTest {
protected:
    SelectItemTest()
        : popUp(document.addChild("AXPopUpButton").title("Size").frame(Rect{10, 60, 100, 24}).named("pop-up"))
        , menu(popUp.addChild("AXMenu")) {}

    FakeElement& item(std::string_view title) {
        return menu.addChild("AXMenuItem")
            .title(title)
            .frame(Rect{10, 90, 100, 20})
            .named(std::string(title));
    }

    void select(const ElementSnapshot& control, std::string_view text) {
        driver.selectItem(control, text, 0, stop());
    }
    std::string failureSelecting(const ElementSnapshot& control, std::string_view text) {
        return failureOf([&] { select(control, text); });
    }

    FakeElement& popUp;
    FakeElement& menu;
    const Lines escape = {"key down 53", "wait 15ms", "key up 53", "wait 15ms", "wait 50ms"};
};

TEST_F(SelectItemTest, OpensAPopUpAndSelectsTheOneItem) {
    item("Small").settable(kAXSelected);
    item("Large").settable(kAXSelected);
    select(target("AXPopUpButton", "Size"), "Large");
    EXPECT_EQ(fake.logLines(), (Lines{"AXPress pop-up", "wait 300ms", "set AXSelected of Large = true"}));
}

TEST_F(SelectItemTest, PressesAnItemWhoseSelectionCannotBeSet) {
    item("Large");
    select(target("AXPopUpButton", "Size"), "Large");
    EXPECT_EQ(fake.logLines(), (Lines{"AXPress pop-up", "wait 300ms", "AXPress Large"}));
}

TEST_F(SelectItemTest, ASelectionIsJudgedByItsOutcome) {
    // Refused, or not answered by a busy application: the step must not pass for done unless the item
    // shows itself selected (a late answer to a selection that was made).
    struct Case {
        std::string name;
        std::function<void(FakeElement&)> script;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"PressRefused", [](FakeElement& e) { e.refuseAction(kAXPress); }, true},
        {"SelectionRefused", [](FakeElement& e) { e.settable(kAXSelected).refuseWrites(kAXSelected); }, true},
        {"SelectedDespiteTheAnswer",
         [](FakeElement& e) { e.settable(kAXSelected).refuseWrites(kAXSelected).set(kAXSelected, true); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(item(c.name));
        if (c.fails) {
            EXPECT_EQ(failureSelecting(target("AXPopUpButton", "Size"), c.name),
                      "The item \u201C" + c.name + "\u201D could not be selected.");
        } else {
            select(target("AXPopUpButton", "Size"), c.name);
        }
    }
}

TEST_F(SelectItemTest, MatchesTitleTextValueOrDescription) {
    menu.addChild("AXMenuItem").set(kAXValue, "\tMedium ").named("by value");
    menu.addChild("AXMenuItem").description("Huge").named("by description");
    menu.addChild("AXMenuItem").set(kAXValue, 5.0).named("by number");
    select(target("AXPopUpButton", "Size"), "Medium");
    select(target("AXPopUpButton", "Size"), "Huge");
    EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop),
              (Lines{"AXPress pop-up", "AXPress by value", "AXPress pop-up", "AXPress by description"}));
    EXPECT_EQ(failureSelecting(target("AXPopUpButton", "Size"), "5"),
              "No item named \u201C5\u201D was found.");
}

TEST_F(SelectItemTest, FailuresCloseTheOpenedControlWithEscape) {
    menu.addChild("AXMenuItem").set(kAXValue, " Large").named("first");
    menu.addChild("AXMenuItem").set(kAXValue, "Large\t").named("second");
    item("Small");
    EXPECT_EQ(failureSelecting(target("AXPopUpButton", "Size"), "Large"),
              "Select Item requires exactly one matching item.");
    Lines expected = {"AXPress pop-up", "wait 300ms"};
    expected.insert(expected.end(), escape.begin(), escape.end());
    EXPECT_EQ(fake.logLines(), expected);
    fake.clearLog();
    EXPECT_EQ(failureSelecting(target("AXPopUpButton", "Size"), "small"),
              "No item named \u201Csmall\u201D was found.");
    EXPECT_EQ(fake.logLines(), expected);
}

TEST_F(SelectItemTest, AComboBoxIsClosedAndAListIsNot) {
    FakeElement& combo = document.addChild("AXComboBox").title("Font").frame(Rect{10, 300, 100, 24});
    combo.addChild("AXList").addChild("AXStaticText").set(kAXValue, "Serif");
    EXPECT_EQ(failureSelecting(target("AXComboBox", "Font"), "Sans"),
              "No item named \u201CSans\u201D was found.");
    EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::input), (Lines{"key down 53", "key up 53"}));
    fake.clearLog();
    FakeElement& list = document.addChild("AXList").title("Fonts").frame(Rect{10, 400, 100, 200});
    list.addChild("AXStaticText").set(kAXValue, "Serif");
    EXPECT_EQ(failureSelecting(target("AXList", "Fonts"), "Sans"),
              "No item named \u201CSans\u201D was found.");
    EXPECT_TRUE(fake.logLines().empty());
}

TEST_F(SelectItemTest, AnEscapeThatCannotBePostedDoesNotHideTheFailure) {
    item("Small");
    fake.loseDisplay();
    EXPECT_EQ(failureSelecting(target("AXPopUpButton", "Size"), "Large"),
              "No item named \u201CLarge\u201D was found.");
}

// A text inside a cell stands for the cell: the cell is selected, and a cell carrying the same text
// counts once.
TEST_F(SelectItemTest, StaticTextStandsForItsParent) {
    FakeElement& table = document.addChild("AXTable").title("People").frame(Rect{10, 300, 400, 200});
    FakeElement& row = table.addChild("AXRow");
    FakeElement& alice = row.addChild("AXCell").settable(kAXSelected).named("alice cell");
    alice.addChild("AXStaticText").set(kAXValue, "Alice");
    FakeElement& bob = row.addChild("AXCell").title("Bob").named("bob cell");
    bob.addChild("AXStaticText").set(kAXValue, "Bob");
    select(target("AXTable", "People"), "Alice");
    select(target("AXTable", "People"), "Bob");
    EXPECT_EQ(fake.logLines(), (Lines{"set AXSelected of alice cell = true", "AXPress bob cell"}));
}

TEST_F(SelectItemTest, TheControlItselfIsNoItem) {
    FakeElement& row = document.addChild("AXRow").title("Alice").frame(Rect{10, 300, 400, 20}).named("row");
    row.addChild("AXCell").title("Alice").named("cell");
    select(target("AXRow", "Alice"), "Alice");
    EXPECT_EQ(fake.logLines(), (Lines{"AXPress cell"}));
}

// A busy application fills its opened menu late: the item is looked for again until the time-out.
TEST_F(SelectItemTest, AnItemThatComesLateIsFoundWithinTheTimeOut) {
    item("Small");
    item("Large").settable(kAXSelected).appearAt(900ms);
    driver.selectItem(target("AXPopUpButton", "Size"), "Large", 2, stop());
    EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop),
              (Lines{"AXPress pop-up", "set AXSelected of Large = true"}));
    EXPECT_GE(fake.elapsed(), 900ms);

    fake.clearLog();
    const Clock::Duration before = fake.elapsed();
    EXPECT_EQ(failureOf([&] { driver.selectItem(target("AXPopUpButton", "Size"), "Huge", 1, stop()); }),
              "No item named \u201CHuge\u201D was found.");
    EXPECT_LT(fake.elapsed() - before, 1500ms);
    EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop).back(), "AXPress pop-up");
}

TEST_F(SelectItemTest, TextsAreReadOnlyForItemRoles) {
    FakeElement& group = menu.addChild("AXGroup").title("Large");
    item("Small");
    EXPECT_EQ(failureSelecting(target("AXPopUpButton", "Size"), "Large"),
              "No item named \u201CLarge\u201D was found.");
    EXPECT_EQ(group.reads(kAXTitle), 0u);
}

TEST_F(SelectItemTest, SearchesTwelveLevelsAndThreeThousandElements) {
    FakeElement& list = document.addChild("AXList").title("Deep").frame(Rect{10, 300, 100, 200});
    list.addDescendants("AXGroup", 11).addChild("AXButton").title("Twelve");
    list.addDescendants("AXGroup", 12).addChild("AXButton").title("Thirteen");
    select(target("AXList", "Deep"), "Twelve");
    EXPECT_EQ(failureSelecting(target("AXList", "Deep"), "Thirteen"),
              "No item named \u201CThirteen\u201D was found.");

    // The list is the first entry taken, its rows the next ones.
    FakeElement& wide = document.addChild("AXList").title("Wide").frame(Rect{200, 300, 100, 200});
    for (int i = 0; i < 2998; ++i)
        wide.addChild("AXRow");
    wide.addChild("AXRow").title("Last");
    wide.addChild("AXRow").title("Beyond");
    select(target("AXList", "Wide"), "Last");
    EXPECT_EQ(failureSelecting(target("AXList", "Wide"), "Beyond"),
              "No item named \u201CBeyond\u201D was found.");
}

TEST_F(SelectItemTest, RequiresAnEnabledControl) {
    item("Large");
    popUp.set(kAXEnabled, false);
    EXPECT_EQ(failureSelecting(target("AXPopUpButton", "Size"), "Large"), "Control is disabled.");
    EXPECT_TRUE(fake.logLines().empty());
}

TEST_F(SelectItemTest, AStopWhileTheMenuOpensSelectsNothing) {
    item("Large").settable(kAXSelected);
    fake.stopAt(100ms, stopSource);
    EXPECT_THROW(select(target("AXPopUpButton", "Size"), "Large"), Cancelled);
    EXPECT_EQ(fake.logLines(), (Lines{"AXPress pop-up", "wait 300ms"}));
}

} // namespace
} // namespace vantrel::platformtest
