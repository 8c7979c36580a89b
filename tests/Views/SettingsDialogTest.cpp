// Tests of the settings dialog offscreen: drafts loaded from the stored values, Save's refusals and
// what it stores, Cancel, Return and Esc, the theme tiles, the zero-gap warning, the permission rows,
// reopening after a failed Save, and Save and Cancel in view on a 1280 × 800 screen and a smaller one.
#include "Views/Settings/SettingsDialog.h"

#include "App/AppModel.h"
#include "App/Settings.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/ViewTestKit.h"
#include "Views/Home/PermissionCard.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

#include <memory>

namespace vantrel {
namespace {

using testsupport::ViewTestKit;

void type(VantrelTextField& field, const QString& text) {
    auto* line = qobject_cast<QLineEdit*>(field.editor());
    ASSERT_NE(line, nullptr);
    line->setText(text);
}

void press(QWidget& target, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

class SettingsDialogTest : public testing::Test {
protected:
    std::unique_ptr<SettingsDialog> open() {
        auto dialog = std::make_unique<SettingsDialog>(kit.model(), kit.desktop(), kit.context());
        dialog->show();
        return dialog;
    }

    ViewTestKit kit;
};

// The offscreen screen of that name (tests/TestSupport/offscreen-screens.json).
QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) return screen;
    }
    return nullptr;
}

// Whether the whole widget shows: nothing of it clipped by the scrolling form or the dialog's edge.
bool wholeInView(QWidget& widget) {
    return widget.isVisible() && widget.visibleRegion() == QRegion(widget.rect());
}

TEST_F(SettingsDialogTest, DraftsStartFromTheStoredSettings) {
    Settings& settings = kit.settings();
    settings.setDefaultEditor("last");
    settings.setMinimumStepGapMs(250);
    settings.setMaxGroupDepth(7);
    settings.setShowRecordingToolbar(false);
    settings.setTheme("sage");
    auto dialog = open();
    EXPECT_EQ(dialog->editorPicker()->currentText(), QStringLiteral("Last used"));
    EXPECT_EQ(dialog->gapField()->text(), QStringLiteral("250"));
    EXPECT_EQ(dialog->depthField()->text(), QStringLiteral("7"));
    EXPECT_FALSE(dialog->toolbarToggle()->isChecked());
    for (ThemeTile* tile : dialog->themeTiles())
        EXPECT_EQ(tile->isSelected(), tile->key() == "sage") << tile->key();
    EXPECT_EQ(dialog->themeTiles().size(), allThemes().size());
    EXPECT_EQ(dialog->versionLabel()->text(), QStringLiteral("Orvo Vantrel 0.1 (1) \u00B7 Local workspace"));
    EXPECT_EQ(dialog->errorText(), QString());
    // The whole scrolling content, for people to look at.
    auto* scroll = dialog->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    testsupport::grabScreen(*scroll->widget(), "settings-dialog-content");
}

