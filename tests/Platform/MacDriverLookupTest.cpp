// tests/Platform/MacDriverLookupTest.cpp: polling for a recorded element until a deadline, and the required
// lookup.
#include "Platform/MacDriver.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vantrel::platformtest {
namespace {

constexpr double kNoCoordinate = std::numeric_limits<double>::quiet_NaN();

class MacDriverLookupTest : public DesktopTest {
protected:
    /// Every search examines the document window first, reading its role once.
    [[nodiscard]] std::size_t searches() const { return document.reads(kAXRole); }
    [[nodiscard]] std::size_t pauses() const { return fake.logLines(FakeLogEntry::Kind::wait).size(); }
};

struct PollCase {
    double timeout;
    std::size_t searches;
    std::size_t pauses;
};

// A miss always includes one pause: the deadline is tested only after a pause.
TEST_F(MacDriverLookupTest, ResolvePollsUntilTheDeadline) {
    const std::vector<PollCase> cases = {
        {0, 1, 1}, {-1, 1, 1}, {kNoCoordinate, 1, 1}, {0.3, 2, 2}, {1, 4, 4}};
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.timeout);
        FakeDesktop desktop;
        FakeElement& window = desktop.addApplication(application(kEditorPid, "org.example.editor", "Editor"))
                                  .addWindow("Doc", Rect{0, 40, 800, 600});
        MacDriver local(desktop.desktop());
        EXPECT_FALSE(local.resolve(target("AXButton", "Save"), c.timeout, stop()));
        EXPECT_EQ(window.reads(kAXRole), c.searches);
        EXPECT_EQ(desktop.logLines(), std::vector<std::string>(c.pauses, "wait 250ms"));
    }
}

TEST_F(MacDriverLookupTest, FindElementSearchesOnceWithoutATimeOut) {
    const std::vector<PollCase> cases = {
        {0, 1, 0}, {-1, 1, 0}, {kNoCoordinate, 1, 0}, {0.3, 2, 2}, {1, 4, 4}};
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.timeout);
        FakeDesktop desktop;
        FakeElement& window = desktop.addApplication(application(kEditorPid, "org.example.editor", "Editor"))
                                  .addWindow("Doc", Rect{0, 40, 800, 600});
        MacDriver local(desktop.desktop());
        EXPECT_FALSE(local.findElement(target("AXButton", "Save"), c.timeout, stop()));
        EXPECT_EQ(window.reads(kAXRole), c.searches);
        EXPECT_EQ(desktop.logLines(), std::vector<std::string>(c.pauses, "wait 250ms"));
    }
}

TEST_F(MacDriverLookupTest, AnElementThatShowsUpLaterIsFoundByTheNextSearch) {
    button(document, "Save", Rect{10, 60, 80, 20}).appearAt(600ms);
    const auto resolved = driver.resolve(target("AXButton", "Save"), 1, stop());
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->frame, (Rect{10, 60, 80, 20}));
    EXPECT_EQ(searches(), 4u);
    EXPECT_EQ(fake.elapsed(), 750ms);
}

TEST_F(MacDriverLookupTest, TheFrameIsWhereTheElementIsNow) {
    FakeElement& save = button(document, "Save", Rect{10, 60, 80, 20});
    save.moveAt(0ms, Point{300, 300});
    ElementSnapshot snapshot = target("AXButton", "Save");
    snapshot.frame = Rect{10, 60, 80, 20};
    EXPECT_EQ(driver.resolve(snapshot, 0, stop())->frame, (Rect{300, 300, 80, 20}));
    EXPECT_EQ(driver.findElement(snapshot, 0, stop())->frame, (Rect{300, 300, 80, 20}));
}

TEST_F(MacDriverLookupTest, TheFocusActionWorksUntilTheElementHasGone) {
    FakeElement& field = document.addChild("AXTextField").title("Name").frame(Rect{10, 60, 200, 24});
    const auto resolved = driver.resolve(target("AXTextField", "Name"), 0, stop());
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->focus());
    EXPECT_EQ(field.current(kAXFocused), AXAttributeValue(true));
    // Giving the focus again would select a GTK entry's whole text: what holds it is left alone.
    fake.clearLog();
    EXPECT_TRUE(resolved->focus());
    EXPECT_TRUE(fake.logLines(FakeLogEntry::Kind::desktop).empty());
    field.disappearAt(fake.elapsed());
    EXPECT_FALSE(resolved->focus());
}

TEST_F(MacDriverLookupTest, RequireElementNamesWhatWasNotFound) {
    EXPECT_EQ(failureOf([&] { (void)driver.requireElement(target("AXButton", " Save "), 0, stop()); }),
              "Could not find \u201CSave\u201D button in Editor.");
    ElementSnapshot withoutName = target("AXCheckBox", std::nullopt);
    withoutName.appName.reset();
    withoutName.identifier = "bold";
    EXPECT_EQ(failureOf([&] { (void)driver.requireElement(withoutName, 0, stop()); }),
              "Could not find \u201Cbold\u201D checkbox.");
}

TEST_F(MacDriverLookupTest, RequireElementRefusesADisabledControlAtOnce) {
    document.addChild("AXCheckBox").title("Bold").frame(Rect{10, 60, 20, 20}).set(kAXEnabled, false);
    EXPECT_EQ(failureOf([&] { (void)driver.requireElement(target("AXCheckBox", "Bold"), 30, stop()); }),
              "Control is disabled.");
    EXPECT_TRUE(fake.logLines().empty());
    // Only a false flag disables.
    FakeElement& italic =
        document.addChild("AXCheckBox").title("Italic").frame(Rect{40, 60, 20, 20}).set(kAXEnabled, "no");
    EXPECT_EQ(driver.requireElement(target("AXCheckBox", "Italic"), 0, stop()), italic.handle());
}

// A Stop while a lookup waits ends the step as stopped, never as not found.
TEST_F(MacDriverLookupTest, AStopDuringAPauseIsCancellation) {
    const std::vector<std::pair<std::string, std::function<void()>>> lookups = {
        {"resolve", [&] { (void)driver.resolve(target("AXButton", "Save"), 5, stop()); }},
        {"findElement", [&] { (void)driver.findElement(target("AXButton", "Save"), 5, stop()); }},
        {"requireElement", [&] { (void)driver.requireElement(target("AXButton", "Save"), 5, stop()); }},
        {"elementInfo", [&] { (void)driver.elementInfo(target("AXButton", "Save"), 5, stop()); }},
        {"setValue", [&] { driver.setValue(target("AXButton", "Save"), "x", 5, stop()); }},
    };
    for (const auto& [name, lookup] : lookups) {
        SCOPED_TRACE(name);
        stopSource = std::stop_source();
        fake.stopAt(fake.elapsed() + 300ms, stopSource);
        const auto started = fake.elapsed();
        EXPECT_THROW(lookup(), Cancelled);
        EXPECT_EQ(fake.elapsed() - started, 300ms);
    }
}

TEST_F(MacDriverLookupTest, AStopBeforeTheLookupSearchesNothing) {
    stopSource.request_stop();
    EXPECT_THROW((void)driver.resolve(target("AXButton", "Save"), 0, stop()), Cancelled);
    EXPECT_THROW((void)driver.findElement(target("AXButton", "Save"), 0, stop()), Cancelled);
    EXPECT_EQ(searches(), 0u);
}

} // namespace
} // namespace vantrel::platformtest
