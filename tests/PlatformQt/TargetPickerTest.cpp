// tests/PlatformQt/TargetPickerTest.cpp: a pick without an X display (it cannot hold the keyboard, so
// it ends at once with nothing and leaves nothing on the screen) and the pick's hint panel.
#include "Platform/Qt/TargetPicker.h"

#include "App/GuiLink.h"
#include "Platform/DesktopFixture.h"
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/Qt/TargetPickerHint.h"
#include "TestSupport/ViewTestKit.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>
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
    GuiLink mainQueue;
    TargetPicker picker(AXInspector(fake.desktop()), mainQueue, fake.ownProcessId());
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

TEST(TargetPickerHintTest, CapsuleAtTheTopCentreOfTheWorkArea) {
    TargetPickerHint::show();
    QWidget* hint = TargetPickerHint::window();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->windowFlags() & Qt::WindowTransparentForInput);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(hint->geometry().center().x() - area.center().x()), 1);
    EXPECT_EQ(hint->y(), area.top() + 12);
    const QImage image = testsupport::grabScreen(*hint, "target-picker-hint");
    // Inside the 4 of padding: the accent border, then the dark capsule.
    const int middle = image.height() / 2;
    EXPECT_TRUE(testsupport::closeColors(image.pixelColor(image.width() / 2, 4), fixedAccent(), 40))
        << testsupport::argbText(image.pixelColor(image.width() / 2, 4));
    EXPECT_TRUE(testsupport::closeColors(image.pixelColor(image.width() / 2, 6), colorFromHex(0x1C1C21)))
        << testsupport::argbText(image.pixelColor(image.width() / 2, 6));
    EXPECT_EQ(image.pixelColor(1, middle).alpha(), 0) << "clear outside the capsule";
    QPointer<QWidget> shown = hint;
    TargetPickerHint::show();
    EXPECT_NE(TargetPickerHint::window(), shown.data()) << "one hint at a time";
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
    TargetPickerHint::hide();
    EXPECT_EQ(TargetPickerHint::window(), nullptr);
}

} // namespace
} // namespace vantrel