TEST_F(SettingsDialogTest, RefusedSaveShowsItsMessageAndStoresNothing) {
    struct Case {
        const char* name;
        const char* gap;
        const char* depth;
        const char* message;
    };
    const Case cases[] = {
        {"EmptyGap", "", "3", "Minimum gap must be from 0 to 60000 ms."},
        {"NegativeGap", "-5", "3", "Minimum gap must be from 0 to 60000 ms."},
        {"GapTooLarge", "60001", "3", "Minimum gap must be from 0 to 60000 ms."},
        {"GapWithLetters", "1o0", "3", "Minimum gap must be from 0 to 60000 ms."},
        {"DepthZero", "100", "0", "Group depth must be from 1 to 20."},
        {"DepthTooLarge", "100", "21", "Group depth must be from 1 to 20."},
        {"DepthEmpty", "100", "", "Group depth must be from 1 to 20."},
        {"BothWrong", "x", "0", "Minimum gap must be from 0 to 60000 ms."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = open();
        dialog->themeTiles().back()->click();
        type(*dialog->gapField(), QString::fromUtf8(c.gap));
        type(*dialog->depthField(), QString::fromUtf8(c.depth));
        dialog->saveButton()->click();
        EXPECT_EQ(dialog->errorText().toStdString(), c.message);
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(kit.settings().minimumStepGapMs(), 100);
        EXPECT_EQ(kit.settings().maxGroupDepth(), 3);
        EXPECT_EQ(kit.settings().theme(), "dark");
        // Editing a field leaves the message until the next Save.
        type(*dialog->gapField(), QStringLiteral("100"));
        EXPECT_EQ(dialog->errorText().toStdString(), c.message);
    }
}

TEST_F(SettingsDialogTest, SaveStoresEveryDraftAndCloses) {
    auto dialog = open();
    for (ThemeTile* tile : dialog->themeTiles()) {
        if (tile->key() == "mist") tile->click();
    }
    type(*dialog->gapField(), QStringLiteral(" 250 "));
    type(*dialog->depthField(), QStringLiteral("+20"));
    int paletteChanges = 0;
    QObject::connect(&kit.context(), &ViewContext::paletteChanged, [&paletteChanges] { ++paletteChanges; });
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(kit.settings().theme(), "mist");
    EXPECT_EQ(kit.settings().minimumStepGapMs(), 250);
    EXPECT_EQ(kit.settings().maxGroupDepth(), 20);
    EXPECT_EQ(kit.settings().defaultEditor(), "lite") << "untouched drafts are stored too";
    EXPECT_TRUE(kit.settings().showRecordingToolbar());
    EXPECT_EQ(paletteChanges, 1) << "the window takes the stored theme at once";
    EXPECT_EQ(kit.context().palette(), paletteNamed("mist"));
}

TEST_F(SettingsDialogTest, ChoosingATileMovesOnlyTheHighlight) {
    auto dialog = open();
    ThemeTile* mist = nullptr;
    for (ThemeTile* tile : dialog->themeTiles()) {
        if (tile->key() == "mist") mist = tile;
    }
    ASSERT_NE(mist, nullptr);
    mist->click();
    EXPECT_TRUE(mist->isSelected());
    EXPECT_EQ(dialog->drafts().theme, "mist");
    EXPECT_EQ(kit.context().palette(), darkPalette()) << "the dialog keeps the stored theme's colours";
    dialog->cancelButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(kit.settings().theme(), "dark");
}

TEST_F(SettingsDialogTest, ReturnSavesAndEscapeCancels) {
    {
        auto dialog = open();
        type(*dialog->depthField(), QStringLiteral("5"));
        press(*dialog->depthField()->editor(), Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(kit.settings().maxGroupDepth(), 5);
    }
    {
        auto dialog = open();
        type(*dialog->depthField(), QStringLiteral("9"));
        press(*dialog->depthField()->editor(), Qt::Key_Escape);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(kit.settings().maxGroupDepth(), 5);
    }
}

TEST_F(SettingsDialogTest, ReopeningAfterAFailedSaveShowsTheStoredValues) {
    {
        auto dialog = open();
        type(*dialog->gapField(), QStringLiteral("abc"));
        dialog->saveButton()->click();
        ASSERT_FALSE(dialog->errorText().isEmpty());
        dialog->cancelButton()->click();
    }
    auto dialog = open();
    EXPECT_EQ(dialog->gapField()->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog->errorText(), QString());
}

TEST_F(SettingsDialogTest, ZeroGapWarning) {
    auto dialog = open();
    EXPECT_TRUE(dialog->zeroGapWarning()->isHidden());
    struct Case {
        const char* gap;
        bool warns;
    };
    for (const Case& c :
         {Case{"0", true}, Case{" 0 ", true}, Case{"00", false}, Case{"+0", false}, Case{"10", false}}) {
        SCOPED_TRACE(c.gap);
        type(*dialog->gapField(), QString::fromUtf8(c.gap));
        EXPECT_EQ(!dialog->zeroGapWarning()->isHidden(), c.warns);
    }
    EXPECT_EQ(dialog->zeroGapWarning()->text(),
              QStringLiteral("0 ms may make desktop automation less stable."));
    type(*dialog->gapField(), QStringLiteral("+0"));
    dialog->saveButton()->click();
    EXPECT_EQ(kit.settings().minimumStepGapMs(), 0);
}

TEST_F(SettingsDialogTest, ScreenRecordingIsAskedEachTimeAndTheOtherPermissionsFollowTheModel) {
    kit.desktop().accessibility = true;
    kit.desktop().inputMonitoring = true;
    kit.model().refreshPermissions();
    kit.desktop().calls.clear();
    auto dialog = open();
    EXPECT_NE(std::count(kit.desktop().calls.begin(), kit.desktop().calls.end(), "screenRecordingGranted"),
              0);
    PermissionButtons* buttons = dialog->permissionButtons();
    EXPECT_FALSE(buttons->accessibilityButton()->isEnabled());
    EXPECT_EQ(buttons->accessibilityButton()->labelColor(), readyColor());
    EXPECT_FALSE(buttons->inputMonitoringButton()->isEnabled());
    EXPECT_TRUE(buttons->checkAgainButton()->isEnabled());
    VantrelButton* screen = dialog->screenRecordingButton();
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_EQ(*screen->icon(), iconForSymbolOrPuzzle("circle"));
    EXPECT_EQ(screen->toolTip(), QString());
    kit.desktop().calls.clear();
    screen->click();
    EXPECT_EQ(kit.desktop().calls,
              (std::vector<std::string>{"requestScreenRecording", "openScreenRecordingSettings"}));
    kit.desktop().screenRecording = true;
    buttons->checkAgainButton()->click();
    EXPECT_FALSE(screen->isEnabled());
    EXPECT_EQ(*screen->icon(), iconForSymbolOrPuzzle("checkmark.circle.fill"));
    EXPECT_EQ(screen->labelColor(), readyColor());
}

TEST_F(SettingsDialogTest, LinuxTextsReplaceThePlatformOnes) {
    auto dialog = open();
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Desktop permissions")));
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Text recognition uses Tesseract with its English data; no separate module is needed.")));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("macOS"))) << text.toStdString();
}

// Over a window that fills the screen's work area, as the main window may: the dialog fits the work
// area, and Save and Cancel show without scrolling, on 1280 × 800 and on the smaller 800 × 600, where
// the form scrolls above them.
TEST_F(SettingsDialogTest, SaveAndCancelShowWithoutScrolling) {
    for (const char* name : {"1280x800", "offscreen"}) {
        SCOPED_TRACE(name);
        QScreen* screen = screenNamed(QString::fromUtf8(name));
        ASSERT_NE(screen, nullptr) << "the view tests' offscreen screens lack it";
        QWidget window;
        window.setScreen(screen);
        window.setGeometry(screen->availableGeometry());
        window.show();
        SettingsDialog dialog(kit.model(), kit.desktop(), kit.context(), &window);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.screen(), screen);
        EXPECT_LE(dialog.frameGeometry().height(), screen->availableGeometry().height());
        EXPECT_EQ(dialog.width(), 460);
        EXPECT_TRUE(wholeInView(*dialog.saveButton()));
        EXPECT_TRUE(wholeInView(*dialog.cancelButton()));
        if (screen->availableGeometry().height() < 640) {
            auto* scroll = dialog.findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form scrolls";
        }
        // A failed Save's message shows above the buttons without pushing them out of view.
        type(*dialog.gapField(), QStringLiteral("x"));
        dialog.saveButton()->click();
        QApplication::processEvents();
        EXPECT_TRUE(wholeInView(*dialog.errorLabel()));
        EXPECT_TRUE(wholeInView(*dialog.saveButton()));
        testsupport::grabScreen(dialog, std::string("settings-dialog-") + name);
        dialog.reject();
    }
}

} // namespace
} // namespace vantrel
