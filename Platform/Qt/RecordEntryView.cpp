// Platform/Qt/RecordEntryView.cpp: the entry form's layout, keys and reports.
#include "Platform/Qt/RecordEntryView.h"

#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace vantrel {

namespace {

constexpr int kFormWidth = 460;
constexpr int kPadding = 20;
constexpr int kSpacing = 12;
constexpr int kGroupSpacing = 4;
constexpr int kSwitchWidth = 220;

QLabel* titleLabel(const QString& text, const Palette& palette, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(18, QFont::DemiBold));
    setLabelColor(*label, palette.text);
    return label;
}

QAbstractButton* switchSegment(const QString& text, const Palette& palette, QWidget* parent) {
    auto* segment = new QPushButton(text, parent);
    segment->setCheckable(true);
    segment->setFont(uiFont(13));
    segment->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; padding: 4px; }"
                       "QPushButton:checked { background: %4; }")
            .arg(palette.text.name(), palette.background.name(), palette.border.name(),
                 palette.secondary.name()));
    return segment;
}

bool isReturn(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           !(key.modifiers() & Qt::ShiftModifier);
}

} // namespace

RecordEntryView::RecordEntryView(bool variableMode, std::vector<std::string> knownVariables, Done onDone,
                                 QWidget* parent)
    : QWidget(parent)
    , m_palette(darkPalette())
    , m_onDone(std::move(onDone)) {
    m_form.variableMode = variableMode;
    setFixedWidth(kFormWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    // The Text/Variable switch, without a visible label.
    auto* modes = new QWidget(this);
    modes->setFixedWidth(kSwitchWidth);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    m_textMode = switchSegment(QStringLiteral("Text"), m_palette, modes);
    m_variableMode = switchSegment(QStringLiteral("Variable"), m_palette, modes);
    auto* group = new QButtonGroup(modes);
    group->setExclusive(true);
    group->addButton(m_textMode);
    group->addButton(m_variableMode);
    modeRow->addWidget(m_textMode);
    modeRow->addWidget(m_variableMode);
    column->addWidget(modes, 0, Qt::AlignLeft);
    connect(m_textMode, &QAbstractButton::clicked, this, [this] { setVariableMode(false); });
    connect(m_variableMode, &QAbstractButton::clicked, this, [this] { setVariableMode(true); });

    // Text mode.
    m_textPage = new QWidget(this);
    auto* textColumn = new QVBoxLayout(m_textPage);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(kSpacing);
    m_textTitle = titleLabel(QStringLiteral("Record one text step"), m_palette, m_textPage);
    textColumn->addWidget(m_textTitle);
    textColumn->addWidget(new MutedText(QStringLiteral("Vantrel types this into the field you were working "
                                                       "in and records it as one Type Text activity."),
                                        m_palette, 12, m_textPage));
    m_textField =
        new VantrelTextField(QStringLiteral("Text"), m_palette, TextFieldAxis::vertical, false, m_textPage);
    m_textField->setObjectName(QStringLiteral("entryText"));
    textColumn->addWidget(m_textField);
    column->addWidget(m_textPage);

    // Variable mode.
    m_variablePage = new QWidget(this);
    auto* variableColumn = new QVBoxLayout(m_variablePage);
    variableColumn->setContentsMargins(0, 0, 0, 0);
    variableColumn->setSpacing(kSpacing);
    m_variableTitle = titleLabel(QStringLiteral("Record a variable"), m_palette, m_variablePage);
    variableColumn->addWidget(m_variableTitle);
    variableColumn->addWidget(new MutedText(
        QStringLiteral(
            "Vantrel types the value now and saves the step as {{name}}. Change the value in Variables "
            "before each run, or set it with a Set Variable step."),
        m_palette, 12, m_variablePage));

    auto* nameGroup = new QVBoxLayout;
    nameGroup->setSpacing(kGroupSpacing);
    nameGroup->addWidget(new MutedText(QStringLiteral("Variable name"), m_palette, 12, m_variablePage));
    m_nameField = new VantrelTextField(QStringLiteral("customerName"), m_palette, TextFieldAxis::horizontal,
                                       false, m_variablePage);
    m_nameField->setObjectName(QStringLiteral("entryName"));
    nameGroup->addWidget(m_nameField);
    const std::vector<std::string> choices = quickChoices(knownVariables);
    if (!choices.empty()) {
        auto* choiceRow = new QHBoxLayout;
        choiceRow->setSpacing(kGroupSpacing);
        for (const std::string& name : choices) {
            auto* choice = new VantrelButton(QString::fromStdString(name), m_palette, ButtonKind::secondary,
                                             ButtonSize::compact, m_variablePage);
            connect(choice, &VantrelButton::clicked, this, [this, name = QString::fromStdString(name)] {
                m_nameField->setText(name);
                m_form.name = name.toStdString();
                refresh();
            });
            choiceRow->addWidget(choice);
            m_choices.push_back(choice);
        }
        choiceRow->addStretch();
        nameGroup->addLayout(choiceRow);
    }
    m_warning = new QLabel(QStringLiteral("Use letters, numbers and underscores, starting with a letter."),
                           m_variablePage);
    m_warning->setObjectName(QStringLiteral("nameWarning"));
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setFont(uiFont(11));
    setLabelColor(*m_warning, dangerColor());
    nameGroup->addWidget(m_warning);
    variableColumn->addLayout(nameGroup);

    auto* valueGroup = new QVBoxLayout;
    valueGroup->setSpacing(kGroupSpacing);
    valueGroup->addWidget(new MutedText(QStringLiteral("Value to use now"), m_palette, 12, m_variablePage));
    m_valueField = new VantrelTextField(QStringLiteral("Value"), m_palette, TextFieldAxis::horizontal, false,
                                        m_variablePage);
    m_valueField->setObjectName(QStringLiteral("entryValue"));
    valueGroup->addWidget(m_valueField);
    variableColumn->addLayout(valueGroup);
    column->addWidget(m_variablePage);

    // The buttons.
    auto* buttons = new QHBoxLayout;
    m_submit = new VantrelButton(submitLabel(variableMode), m_palette, ButtonKind::primary,
                                 ButtonSize::regular, this);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_cancel = new VantrelButton(QStringLiteral("Cancel"), m_palette, ButtonKind::outline,
                                 ButtonSize::regular, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_submit);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(m_submit, &VantrelButton::clicked, this, &RecordEntryView::submit);
    connect(m_cancel, &VantrelButton::clicked, this, &RecordEntryView::cancel);

    connect(m_textField, &VantrelTextField::edited, this, [this](const QString& text) {
        m_form.text = text.toStdString();
        refresh();
    });
    connect(m_nameField, &VantrelTextField::edited, this, [this](const QString& text) {
        m_form.name = text.toStdString();
        refresh();
    });
    connect(m_valueField, &VantrelTextField::edited, this,
            [this](const QString& text) { m_form.value = text.toStdString(); });
    // Return and Esc reach the form from inside the fields too (a field would take Return itself).
    for (VantrelTextField* field : {m_textField, m_nameField, m_valueField})
        field->editor()->installEventFilter(this);

    setVariableMode(variableMode);
}

QString RecordEntryView::title() const {
    return m_form.variableMode ? m_variableTitle->text() : m_textTitle->text();
}

void RecordEntryView::setVariableMode(bool variableMode) {
    m_form.variableMode = variableMode;
    m_textMode->setChecked(!variableMode);
    m_variableMode->setChecked(variableMode);
    m_textPage->setVisible(!variableMode);
    m_variablePage->setVisible(variableMode);
    refresh();
    focusField();
    if (QWidget* top = window(); top != this) top->adjustSize();
}

void RecordEntryView::focusField() {
    (m_form.variableMode ? m_nameField : m_textField)->editor()->setFocus();
}

void RecordEntryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The user types at once into the mode's first field, also after the form moved into its panel.
    focusField();
}

void RecordEntryView::submit() {
    // The result follows the mode shown now; the other mode's fields play no part.
    if (auto result = submitResult(m_form)) report(std::move(result));
}

void RecordEntryView::cancel() {
    report(std::nullopt);
}

void RecordEntryView::report(std::optional<RecordEntryResult> result) {
    // The form answers once: a second Return, or closing the panel after a submit, while the caller has
    // not yet put the form away must not type the text twice or resume the recording twice.
    Done done = std::exchange(m_onDone, nullptr);
    if (done) done(std::move(result));
}

void RecordEntryView::refresh() {
    m_submit->setText(submitLabel(m_form.variableMode));
    m_submit->setEnabled(canSubmit(m_form));
    m_submit->updateGeometry();
    m_warning->setVisible(showsNameWarning(m_form.name));
}

bool RecordEntryView::handleKey(const QKeyEvent& key) {
    if (isReturn(key)) {
        if (m_submit->isEnabled()) submit();
        return true;
    }
    if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) {
        cancel();
        return true;
    }
    return false;
}

bool RecordEntryView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

void RecordEntryView::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(*event)) QWidget::keyPressEvent(event);
}

void RecordEntryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_palette.surface);
}

} // namespace vantrel
