// Views/Settings/SettingsDialog.cpp: the dialog's rows, the theme grid and Save.
#include "Views/Settings/SettingsDialog.h"

#include "App/AppModel.h"
#include "App/DesktopServices.h"
#include "Views/Home/PermissionCard.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/HoverHelp.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Theme/PlatformTheme.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <variant>

namespace vantrel {
namespace {

constexpr int kDialogWidth = 460;
constexpr int kPadding = 24;
constexpr int kSwatch = 18;
// What a window manager's title bar and borders take, until a window of this program has shown its own.
constexpr int kFrameGuess = 48;
// The least of the form shown above the buttons on the smallest screen: its title and a row or two.
constexpr int kLeastForm = 120;

// Space below a row, on top of the column's 6 between children.
void addGap(QVBoxLayout& column, int points) {
    column.addSpacing(points);
}

// The height a widget asks for at `width`, its wrapping labels wrapped there.
int heightAt(const QWidget& widget, int width) {
    return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

} // namespace

ThemeTile::ThemeTile(const ThemeOption& option, const ViewContext& context, QWidget* parent)
    : QAbstractButton(parent)
    , m_key(option.key)
    , m_name(QString::fromStdString(option.name))
    , m_context(context) {
    const Palette own = paletteOf(option);
    m_swatches = {own.background, own.surface, own.accent, own.text};
    setFont(uiFont(12));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThemeTile::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QSize ThemeTile::sizeHint() const {
    return {130, 8 + kSwatch + 6 + fontMetrics().height() + 8};
}

void ThemeTile::paintEvent(QPaintEvent*) {
    const Palette& palette = m_context.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.background);
    painter.drawRoundedRect(shape, 8, 8);
    for (std::size_t i = 0; i < m_swatches.size(); ++i) {
        const QRectF swatch(8 + static_cast<qreal>(i) * (kSwatch + 3), 8, kSwatch, kSwatch);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_swatches[i]);
        painter.drawRoundedRect(swatch, 3, 3);
        painter.setPen(QPen(palette.border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    }
    painter.setPen(palette.text);
    painter.setFont(font());
    painter.drawText(QRectF(8, 8 + kSwatch + 6, width() - 16, fontMetrics().height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_name);
    const qreal line = m_selected ? 2 : 1;
    painter.setPen(QPen(m_selected ? palette.accent : palette.border, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(line / 2, line / 2, -line / 2, -line / 2), 8 - line / 2,
                            8 - line / 2);
}

SettingsDialog::SettingsDialog(AppModel& model, DesktopServices& desktop, ViewContext& context,
                               QWidget* parent)
    : QDialog(parent)
    , m_desktop(desktop)
    , m_context(context)
    , m_drafts(draftsFromSettings(context.settings())) {
    const Palette& palette = context.palette();
    const HoverHelp& help = context.hoverHelp();
    setWindowTitle(QStringLiteral("Settings"));
    setWindowModality(Qt::WindowModal);
    // The sheet sits on the surface colour, the scrolling area included.
    QPalette colors = platformPalette(palette);
    colors.setColor(QPalette::Window, palette.surface);
    setPalette(colors);
    setAutoFillBackground(true);

    // Only the form scrolls: Save and Cancel stay below it, in view whatever the screen's height.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll, 1);
    outer->addWidget(m_footer);

    auto* content = new QWidget(scroll);
    m_form = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, 0);
    column->setSpacing(6);
    const auto label = [&](const char* text) {
        column->addWidget(new MutedText(QString::fromUtf8(text), palette, 12, content));
    };

    column->addWidget(
        styledLabel(QStringLiteral("Settings"), 22, QFont::DemiBold, TextRole::text, palette, content));
    m_version = styledLabel(QString::fromStdString(applicationVersionLine()), 14, QFont::Normal,
                            TextRole::text, palette, content);
    column->addWidget(m_version);
    addGap(*column, 12);

    label("Default editing screen");
    m_editor = new QComboBox(content);
    for (const EditorChoice& choice : editorChoices())
        m_editor->addItem(QString::fromStdString(choice.title), QString::fromStdString(choice.value));
    setHoverHelp(
        *m_editor,
        QStringLiteral("Choose which editor opens from Home. Last used remembers your most recent Lite or "
                       "Advanced workspace."),
        help);
    column->addWidget(m_editor);
    addGap(*column, 10);

    label("Theme");
    auto* grid = new QWidget(content);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(8);
    gridLayout->setVerticalSpacing(8);
    const int columns = themeGridColumns(kDialogWidth - 2 * kPadding);
    int index = 0;
    for (const ThemeOption& option : allThemes()) {
        auto* tile = new ThemeTile(option, context, grid);
        gridLayout->addWidget(tile, index / columns, index % columns);
        m_tiles.push_back(tile);
        connect(tile, &ThemeTile::clicked, this, [this, key = option.key] {
            m_drafts.theme = key;
            showDrafts();
        });
        ++index;
    }
    setHoverHelp(
        *grid,
        QStringLiteral("Choose a color palette. The sun/moon shortcut switches between your last light and "
                       "dark palettes."),
        help);
    column->addWidget(grid);
    addGap(*column, 10);

    label("Minimum pause between steps (ms)");
    m_gap = new VantrelTextField(QStringLiteral("100"), palette, TextFieldAxis::horizontal, false, content);
    setHoverHelp(*m_gap, QStringLiteral("Set the minimum gap between workflow actions (0\u201360,000 ms)."),
                 help);
    column->addWidget(m_gap);
    m_zeroWarning = styledLabel(QStringLiteral("0 ms may make desktop automation less stable."), 12,
                                QFont::Normal, TextRole::attention, palette, content);
    column->addWidget(m_zeroWarning);
    column->addSpacing(10);

    label("Maximum visual group depth");
    m_depth = new VantrelTextField(QStringLiteral("3"), palette, TextFieldAxis::horizontal, false, content);
    column->addWidget(m_depth);
    column->addWidget(new MutedText(QStringLiteral("Default: 3 levels. Supported range: 1\u201320."), palette,
                                    12, content));
    addGap(*column, 10);

    m_toolbar = new QCheckBox(QStringLiteral("Show floating recording toolbar"), content);
    m_toolbar->setFont(uiFont(13));
    column->addWidget(m_toolbar);
    column->addWidget(
        new MutedText(QStringLiteral("F5 pauses or resumes. F6 stops, even with the toolbar hidden."),
                      palette, 12, content));
    addGap(*column, 14);

    label("Desktop permissions");
    m_permissions = new PermissionButtons(model, desktop, context, content);
    column->addWidget(m_permissions);
    auto* screenRow = new QWidget(content);
    auto* screenLayout = new QHBoxLayout(screenRow);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->setSpacing(7);
    m_screenRecording = new VantrelButton(QStringLiteral("Screen Recording"), palette, ButtonKind::outline,
                                          ButtonSize::small, screenRow);
    screenLayout->addWidget(m_screenRecording);
    screenLayout->addWidget(styledLabel(QStringLiteral("Only for Screenshot and OCR."), 12, QFont::Normal,
                                        TextRole::muted, palette, screenRow));
    screenLayout->addStretch(1);
    column->addWidget(screenRow);
    auto* note = new MutedText(
        QStringLiteral("Accessibility clicks and types. Input Monitoring records and lets Esc stop "
                       "a run. After allowing Input Monitoring, quit and reopen Orvo Vantrel."),
        palette, 12, content);
    note->setWordWrap(true);
    column->addWidget(note);
    addGap(*column, 14);
    column->addStretch(1);
    scroll->setWidget(content);

    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(kPadding, 10, kPadding, kPadding);
    footer->setSpacing(6);
    m_error = styledLabel(QString(), 12, QFont::Normal, TextRole::danger, palette, m_footer);
    m_error->setWordWrap(true);
    m_error->hide();
    footer->addWidget(m_error);
    auto* buttons = new QWidget(m_footer);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(7);
    m_save =
        new VantrelButton(QStringLiteral("Save"), palette, ButtonKind::primary, ButtonSize::regular, buttons);
    m_cancel = new VantrelButton(QStringLiteral("Cancel"), palette, ButtonKind::outline, ButtonSize::regular,
                                 buttons);
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_cancel);
    buttonRow->addStretch(1);
    footer->addWidget(buttons);
    footer->addSpacing(8);
    footer->addWidget(new MutedText(
        QStringLiteral(
            "Text recognition uses Tesseract with its English data; no separate module is needed."),
        palette, 12, m_footer));

    connect(m_editor, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row >= 0) m_drafts.editor = m_editor->itemData(row).toString().toStdString();
    });
    connect(m_gap, &VantrelTextField::edited, this, [this](const QString& text) {
        m_drafts.gap = text.toStdString();
        m_zeroWarning->setVisible(showsZeroGapWarning(m_drafts.gap));
    });
    connect(m_depth, &VantrelTextField::edited, this,
            [this](const QString& text) { m_drafts.depth = text.toStdString(); });
    connect(m_toolbar, &QCheckBox::toggled, this, [this](bool on) { m_drafts.toolbar = on; });
    connect(m_screenRecording, &VantrelButton::clicked, this, [this] {
        m_desktop.requestScreenRecording();
        m_desktop.openScreenRecordingSettings();
    });
    // The screen-capture state has no model flag: it is read again whenever the permissions are.
    connect(&model, &AppModel::permissionsChanged, this, &SettingsDialog::refreshScreenRecording);
    connect(m_permissions->checkAgainButton(), &VantrelButton::clicked, this,
            &SettingsDialog::refreshScreenRecording);
    connect(m_save, &VantrelButton::clicked, this, &SettingsDialog::save);
    connect(m_cancel, &VantrelButton::clicked, this, &QDialog::reject);

