// Tests of the shared controls offscreen: button pixels in light and dark themes, the fields' commit
// and parsing rules, hover help, the panel heading's popover, the empty state and the run display.
#include "App/Settings.h"
#include "TestSupport/ViewTestKit.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/BrandLogo.h"
#include "Widgets/Controls/Card.h"
#include "Widgets/Controls/DashedEmptyState.h"
#include "Widgets/Controls/FieldLogic.h"
#include "Widgets/Controls/HUDView.h"
#include "Widgets/Controls/HoverHelp.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelNumberField.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

using testsupport::argbText;
using testsupport::closeColors;
using testsupport::grabScreen;
using testsupport::ViewTestKit;

// A window in the palette's background holding one control at the top-left, 10 pixels in.
class Stage {
public:
    explicit Stage(const Palette& palette) {
        m_window.setAutoFillBackground(true);
        QPalette colors = m_window.palette();
        colors.setColor(QPalette::Window, palette.background);
        m_window.setPalette(colors);
        m_layout = new QVBoxLayout(&m_window);
        m_layout->setContentsMargins(10, 10, 10, 10);
    }
    template <class Control> Control* add(Control* control) {
        m_layout->addWidget(control, 0, Qt::AlignLeft | Qt::AlignTop);
        return control;
    }
    /// Adds a control that takes the whole width.
    template <class Control> Control* addStretched(Control* control) {
        m_layout->addWidget(control);
        return control;
    }
    QWidget& window() { return m_window; }
    void show() {
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        QApplication::processEvents();
    }

private:
    QWidget m_window;
    QVBoxLayout* m_layout;
};

QColor blend(const QColor& under, const QColor& over, double opacity) {
    return QColor::fromRgbF(static_cast<float>(under.redF() * (1 - opacity) + over.redF() * opacity),
                            static_cast<float>(under.greenF() * (1 - opacity) + over.greenF() * opacity),
                            static_cast<float>(under.blueF() * (1 - opacity) + over.blueF() * opacity));
}

QColor pixelAt(const QImage& image, QPointF point) {
    return QColor::fromRgb(image.pixel(static_cast<int>(point.x()), static_cast<int>(point.y())));
}

// How many pixels of the area are within a small distance of the colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += closeColors(QColor::fromRgb(image.pixel(x, y)), color, 24);
    }
    return count;
}

TEST(ControlsTest, PrimaryButtonPixelsInLightAndDarkThemes) {
    for (const auto& [name, palette] :
         {std::pair{"dark", darkPalette()}, std::pair{"light", lightPalette()}}) {
        SCOPED_TRACE(name);
        Stage stage(palette);
        auto* button = stage.add(new VantrelButton(QStringLiteral("Run"), palette, ButtonKind::primary));
        stage.window().resize(200, 80);
        stage.show();
        const QImage image = grabScreen(stage.window(), std::string("button-primary-") + name);

        const ButtonLayout layout = button->currentLayout();
        const QPointF origin = button->geometry().topLeft();
        EXPECT_EQ(button->height(), 36);
        // The fill beside the label, clear of the rounded corners.
        const QColor fill = pixelAt(image, origin + QPointF(4, layout.shape.height() / 2));
        EXPECT_TRUE(closeColors(fill, palette.accent)) << argbText(fill);
        // The label: pixels of the accent's text colour inside the label area, none of it outside.
        const QRect label = layout.label.translated(origin).toRect();
        EXPECT_GT(pixelsNear(image, label, accentText(palette)), 5);
        // Black text on the dark theme's accent, white on the light theme's.
        EXPECT_EQ(accentText(palette), palette.isLight ? QColor(Qt::white) : QColor(Qt::black));
    }
}

