// Views/Editor/EditorView.cpp: the editor screen's banner and the row of panes.
#include "Views/Editor/EditorView.h"

#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "Views/Editor/ActivityPalette.h"
#include "Views/Editor/EditorLayoutLogic.h"
#include "Views/Editor/InspectorPane.h"
#include "Views/Editor/LogsPane.h"
#include "Views/Editor/WorkflowPane.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/VantrelButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {
namespace {

// The row of panes: each child stands in its rectangle of `layoutEditorPanes`; the rules and the right
// column's background are painted in the context's current palette.
class PanesRow : public QWidget {
public:
    PanesRow(const ViewContext& context, QWidget* parent)
        : QWidget(parent)
        , m_context(context) {}

    void setPanes(QWidget* palette, QWidget* workflow, QWidget* inspector, QWidget* logs) {
        m_paletteWidget = palette;
        m_workflow = workflow;
        m_inspector = inspector;
        m_logs = logs;
    }
    void setAdvanced(bool advanced) {
        m_advanced = advanced;
        m_paletteWidget->setVisible(advanced);
        setMinimumWidth(editorMinimumWidth(advanced));
        placePanes();
        update();
    }
    [[nodiscard]] QSize sizeHint() const override { return {editorMinimumWidth(m_advanced), 600}; }

protected:
    void resizeEvent(QResizeEvent*) override { placePanes(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Palette& palette = m_context.palette();
        const EditorPanes panes = layoutEditorPanes(size(), m_advanced);
        if (panes.paletteRule) painter.fillRect(*panes.paletteRule, palette.border);
        painter.fillRect(panes.rightRule, palette.border);
        painter.fillRect(panes.inspector.united(panes.logs), palette.background);
    }

private:
    void placePanes() {
        const EditorPanes panes = layoutEditorPanes(size(), m_advanced);
        if (panes.palette) m_paletteWidget->setGeometry(*panes.palette);
        m_workflow->setGeometry(panes.workflow);
        m_inspector->setGeometry(panes.inspector);
        m_logs->setGeometry(panes.logs);
    }

    const ViewContext& m_context;
    QWidget* m_paletteWidget = nullptr;
    QWidget* m_workflow = nullptr;
    QWidget* m_inspector = nullptr;
    QWidget* m_logs = nullptr;
    bool m_advanced = false;
};

} // namespace

EditorView::EditorView(ViewContext& context, AppModel& model, std::string taskId, QWidget* parent)
    : EditorView(context, model, std::move(taskId), ActivityCatalog::shared(), parent) {}

EditorView::EditorView(ViewContext& context, AppModel& model, std::string taskId,
                       const ActivityCatalog& catalog, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(model)
    , m_taskId(std::move(taskId)) {
    const Palette& palette = context.palette();
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_banner = new QWidget(this);
    auto* banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(24, 20, 24, 20);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(styledLabel(QStringLiteral("Record & Review"), 24, QFont::DemiBold, TextRole::text,
                                 palette, m_banner));
    texts->addWidget(new MutedText(
        QStringLiteral("Record a task, then review the actions below. Press Esc to stop a running task."),
        palette, 12, m_banner));
    banner->addLayout(texts);
    banner->addStretch(1);
    m_recordButton = new VantrelButton(QStringLiteral("Start Recording"), palette, ButtonKind::primary,
                                       ButtonSize::regular, m_banner);
    banner->addWidget(m_recordButton, 0, Qt::AlignTop);
    connect(m_recordButton, &QAbstractButton::clicked, this, [this] { m_model.toggleRecording(m_taskId); });
    column->addWidget(m_banner);

    auto* panes = new PanesRow(context, this);
    m_panes = panes;
    m_palette = new ActivityPalette(context, model, m_taskId, &catalog, panes);
    m_workflow = new WorkflowPane(context, model, m_taskId, catalog, panes);
    m_inspector = new InspectorPane(context, model, m_taskId, catalog, panes);
    m_logs = new LogsPane(context, model, panes);
    panes->setPanes(m_palette, m_workflow, m_inspector, m_logs);
    column->addWidget(panes, 1);

    connect(&m_model, &AppModel::modeChanged, this, &EditorView::refreshMode);
    connect(&m_model, &AppModel::runStateChanged, this, &EditorView::refreshBanner);
    connect(&m_model, &AppModel::recordingStateChanged, this, &EditorView::refreshBanner);
    // Each pane recolours itself in place; this view recolours its own background and the banner.
    connect(&context, &ViewContext::paletteChanged, this, &EditorView::applyPalette);
    applyPalette();
    refreshMode();
    refreshBanner();
}

EditorView::~EditorView() = default;

void EditorView::applyPalette() {
    const Palette& palette = m_context.palette();
    setWindowColor(*this, palette.background);
    restyleTree(*m_banner, palette);
    m_panes->update();
}

void EditorView::refreshMode() {
    const bool advanced = m_model.mode() == VantrelMode::pro;
    m_banner->setVisible(!advanced);
    static_cast<PanesRow*>(m_panes)->setAdvanced(advanced);
}

void EditorView::refreshBanner() {
    m_recordButton->setText(m_model.isRecording() ? QStringLiteral("Stop Recording")
                                                  : QStringLiteral("Start Recording"));
    m_recordButton->setSymbol(m_model.isRecording() ? "stop.fill" : "record.circle");
    m_recordButton->setEnabled(!m_model.isRunning());
}

} // namespace vantrel
