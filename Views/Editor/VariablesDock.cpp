// Views/Editor/VariablesDock.cpp: the variables dock's header, rows and edits.
#include "Views/Editor/VariablesDock.h"

#include "App/AppModel.h"
#include "Views/Editor/EditorTask.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Icons/IconRenderer.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {
namespace {

// The header's plain button: the chevron and the heading side by side; a click anywhere on it that
// the heading's help icon does not take flips the list.
class DockHeaderButton : public QAbstractButton {
public:
    explicit DockHeaderButton(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    [[nodiscard]] QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The rule over the dock's top edge, in the context's current palette.
class DockFrame : public QWidget {
public:
    DockFrame(const ViewContext& context, QWidget* parent)
        : QWidget(parent)
        , m_context(context) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), m_context.palette().border);
    }

private:
    const ViewContext& m_context;
};

QPixmap chevron(bool expanded, const Palette& palette, qreal ratio) {
    return iconPixmap(iconForSymbolOrPuzzle(expanded ? "chevron.down" : "chevron.right"), palette.muted, 10,
                      ratio);
}

} // namespace

VariablesDock::VariablesDock(ViewContext& context, AppModel& model, std::string taskId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(model)
    , m_taskId(std::move(taskId))
    , m_headerButton(new DockHeaderButton(this))
    , m_chevron(new QLabel(m_headerButton))
    , m_heading(new PanelHeading(
          "x.squareroot", QStringLiteral("Variables"),
          QStringLiteral("Values the workflow uses as {{name}}. Change a value here before a run."), 0,
          context.palette(), context.hoverHelp(), m_headerButton))
    , m_addButton(new IconButton("plus", QStringLiteral("Add variable"), context.palette(), 26, 12))
    , m_list(new QWidget(this))
    , m_listLayout(new QVBoxLayout(m_list))
    , m_emptyHint(new MutedText(
          QStringLiteral("No variables yet. Use Variable on the recording bar, or add one here."),
          context.palette(), 11, m_list)) {
    auto* frame = new DockFrame(context, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(6);

    auto* headerLabel = new QHBoxLayout(m_headerButton);
    headerLabel->setContentsMargins(0, 0, 0, 0);
    headerLabel->setSpacing(6);
    m_chevron->setFixedSize(10, 10);
    headerLabel->addWidget(m_chevron);
    headerLabel->addWidget(m_heading);
    // Labels inside a button would draw in its button-text colour; the heading colours window text.
    for (QLabel* label : m_heading->findChildren<QLabel*>())
        label->setForegroundRole(QPalette::WindowText);
    connect(m_headerButton, &QAbstractButton::clicked, this, &VariablesDock::toggleExpanded);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(m_headerButton);
    header->addStretch(1);
    header->addWidget(m_addButton);
    connect(m_addButton, &QAbstractButton::clicked, this, &VariablesDock::addVariable);
    column->addLayout(header);

    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    m_listLayout->addWidget(m_emptyHint);
    column->addWidget(m_list);

    connect(&m_model.store(), &TaskStore::tasksChanged, this, &VariablesDock::refresh);
    connect(&m_model, &AppModel::runStateChanged, this, &VariablesDock::refreshBusy);
    connect(&m_model, &AppModel::recordingStateChanged, this, &VariablesDock::refreshBusy);
    // The workflow pane recolours the dock's shared controls; the chevron is drawn here.
    connect(&context, &ViewContext::paletteChanged, this, &VariablesDock::refreshChevron);
    refresh();
}

VariablesDock::~VariablesDock() = default;

VantrelTextField* VariablesDock::nameField(int index) const {
    return m_rows.at(static_cast<std::size_t>(index)).name;
}

VantrelTextField* VariablesDock::valueField(int index) const {
    return m_rows.at(static_cast<std::size_t>(index)).value;
}

IconButton* VariablesDock::deleteButton(int index) const {
    return m_rows.at(static_cast<std::size_t>(index)).trash;
}

void VariablesDock::toggleExpanded() {
    m_expanded = !m_expanded;
    refresh();
}

void VariablesDock::addVariable() {
    if (m_model.busy()) return;
    edit([](Workflow& workflow) { vantrel::addVariable(workflow); });
    m_expanded = true;
    refresh();
}

void VariablesDock::edit(const std::function<void(Workflow&)>& change) {
    m_model.update(m_taskId, change);
}

VariablesDock::Row VariablesDock::makeRow(std::size_t index) {
    const Palette& palette = m_context.palette();
    Row row;
    row.row = new QWidget(m_list);
    auto* layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    row.name =
        new VantrelTextField(QStringLiteral("name"), palette, TextFieldAxis::horizontal, false, row.row);
    row.name->setFixedWidth(150);
    row.value =
        new VantrelTextField(QStringLiteral("value"), palette, TextFieldAxis::horizontal, false, row.row);
    row.trash =
        new IconButton("trash", QStringLiteral("Delete variable"), palette, 26, 12, std::nullopt, row.row);
    layout->addWidget(row.name);
    layout->addWidget(row.value, 1);
    layout->addWidget(row.trash);
    // Each handler reads the row's key when it fires: the key follows the variable shown at this
    // place, including the id an edit has just given it.
    connect(row.name, &VantrelTextField::edited, this, [this, index](const QString& text) {
        if (m_refreshing) return;
        const VariableRowKey key = m_rows[index].key;
        edit([key, typed = text.toStdString()](Workflow& w) { renameVariable(w, key, typed); });
    });
    connect(row.value, &VantrelTextField::edited, this, [this, index](const QString& text) {
        if (m_refreshing) return;
        const VariableRowKey key = m_rows[index].key;
        edit([key, value = text.toStdString()](Workflow& w) { setVariableValue(w, key, value); });
    });
    connect(row.trash, &QAbstractButton::clicked, this, [this, index] {
        const VariableRowKey key = m_rows[index].key;
        edit([key](Workflow& w) { deleteVariable(w, key); });
    });
    m_listLayout->addWidget(row.row);
    return row;
}

void VariablesDock::refresh() {
    const VantrelTask* task = editorTask(m_model.store(), m_taskId);
    const std::vector<WorkflowVariable> variables =
        task ? task->workflow.variables() : std::vector<WorkflowVariable>{};
    m_refreshing = true;
    refreshChevron();
    if (QLabel* count = m_heading->countLabel()) count->setText(QString::number(variables.size()));
    while (m_rows.size() > variables.size()) {
        m_rows.back().row->deleteLater();
        m_rows.back().row->hide();
        m_rows.pop_back();
    }
    while (m_rows.size() < variables.size())
        m_rows.push_back(makeRow(m_rows.size()));
    for (std::size_t i = 0; i < variables.size(); ++i) {
        Row& row = m_rows[i];
        row.key = {i, variables[i].id};
        const QString name = QString::fromStdString(variables[i].name);
        const QString value = QString::fromStdString(variables[i].value);
        if (row.name->text() != name) row.name->setText(name);
        if (row.value->text() != value) row.value->setText(value);
    }
    m_refreshing = false;
    m_list->setVisible(m_expanded);
    m_emptyHint->setVisible(variables.empty());
    refreshBusy();
}

void VariablesDock::refreshChevron() {
    m_chevron->setPixmap(chevron(m_expanded, m_context.palette(), devicePixelRatioF()));
}

void VariablesDock::refreshBusy() {
    const bool busy = m_model.busy();
    m_addButton->setEnabled(!busy);
    for (Row& row : m_rows)
        row.row->setEnabled(!busy);
}

} // namespace vantrel