TEST(ControlsTest, DisabledButtonPaintsAtFortyPercent) {
    const Palette& palette = darkPalette();
    Stage stage(palette);
    auto* button = stage.add(new VantrelButton(QStringLiteral("Save"), palette, ButtonKind::primary));
    button->setEnabled(false);
    stage.window().resize(200, 80);
    stage.show();
    // Pressed and hovered change nothing while disabled.
    button->setDown(true);
    EXPECT_DOUBLE_EQ(button->currentOpacity(), 0.4);
    const QImage image = grabScreen(stage.window(), "button-primary-disabled");
    const QColor fill = pixelAt(image, button->geometry().topLeft() + QPointF(4, 18));
    EXPECT_TRUE(closeColors(fill, blend(palette.background, palette.accent, 0.4))) << argbText(fill);
}

TEST(ControlsTest, ButtonKindsAndSizesOnScreen) {
    const Palette& palette = lightPalette();
    Stage stage(palette);
    std::vector<VantrelButton*> buttons;
    for (const ButtonKind kind :
         {ButtonKind::outline, ButtonKind::primary, ButtonKind::ghost, ButtonKind::secondary}) {
        for (const ButtonSize size : {ButtonSize::regular, ButtonSize::small, ButtonSize::compact}) {
            buttons.push_back(stage.add(new VantrelButton(
                QStringLiteral("A label that is long enough to need room"), palette, kind, size)));
        }
    }
    stage.show();
    const QImage image = grabScreen(stage.window(), "button-kinds-light");
    for (VantrelButton* button : buttons) {
        EXPECT_EQ(button->height(), buttonMetrics(button->buttonSize()).height);
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
        // An outline or a resting ghost button never fills: the background shows inside it.
        if (button->kind() == ButtonKind::outline || button->kind() == ButtonKind::ghost) {
            const QColor inside =
                pixelAt(image, button->geometry().topLeft() + QPointF(4, button->height() / 2.0));
            EXPECT_TRUE(closeColors(inside, palette.background)) << argbText(inside);
        }
    }
}

TEST(ControlsTest, GhostButtonFillsOnlyWhileHovered) {
    const Palette& palette = lightPalette();
    Stage stage(palette);
    auto* button =
        stage.add(new VantrelButton(QStringLiteral("More"), palette, ButtonKind::ghost, ButtonSize::small));
    stage.window().resize(200, 80);
    stage.show();
    const QPointF inside = button->geometry().topLeft() + QPointF(4, button->height() / 2.0);
    const QColor resting = pixelAt(grabScreen(stage.window(), "button-ghost-resting"), inside);
    EXPECT_TRUE(closeColors(resting, palette.background)) << argbText(resting);

    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(button, &enter);
    ASSERT_TRUE(button->isHovering());
    EXPECT_DOUBLE_EQ(button->currentOpacity(), 0.85);
    // The secondary fill, painted with the whole button at 0.85.
    const QColor hovered = pixelAt(grabScreen(stage.window(), "button-ghost-hovered"), inside);
    EXPECT_TRUE(closeColors(hovered, blend(palette.background, palette.secondary, 0.85)))
        << argbText(hovered);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->isHovering());
    EXPECT_DOUBLE_EQ(button->currentOpacity(), 1.0);
}

TEST(ControlsTest, ControlsRepaintInAnotherPalette) {
    Stage stage(darkPalette());
    auto* button = stage.add(new VantrelButton(QStringLiteral("Run"), darkPalette(), ButtonKind::primary));
    auto* field = stage.add(new VantrelTextField(QStringLiteral("Name"), darkPalette()));
    stage.window().resize(300, 120);
    stage.show();
    const auto fills = [&](const std::string& screen) {
        const QImage image = grabScreen(stage.window(), screen);
        return std::pair{pixelAt(image, button->geometry().topLeft() + QPointF(4, 18)),
                         pixelAt(image, field->geometry().topLeft() + QPointF(4, field->height() / 2.0))};
    };
    const auto [darkButton, darkField] = fills("repaint-dark");
    EXPECT_TRUE(closeColors(darkButton, darkPalette().accent)) << argbText(darkButton);
    EXPECT_TRUE(closeColors(darkField, darkPalette().background)) << argbText(darkField);

    const Palette sage = paletteNamed("sage");
    button->setViewPalette(sage);
    field->setViewPalette(sage);
    const auto [sageButton, sageField] = fills("repaint-sage");
    EXPECT_TRUE(closeColors(sageButton, sage.accent)) << argbText(sageButton);
    EXPECT_TRUE(closeColors(sageField, sage.background)) << argbText(sageField);
}

