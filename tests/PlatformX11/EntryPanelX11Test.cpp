// tests/PlatformX11/EntryPanelX11Test.cpp: the entry panel on the X display over the Qt fixture: it takes
// the keyboard from the application so the user types into the form at once, and the window manager's
// close counts as Cancel.
#include "Platform/Qt/EntryPanel.h"
#include "Platform/Qt/RecordEntryView.h"
#include "Widgets/Controls/VantrelTextField.h"

#include "SurfacesFixture.h"
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::xdotool;
using testsupport::xdotoolOutput;

class EntryPanelX11Test : public testsupport::SurfacesFixture {
protected:
    void showForm() {
        panel.show(QStringLiteral("Enter text"),
                   std::make_unique<RecordEntryView>(false, std::vector<std::string>{},
                                                     [this](std::optional<RecordEntryResult> result) {
                                                         reports.push_back(std::move(result));
                                                         panel.close();
                                                     }));
    }
    bool panelIsActive() {
        return panel.panel() != nullptr &&
               xdotoolOutput({"getactivewindow"}) == QString::number(panel.panel()->winId());
    }

    EntryPanel panel;
    std::vector<std::optional<RecordEntryResult>> reports;
};

TEST_F(EntryPanelX11Test, TakesTheKeyboardSoTheUserTypesIntoTheForm) {
    showForm();
    ASSERT_TRUE(eventually([&] { return panelIsActive(); })) << "the panel did not become the active window";
    ASSERT_TRUE(xdotool({"type", "hi"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(eventually([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, (std::vector<std::optional<RecordEntryResult>>{RecordEntryText{"hi"}}));
    EXPECT_FALSE(panel.isOpen());
    for (const std::string& line : fixture->lines())
        EXPECT_FALSE(line.starts_with("text:")) << line;
}

TEST_F(EntryPanelX11Test, TheWindowManagersCloseIsCancel) {
    showForm();
    ASSERT_TRUE(eventually([&] { return panelIsActive(); }));
    QPointer<QWidget> window = panel.panel();
    // The window manager's close binding asks the window to close, pressed as a person does: Alt held
    // a moment before F4, and let go once the window is gone. Qt's accessibility bridge holds a copy of
    // each key the window gets until the accessibility registry answers (within 100 ms) and never frees
    // the copy of a key whose window went first, so keys pressed faster than a person would leak there.
    ASSERT_TRUE(xdotool({"keydown", "alt"}));
    QTest::qWait(300);
    ASSERT_TRUE(xdotool({"key", "F4"}));
    ASSERT_TRUE(eventually([&] { return !reports.empty(); }));
    ASSERT_TRUE(xdotool({"keyup", "alt"}));
    EXPECT_EQ(reports, (std::vector<std::optional<RecordEntryResult>>{std::nullopt}));
    EXPECT_FALSE(panel.isOpen());
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

} // namespace
} // namespace vantrel
