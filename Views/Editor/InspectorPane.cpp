// Views/Editor/InspectorPane.cpp: the inspector's heading, step rows and empty state.
#include "Views/Editor/InspectorPane.h"

#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "Views/Editor/EditorTask.h"
#include "Views/Editor/StepEditor.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/QtText.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {
namespace {

QLabel* iconLabel(std::string_view symbol, const QColor& color, int size, qreal ratio, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(iconPixmap(iconForSymbolOrPuzzle(symbol), color, size, ratio));
    label->setFixedSize(size, size);
    return label;
}

// The empty state's gear: the muted colour, faint.
QColor faintColor(const Palette& palette) {
    QColor faint = palette.muted;
    faint.setAlphaF(0.3F);
    return faint;
}

void colorHelpToggle(QToolButton& toggle, const Palette& palette) {
    toggle.setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
                             .arg(palette.text.name()));
}

} // namespace

InspectorPane::InspectorPane(ViewContext& context, AppModel& model, std::string taskId,
                             const ActivityCatalog& catalog, QWidget* parent)
    : QScrollArea(parent)
    , m_context(context)
    , m_model(model)
    , m_taskId(std::move(taskId))
    , m_catalog(catalog) {
    const Palette& palette = context.palette();
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(10);
    m_heading = new PanelHeading("gearshape", QStringLiteral("Properties"),
                                 QStringLiteral("Configure the selected activity."), std::nullopt, palette,
                                 context.hoverHelp(), content);
    m_column->addWidget(m_heading);

    m_emptyState = new QWidget(content);
    m_emptyState->setMinimumHeight(260);
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setSpacing(12);
    empty->setAlignment(Qt::AlignCenter);
    m_emptyIcon = iconLabel("gearshape", faintColor(palette), 32, devicePixelRatioF(), m_emptyState);
    empty->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    auto* emptyText = new MutedText(qText(kInspectorEmptyText), palette, 12, m_emptyState);
    emptyText->setAlignment(Qt::AlignHCenter);
    setWrapWidth(*emptyText, 230);
    empty->addWidget(emptyText, 0, Qt::AlignHCenter);
    m_column->addWidget(m_emptyState);
    m_column->addStretch(1);
    setWidget(content);

    connect(&m_model.store(), &TaskStore::tasksChanged, this, &InspectorPane::refresh);
    connect(&m_model, &AppModel::stepSelectionChanged, this, &InspectorPane::refresh);
    connect(&m_model, &AppModel::runStateChanged, this, &InspectorPane::refreshBusy);
    connect(&m_model, &AppModel::recordingStateChanged, this, &InspectorPane::refreshBusy);
    // The rows stay as they are (the editor keeps its focus and typed text); only their colours change.
    connect(&context, &ViewContext::paletteChanged, this, &InspectorPane::applyPalette);
    applyPalette();
    refresh();
}

InspectorPane::~InspectorPane() = default;

void InspectorPane::applyPalette() {
    const Palette& palette = m_context.palette();
    QPalette colors = widget()->palette();
    colors.setColor(QPalette::Window, palette.background);
    widget()->setPalette(colors);
    setPalette(colors);
    m_emptyIcon->setPixmap(
        iconPixmap(iconForSymbolOrPuzzle("gearshape"), faintColor(palette), 32, devicePixelRatioF()));
    if (m_helpToggle) colorHelpToggle(*m_helpToggle, palette);
    if (m_editor) m_editor->setViewPalette(palette);
    restyleTree(*this, palette);
}

