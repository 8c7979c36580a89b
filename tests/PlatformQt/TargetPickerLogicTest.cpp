// tests/PlatformQt/TargetPickerLogicTest.cpp: the picker's keys, hit-test answers and single completion.
#include "Platform/Qt/TargetPickerLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

constexpr std::int32_t kOwnPid = 7;

ElementSnapshot element(std::int32_t pid, std::optional<Rect> frame, std::string title = "OK") {
    ElementSnapshot snapshot;
    snapshot.pid = pid;
    snapshot.role = "AXButton";
    snapshot.title = std::move(title);
    snapshot.frame = frame;
    return snapshot;
}

// A picker state with a pick under way whose completions are recorded.
class PickerStateTest : public testing::Test {
protected:
    PickerState state{kOwnPid};
    std::vector<std::optional<ElementSnapshot>> reported;
    PickerState::Completion record() {
        return [this](std::optional<ElementSnapshot> result) { reported.push_back(std::move(result)); };
    }
};

TEST(PickerKeyTest, SpaceReturnAndKeypadEnterConfirmEscCancels) {
    const struct {
        std::string name;
        std::uint32_t keysym;
        PickerKeyAction action;
    } cases[] = {
        {"Space", 0x0020, PickerKeyAction::confirm},       {"Return", 0xff0d, PickerKeyAction::confirm},
        {"KeypadEnter", 0xff8d, PickerKeyAction::confirm}, {"Escape", 0xff1b, PickerKeyAction::cancel},
        {"LetterA", 0x0061, PickerKeyAction::ignore},      {"Tab", 0xff09, PickerKeyAction::ignore},
        {"NoSymbol", 0, PickerKeyAction::ignore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pickerKeyAction(c.keysym), c.action);
    }
}

TEST_F(PickerStateTest, IgnoredAnswersLeaveTheOutlineAndCurrentAlone) {
    const std::uint64_t pick = state.start(record());
    const ElementSnapshot button = element(42, Rect{100, 100, 200, 50});
    ASSERT_TRUE(state.takeHit(pick, button));
    const struct {
        std::string name;
        std::uint64_t pick;
        std::optional<ElementSnapshot> hit;
    } ignored[] = {
        {"NoElement", pick, std::nullopt},
        {"OwnWindow", pick, element(kOwnPid, Rect{0, 0, 10, 10})},
        {"NoFrame", pick, element(42, std::nullopt, "Frameless")},
        {"EarlierPick", pick - 1, element(42, Rect{0, 0, 10, 10}, "Late")},
    };
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(state.takeHit(c.pick, c.hit));
        EXPECT_EQ(state.current(), button);
    }
}

TEST_F(PickerStateTest, AnAcceptedAnswerGivesTheOutlineAroundItsFrame) {
    const std::uint64_t pick = state.start(record());
    const auto bars = state.takeHit(pick, element(42, Rect{100, 100, 200, 50}));
    ASSERT_TRUE(bars);
    EXPECT_EQ(*bars, outlineBars(Rect{100, 100, 200, 50}));
}

TEST_F(PickerStateTest, KeysEndThePickWithCurrentOrNothing) {
    const std::uint64_t pick = state.start(record());
    const ElementSnapshot button = element(42, Rect{1, 2, 3, 4});
    (void)state.takeHit(pick, button);
    EXPECT_FALSE(state.keyResult(PickerKeyAction::ignore)) << "other keys only are consumed";
    EXPECT_EQ(state.keyResult(PickerKeyAction::confirm),
              std::optional<std::optional<ElementSnapshot>>(button));
    EXPECT_EQ(state.keyResult(PickerKeyAction::cancel),
              std::optional<std::optional<ElementSnapshot>>(std::optional<ElementSnapshot>()));
}

TEST_F(PickerStateTest, CompletesExactlyOnce) {
    state.start(record());
    auto first = state.finish(std::nullopt);
    auto second = state.finish(element(42, Rect{1, 1, 1, 1}));
    ASSERT_TRUE(first);
    first();
    EXPECT_FALSE(second) << "a finished pick has nothing left to report";
    EXPECT_FALSE(state.isPicking());
    EXPECT_FALSE(state.keyResult(PickerKeyAction::confirm)) << "keys after the end do nothing";
    EXPECT_EQ(reported, (std::vector<std::optional<ElementSnapshot>>{std::nullopt}));
}

TEST_F(PickerStateTest, NewPickDropsTheOldCompletionUncalled) {
    state.start(record());
    bool secondCalled = false;
    state.start([&](std::optional<ElementSnapshot>) { secondCalled = true; });
    state.finish(std::nullopt)();
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(secondCalled);
}

TEST_F(PickerStateTest, QuickConfirmOfANewPickNeverReturnsThePreviousElement) {
    const std::uint64_t firstPick = state.start(record());
    (void)state.takeHit(firstPick, element(42, Rect{1, 2, 3, 4}));
    state.finish(state.current())();
    // Confirmed before any answer of the new pick arrived.
    state.start(record());
    EXPECT_FALSE(state.current());
    const auto result = state.keyResult(PickerKeyAction::confirm);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

} // namespace
} // namespace vantrel