TEST(ControlsTest, TextFieldCommitsOnReturnAndOnFocusLoss) {
    const Palette& palette = darkPalette();
    for (const TextFieldAxis axis : {TextFieldAxis::horizontal, TextFieldAxis::vertical}) {
        SCOPED_TRACE(axis == TextFieldAxis::horizontal ? "horizontal" : "vertical");
        Stage stage(palette);
        auto* field = stage.add(new VantrelTextField(QStringLiteral("Name"), palette, axis));
        auto* other = stage.add(new QLineEdit);
        int commits = 0;
        QObject::connect(field, &VantrelTextField::committed, [&commits] { ++commits; });
        stage.show();
        EXPECT_EQ(commits, 0) << "showing commits nothing";

        field->editor()->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(field->isFieldFocused());
        EXPECT_EQ(commits, 0) << "gaining focus commits nothing";

        field->setText(QStringLiteral("abc"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(field->editor(), &press);
        EXPECT_EQ(commits, 1);
        EXPECT_EQ(field->text(), QStringLiteral("abc")) << "Return adds no line";

        other->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(field->isFieldFocused());
        EXPECT_EQ(commits, 2) << "Return and then leaving commit twice";
    }
}

TEST(ControlsTest, VerticalTextFieldGrowsToSixLines) {
    const Palette& palette = darkPalette();
    Stage stage(palette);
    auto* vertical =
        stage.add(new VantrelTextField(QStringLiteral("Notes"), palette, TextFieldAxis::vertical));
    auto* horizontal = stage.add(new VantrelTextField(QStringLiteral("Name"), palette));
    stage.window().resize(320, 300);
    stage.show();
    const int oneLine = vertical->height();
    EXPECT_EQ(vertical->visibleLines(), 1);
    vertical->setText(QStringLiteral("1\n2\n3"));
    EXPECT_EQ(vertical->visibleLines(), 3);
    EXPECT_GT(vertical->height(), oneLine);
    vertical->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    EXPECT_EQ(vertical->visibleLines(), 6);
    const int sixLines = vertical->height();
    vertical->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
    EXPECT_EQ(vertical->height(), sixLines);

    const int horizontalHeight = horizontal->height();
    horizontal->setText(QStringLiteral("1\n2\n3"));
    EXPECT_EQ(horizontal->height(), horizontalHeight);
    EXPECT_EQ(horizontal->visibleLines(), 1);
    grabScreen(stage.window(), "text-fields");

    EXPECT_EQ(textFieldVisibleLines(0), 1);
    EXPECT_EQ(textFieldVisibleLines(4), 4);
    EXPECT_EQ(textFieldVisibleLines(60), 6);
}

TEST(ControlsTest, NumberTextReadsOnlyFiniteNumbers) {
    struct Case {
        const char* name;
        QString text;
        QLocale locale;
        std::optional<double> expected;
    };
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const std::vector<Case> cases = {
        {"Whole", QStringLiteral("42"), c, 42.0},
        {"Fraction", QStringLiteral("-2.5"), c, -2.5},
        {"Exponent", QStringLiteral("1e3"), c, 1000.0},
        {"Surrounded", QStringLiteral(" 7 "), c, 7.0},
        {"GermanComma", QStringLiteral("1,5"), german, 1.5},
        {"Empty", QString(), c, std::nullopt},
        {"Word", QStringLiteral("abc"), c, std::nullopt},
        {"NaN", QStringLiteral("nan"), c, std::nullopt},
        {"Infinity", QStringLiteral("inf"), c, std::nullopt},
        {"NegativeInfinity", QStringLiteral("-inf"), c, std::nullopt},
        {"Overflow", QStringLiteral("1e400"), c, std::nullopt},
        {"NegativeOverflow", QStringLiteral("-1e999"), c, std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(numberFromFieldText(item.text, item.locale), item.expected);
    }
    EXPECT_EQ(fieldTextFromNumber(1.5, german), QStringLiteral("1,5"));
    EXPECT_EQ(fieldTextFromNumber(100, c), QStringLiteral("100"));
}

TEST(ControlsTest, NumberFieldWritesOnlyFiniteEdits) {
    const Palette& palette = darkPalette();
    // Outlives the stage: the field commits its text once more when it loses the focus on closing.
    std::vector<double> written;
    Stage stage(palette);
    auto* field = stage.add(new VantrelNumberField(QStringLiteral("Milliseconds"), 100, palette));
    field->setLocale(QLocale::c());
    field->setValue(100);
    QObject::connect(field, &VantrelNumberField::valueEdited,
                     [&written](double value) { written.push_back(value); });
    stage.show();
    EXPECT_EQ(field->editor()->text(), QStringLiteral("100"));

    for (const char* text : {"nan", "inf", "1e400", "ten"}) {
        SCOPED_TRACE(text);
        field->editor()->setText(QString::fromLatin1(text));
        Q_EMIT field->editor()->returnPressed();
        EXPECT_EQ(field->value(), 100);
    }
    EXPECT_TRUE(written.empty());
    field->editor()->setText(QStringLiteral("250.5"));
    Q_EMIT field->editor()->returnPressed();
    EXPECT_EQ(field->value(), 250.5);
    EXPECT_EQ(written, std::vector<double>{250.5});
}

TEST(ControlsTest, HoverHelpFollowsTheSettingLive) {
    ViewTestKit kit;
    ViewContext& context = kit.context();
    ASSERT_FALSE(kit.settings().hoverHelp());
    const Palette& palette = context.palette();
    QWidget row;
    setHoverHelp(row, QStringLiteral("Steps run from top to bottom."), context.hoverHelp());
    IconButton icon("plus", QStringLiteral("Add step"), palette);
    PanelHeading heading("info.circle.fill", QStringLiteral("Variables"),
                         QStringLiteral("Values your steps share."), 3, palette, context.hoverHelp());

    EXPECT_EQ(row.toolTip(), QString());
    EXPECT_EQ(heading.toolTip(), QString());
    EXPECT_EQ(icon.toolTip(), QStringLiteral("Add step")) << "icon buttons always show theirs";

    context.setHoverHelp(true);
    EXPECT_TRUE(kit.settings().hoverHelp());
    EXPECT_EQ(row.toolTip(), QStringLiteral("Steps run from top to bottom."));
    EXPECT_EQ(heading.toolTip(), QStringLiteral("Values your steps share."));

    // A second call replaces the text and keeps following the switch.
    setHoverHelp(row, QStringLiteral("Other text"), context.hoverHelp());
    EXPECT_EQ(row.toolTip(), QStringLiteral("Other text"));
    context.setHoverHelp(false);
    EXPECT_EQ(row.toolTip(), QString());
    EXPECT_EQ(heading.toolTip(), QString());
    EXPECT_EQ(icon.toolTip(), QStringLiteral("Add step"));
    EXPECT_EQ(icon.accessibleName(), QStringLiteral("Add step"));
}

TEST(ControlsTest, PanelHeadingHelpPopover) {
    ViewTestKit kit;
    kit.context().setHoverHelp(true);
    const Palette& palette = darkPalette();
    Stage stage(palette);
    auto* withHelp =
        stage.add(new PanelHeading("info.circle.fill", QStringLiteral("Variables"),
                                   QStringLiteral("Values that the steps of this project read and "
                                                  "write, shared by every step of a run."),
                                   0, palette, kit.context().hoverHelp()));
    auto* withoutHelp = stage.add(new PanelHeading("folder", QStringLiteral("Projects"), std::nullopt,
                                                   std::nullopt, palette, kit.context().hoverHelp()));
    stage.show();
    grabScreen(stage.window(), "panel-headings");

    ASSERT_NE(withHelp->countLabel(), nullptr);
    EXPECT_EQ(withHelp->countLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(withoutHelp->countLabel(), nullptr);
    EXPECT_EQ(withHelp->helpIcon()->accessibleName(), QStringLiteral("Variables help"));
    EXPECT_EQ(withHelp->helpIcon()->size(), QSize(22, 22));

    withoutHelp->helpIcon()->click();
    EXPECT_EQ(withoutHelp->helpPopover(), nullptr);
    EXPECT_EQ(withoutHelp->toolTip(), QString());

    withHelp->helpIcon()->click();
    QWidget* popover = withHelp->helpPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
    EXPECT_LE(popover->width(), 280);
    EXPECT_GE(popover->geometry().top(), withHelp->helpIcon()->mapToGlobal(QPoint(0, 22)).y());
    grabScreen(*popover, "panel-heading-popover");
    withHelp->helpIcon()->click();
    EXPECT_EQ(withHelp->helpPopover(), nullptr);
}

TEST(ControlsTest, EmptyStateCardTextAndLogo) {
    const Palette& palette = darkPalette();
    Stage stage(palette);
    auto* empty = stage.addStretched(
        new DashedEmptyState("folder", QStringLiteral("No projects yet"),
                             QStringLiteral("Record a task or start from an empty project."), palette));
    auto* circled =
        stage.addStretched(new DashedEmptyState("clock.arrow.circlepath", QStringLiteral("No runs yet"),
                                                QStringLiteral("Runs show here."), palette, 120, true));
    auto* card = stage.addStretched(new Card(palette, 16, 10, true));
    card->addContent(
        new MutedText(QStringLiteral("Muted text that wraps onto as many lines as it needs."), palette));
    auto* logo = stage.add(new BrandLogo(36));
    stage.window().resize(420, 560);
    stage.show();
    // The empty state fills the width it is given and is at least its minimum height.
    EXPECT_EQ(empty->width(), 400);
    EXPECT_EQ(card->width(), 400);
    EXPECT_GE(empty->height(), 216);
    EXPECT_GE(circled->height(), 120);
    EXPECT_EQ(dashedBorderStyle(false).dash, 4);
    EXPECT_EQ(dashedBorderStyle(true).lineWidth, 2);
    const QImage image = grabScreen(stage.window(), "empty-state-card-logo");
    // The logo is drawn in the default accent.
    const QColor logoFill = pixelAt(image, logo->geometry().topLeft() + QPointF(6, 30));
    EXPECT_TRUE(closeColors(logoFill, fixedAccent(), 6)) << argbText(logoFill);
}

TEST(ControlsTest, RunDisplayOnTheDarkSurface) {
    HUDView hud(QStringLiteral("Running"), QStringLiteral("Click \u201CSave\u201D button \u00B7 Text Editor"),
                fixedAccent(), QStringLiteral("Stop"));
    int stops = 0;
    QObject::connect(&hud, &HUDView::stopRequested, [&stops] { ++stops; });
    hud.adjustSize();
    hud.show();
    QApplication::processEvents();
    const QImage image = grabScreen(hud, "hud");
    const QRectF body = hud.bodyRect();
    // Outside the body is clear; inside it is the dark surface at 95 %.
    EXPECT_LT(qAlpha(image.pixel(1, 1)), 10);
    const QColor inside =
        QColor::fromRgba(image.pixel(static_cast<int>(body.left() + 6), static_cast<int>(body.bottom() - 4)));
    EXPECT_NEAR(inside.alpha(), 242, 3);
    hud.stopButton()->click();
    EXPECT_EQ(stops, 1);
}

} // namespace
} // namespace vantrel
