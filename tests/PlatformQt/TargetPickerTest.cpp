// tests/PlatformQt/TargetPickerTest.cpp: a pick without an X display: it cannot hold the keyboard, so
// it ends at once with nothing and leaves nothing on the screen.
#include "Platform/Qt/TargetPicker.h"

#include "Platform/DesktopFixture.h"
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/Qt/TargetPickerHint.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

namespace vantrel {
namespace {

TEST(TargetPickerTest, APickThatCannotHoldTheKeyboardEndsAtOnceWithNothing) {
    FakeDesktop fake;
    FakeApplication& app = fake.addApplication(platformtest::application(42, "org.example.editor", "Editor"));
    app.addWindow("Document", Rect{0, 0, 800, 600})
        .addChild("AXButton")
        .title("OK")
        .frame(Rect{10, 10, 80, 30});
    TargetPicker picker(AXInspector(fake.desktop()), fake.ownProcessId());
    std::vector<std::optional<ElementSnapshot>> reported;
    picker.pick([&](std::optional<ElementSnapshot> result) { reported.push_back(std::move(result)); });
    EXPECT_FALSE(picker.isPicking()) << "no pick runs while keys would reach other applications";
    EXPECT_TRUE(reported.empty()) << "the completion comes after pick returns";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 10000));
    EXPECT_EQ(reported, (std::vector<std::optional<ElementSnapshot>>{std::nullopt}));
    EXPECT_EQ(picker.keyWindow(), nullptr);
    EXPECT_EQ(TargetPickerHint::window(), nullptr);
    for (QWidget* edge : picker.edgeWindows())
        EXPECT_EQ(edge, nullptr);
}

} // namespace
} // namespace vantrel