    showDrafts();
    refreshScreenRecording();
}

void SettingsDialog::showDrafts() {
    // A stored editor value outside the three choices selects none, as the picker would show it.
    m_editor->setCurrentIndex(m_editor->findData(QString::fromStdString(m_drafts.editor)));
    if (m_gap->text().toStdString() != m_drafts.gap) m_gap->setText(QString::fromStdString(m_drafts.gap));
    if (m_depth->text().toStdString() != m_drafts.depth)
        m_depth->setText(QString::fromStdString(m_drafts.depth));
    m_toolbar->setChecked(m_drafts.toolbar);
    m_zeroWarning->setVisible(showsZeroGapWarning(m_drafts.gap));
    for (ThemeTile* tile : m_tiles)
        tile->setSelected(tile->key() == m_drafts.theme);
}

void SettingsDialog::refreshScreenRecording() {
    showPermissionState(*m_screenRecording, m_desktop.screenRecordingGranted(), m_context.palette());
}

void SettingsDialog::save() {
    const auto result = validateDrafts(m_drafts);
    if (const auto* refused = std::get_if<SettingsError>(&result)) {
        m_error->setText(QString::fromStdString(refused->message));
        m_error->show();
        return;
    }
    storeSettings(m_context.settings(), std::get<ValidatedSettings>(result));
    // The window takes the stored theme at once.
    m_context.reloadSettings();
    accept();
}

QString SettingsDialog::errorText() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    // Save is the default action: Return saves from anywhere in the dialog, a field included.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        save();
        return;
    }
    QDialog::keyPressEvent(event); // Esc cancels
}

void SettingsDialog::setVisible(bool visible) {
    // Sized before QDialog places it, so that it is placed whole inside the work area.
    if (visible) fitScreen();
    QDialog::setVisible(visible);
}

void SettingsDialog::fitScreen() {
    // The frame of a window already shown tells what the window manager adds; the parent's is the best
    // guess for a dialog not yet shown.
    int frame = kFrameGuess;
    const QWidget* const candidates[] = {this, parentWidget()};
    for (const QWidget* shown : candidates) {
        if (shown == nullptr || !shown->window()->isVisible()) continue;
        const QWidget& window = *shown->window();
        if (const int extra = window.frameGeometry().height() - window.height(); extra > 0) {
            frame = extra;
            break;
        }
    }
    const int footer = heightAt(*m_footer, kDialogWidth);
    const int height =
        settingsDialogHeight(heightAt(*m_form, kDialogWidth) + footer, screen()->availableGeometry().height(),
                             frame, footer + kLeastForm);
    setFixedSize(kDialogWidth, height);
}

void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refreshScreenRecording();
}

void SettingsDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Coming back from the desktop's own settings: the screen-capture state may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refreshScreenRecording();
}

} // namespace vantrel
