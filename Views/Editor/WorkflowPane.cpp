// Views/Editor/WorkflowPane.cpp: the workflow pane's header, content and dock.
#include "Views/Editor/WorkflowPane.h"

#include "App/AppModel.h"
#include "Views/Editor/EditorTask.h"
#include "Views/Editor/IssueList.h"
#include "Views/Editor/QuickAddRow.h"
#include "Views/Editor/StepListView.h"
#include "Views/Editor/VariablesDock.h"
#include "Views/Editor/WorkflowPaneLogic.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/DashedEmptyState.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/QtText.h"
#include "Widgets/Controls/VantrelButton.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kStepColumnWidth = 576;

} // namespace

/// The content's frame: in Lite a canvas card (padding 16, radius 12, a 1-wide border inside its
/// edge) in the context's current palette, in Advanced nothing drawn and no padding. GUI thread.
class WorkflowContentFrame : public QWidget {
public:
    WorkflowContentFrame(const ViewContext& context, QWidget* parent)
        : QWidget(parent)
        , m_context(context)
        , m_layout(new QVBoxLayout(this)) {}

    [[nodiscard]] QVBoxLayout* contentLayout() const { return m_layout; }
    [[nodiscard]] bool isCard() const { return m_card; }
    void setCard(bool card) {
        m_card = card;
        const int padding = card ? 16 : 0;
        m_layout->setContentsMargins(padding, padding, padding, padding);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_card) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const Palette& palette = m_context.palette();
        painter.fillPath(shape, palette.canvas);
        painter.setPen(QPen(palette.border, 1));
        painter.drawPath(shape);
    }

private:
    const ViewContext& m_context;
    QVBoxLayout* m_layout;
    bool m_card = false;
};

WorkflowPane::WorkflowPane(ViewContext& context, AppModel& model, std::string taskId,
                           const ActivityCatalog& catalog, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(model)
    , m_taskId(std::move(taskId)) {
    const Palette& palette = context.palette();
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 8, 18, 8);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    m_headerHolder = new QVBoxLayout;
    m_headerHolder->setContentsMargins(0, 0, 0, 0);
    header->addLayout(m_headerHolder);
    m_back =
        new VantrelButton(QStringLiteral("Back"), palette, ButtonKind::outline, ButtonSize::compact, this);
    // The desktop's "Alt+Left" stands for the Option-arrow of the original shortcut.
    m_back->setSymbol("arrow.left");
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_back->setToolTip(QStringLiteral("Back (Alt+Left)"));
    connect(m_back, &QAbstractButton::clicked, &m_model, &AppModel::backFromGroup);
    header->addWidget(m_back);
    m_groupName = styledLabel(QString(), 12, QFont::Normal, TextRole::muted, palette, this);
    header->addWidget(m_groupName);
    header->addStretch(1);
    m_count = new MutedText(QString(), palette, 12, this);
    header->addWidget(m_count);
    column->addLayout(header);

    m_frame = new WorkflowContentFrame(context, this);
    m_scroll = new QScrollArea(m_frame);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(inner);
    centring->setContentsMargins(0, 0, 0, 12);
    m_column = new QWidget(inner);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A column capped at its width leaves the rest to the stretches on both sides, so it stays centred.
    centring->addStretch(0);
    centring->addWidget(m_column, 1);
    centring->addStretch(0);
    auto* rows = new QVBoxLayout(m_column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    m_issues = new IssueList(m_column);
    rows->addWidget(m_issues);
    rows->addSpacing(0);
    m_emptyHolder = new QVBoxLayout;
    m_emptyHolder->setContentsMargins(0, 12, 0, 0);
    rows->addLayout(m_emptyHolder);
    m_stepList = new StepListView(model, context, m_taskId, std::nullopt, m_column);
    rows->addWidget(m_stepList);
    m_quickAdd = new QuickAddRow(context, model, m_taskId, catalog, m_column);
    rows->addSpacing(8);
    rows->addWidget(m_quickAdd);
    rows->addStretch(1);
    m_scroll->setWidget(inner);
    // The scroll area fills what it holds; the content shows the pane or the card behind it.
    inner->setAutoFillBackground(false);
    m_frame->contentLayout()->addWidget(m_scroll);
    column->addWidget(m_frame, 1);

    m_dock = new VariablesDock(context, model, m_taskId, this);
    column->addWidget(m_dock);

    connect(&m_model.store(), &TaskStore::tasksChanged, this, &WorkflowPane::refresh);
    connect(&m_model, &AppModel::groupFocusChanged, this, &WorkflowPane::refresh);
    connect(&m_model, &AppModel::modeChanged, this, &WorkflowPane::refreshMode);
    // The step list, the dock and the quick-add row follow the palette for what they paint themselves;
    // the shared controls of the whole pane are recoloured here, once.
    connect(&context, &ViewContext::paletteChanged, this, &WorkflowPane::applyPalette);
    applyPalette();
    refreshMode();
}

WorkflowPane::~WorkflowPane() = default;

void WorkflowPane::applyPalette() {
    const Palette& palette = m_context.palette();
    setWindowColor(*this, palette.background);
    restyleTree(*this, palette);
}

bool WorkflowPane::isCard() const {
    return m_frame->isCard();
}

void WorkflowPane::refreshMode() {
    const VantrelMode mode = m_model.mode();
    if (mode != m_shownMode || !m_heading) {
        m_shownMode = mode;
        const Palette& palette = m_context.palette();
        if (m_heading) {
            m_heading->hide();
            m_heading->deleteLater();
        }
        m_heading =
            new PanelHeading("point.3.connected.trianglepath.dotted", qText(paneTitle(mode)),
                             qText(kWorkflowPaneHelp), std::nullopt, palette, m_context.hoverHelp(), this);
        m_headerHolder->addWidget(m_heading);
        if (m_emptyState) {
            m_emptyState->hide();
            m_emptyState->deleteLater();
        }
        m_emptyState =
            new DashedEmptyState("point.3.connected.trianglepath.dotted", QStringLiteral("No activities yet"),
                                 qText(emptyStateDetail(mode)), palette, 232, true, m_column);
        m_emptyHolder->addWidget(m_emptyState);
        m_frame->setCard(mode != VantrelMode::pro);
    }
    refresh();
}

void WorkflowPane::refresh() {
    const VantrelTask* task = editorTask(m_model.store(), m_taskId);
    if (!task) return;
    const Workflow& workflow = task->workflow;
    const auto group = shownGroup(workflow, m_model.focusedGroupID());
    m_back->setVisible(group.has_value());
    m_groupName->setVisible(group.has_value());
    m_groupName->setText(group ? QString::fromStdString(group->name) : QString());

    const std::vector<Activity> steps = levelSteps(workflow, m_model.focusedGroupID());
    m_count->setText(QString::fromStdString(stepCountText(countSteps(steps))));
    std::vector<RunIssue> issues = m_model.issues(m_taskId);
    m_issues->setIssues(issues);
    const std::optional<std::string> level = group ? std::optional<std::string>(group->id) : std::nullopt;
    if (m_stepList->level() != level) m_stepList->setLevel(level);
    m_stepList->setSteps(steps, std::move(issues));

    m_emptyState->setVisible(steps.empty());
    m_stepList->setVisible(!steps.empty());
    m_column->setMaximumWidth(steps.empty() ? QWIDGETSIZE_MAX : kStepColumnWidth);
}

} // namespace vantrel