void InspectorPane::refresh() {
    const VantrelTask* task = editorTask(m_model.store(), m_taskId);
    std::optional<InspectorRows> rows =
        task ? inspectorRows(task->workflow, m_model.selectedStepID(), m_catalog) : std::nullopt;
    if (rows == m_shownRows) return refreshBusy();
    const bool sameStep = rows && m_shownRows && rows->step.id() == m_shownRows->step.id() &&
                          rows->editable == m_shownRows->editable &&
                          rows->help.has_value() == m_shownRows->help.has_value();
    if (sameStep) {
        // The same step changed (its name, a property): the rows follow in place and the editor,
        // which refreshes itself, keeps its focus and state.
        m_title->setText(QString::fromStdString(rows->title));
        if (rows->help) {
            m_helpTexts->findChild<QLabel*>(QStringLiteral("input"))
                ->setText(QString::fromStdString(rows->help->input));
            m_helpTexts->findChild<QLabel*>(QStringLiteral("output"))
                ->setText(QString::fromStdString(rows->help->output));
        }
        m_warning->setText(QString::fromStdString(rows->warning.value_or("")));
        m_warning->parentWidget()->setVisible(rows->warning.has_value());
        if (m_editor) m_editor->setStep(rows->step);
    } else {
        if (m_rows) {
            m_rows->hide();
            m_rows->deleteLater();
        }
        m_rows = nullptr;
        m_title = nullptr;
        m_helpToggle = nullptr;
        m_helpTexts = nullptr;
        m_warning = nullptr;
        m_notice = nullptr;
        m_editor = nullptr;
        if (rows) buildRows(*rows);
    }
    m_emptyState->setVisible(!rows);
    m_shownRows = std::move(rows);
    refreshBusy();
}

void InspectorPane::buildRows(const InspectorRows& rows) {
    const Palette& palette = m_context.palette();
    m_rows = new QWidget(widget());
    auto* column = new QVBoxLayout(m_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_title =
        styledLabel(QString::fromStdString(rows.title), 15, QFont::Normal, TextRole::text, palette, m_rows);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    if (rows.help) {
        m_helpToggle = new QToolButton(m_rows);
        // "&&" is a literal ampersand in a button's text, not a mnemonic.
        m_helpToggle->setText(QStringLiteral("Input && output"));
        colorHelpToggle(*m_helpToggle, palette);
        m_helpToggle->setFont(uiFont(13));
        m_helpToggle->setCheckable(true);
        m_helpToggle->setChecked(m_showHelp);
        m_helpToggle->setAutoRaise(true);
        m_helpToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_helpToggle->setArrowType(m_showHelp ? Qt::DownArrow : Qt::RightArrow);
        column->addWidget(m_helpToggle);
        m_helpTexts = new QWidget(m_rows);
        auto* texts = new QVBoxLayout(m_helpTexts);
        texts->setContentsMargins(0, 4, 0, 0);
        texts->setSpacing(6);
        auto* input = new MutedText(QString::fromStdString(rows.help->input), palette, 12, m_helpTexts);
        input->setObjectName(QStringLiteral("input"));
        auto* output = new MutedText(QString::fromStdString(rows.help->output), palette, 12, m_helpTexts);
        output->setObjectName(QStringLiteral("output"));
        texts->addWidget(input);
        texts->addWidget(output);
        m_helpTexts->setVisible(m_showHelp);
        column->addWidget(m_helpTexts);
        connect(m_helpToggle, &QToolButton::toggled, this, [this](bool open) {
            m_showHelp = open;
            m_helpToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            m_helpTexts->setVisible(open);
        });
    }

    auto* warningRow = new QWidget(m_rows);
    auto* warning = new QHBoxLayout(warningRow);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(6);
    warning->addWidget(
        iconLabel("exclamationmark.triangle.fill", attentionColor(), 12, devicePixelRatioF(), warningRow), 0,
        Qt::AlignTop);
    m_warning = new QLabel(QString::fromStdString(rows.warning.value_or("")), warningRow);
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    m_warning->setFont(uiFont(12));
    setLabelColor(*m_warning, attentionColor());
    warning->addWidget(m_warning, 1);
    warningRow->setVisible(rows.warning.has_value());
    column->addWidget(warningRow);

    if (rows.editable) {
        const std::string stepId = rows.step.id();
        m_editor = new StepEditor(
            rows.step, palette, StepEditor::modelWriter(m_model, m_taskId),
            [this, stepId] { m_model.pickTarget(m_taskId, stepId); }, &m_catalog, m_rows);
        column->addWidget(m_editor);
    } else {
        m_notice = new MutedText(qText(kUnsupportedStepNotice), palette, 12, m_rows);
        column->addWidget(m_notice);
    }
    // Above the empty state (hidden while rows show) and the closing stretch.
    m_column->insertWidget(1, m_rows);
}

void InspectorPane::refreshBusy() {
    if (m_editor) m_editor->setEnabled(!m_model.busy());
}

} // namespace vantrel
