// Views/Shell/EditorHeader.cpp: the editor header's controls, their states and the project-name draft.
#include "Views/Shell/EditorHeader.h"

#include "App/AppModel.h"
#include "Views/Shell/HeaderControls.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Views/Shell/WorkspaceSwitch.h"
#include "Widgets/Controls/BrandLogo.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Icons/IconRenderer.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace vantrel {

EditorMenu::EditorMenu(AppModel& model, const ViewContext& context, QWidget* parent)
    : QToolButton(parent)
    , m_model(model)
    , m_context(context)
    , m_menu(new QMenu(this)) {
    setFixedSize(36, 36);
    setToolTip(QStringLiteral("Project commands and Settings"));
    setAccessibleName(toolTip());
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    const auto add = [this](const char* title, auto action) {
        QObject::connect(m_menu->addAction(QString::fromUtf8(title)), &QAction::triggered, this, action);
    };
    add("New project", [this] { (void)m_model.newTask(); });
    add("Record new task", [this] { m_model.recordNewTask(); });
    add("Record in existing project", [this] { m_model.recordHere(m_taskId, std::nullopt); });
    add("Duplicate project", [this] { m_model.duplicate(m_taskId); });
    m_menu->addSeparator();
    add("Open workflow\u2026", [this] { m_model.importTasks(); });
    add("Import group\u2026", [this] { m_model.importGroup(m_taskId); });
    add("Save workflow\u2026", [this] { m_model.exportTask(m_taskId); });
    m_menu->addSeparator();
    add("Settings\u2026", [this] { m_model.setShowSettings(true); });
    connect(&context, &ViewContext::paletteChanged, this, qOverload<>(&QWidget::update));
}

void EditorMenu::paintEvent(QPaintEvent*) {
    // The ellipsis turned a quarter turn, so that its dots stand vertically; no menu indicator.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(90);
    paintIcon(painter, QRectF(-7.5, -7.5, 15, 15), iconForSymbolOrPuzzle("ellipsis"),
              m_context.palette().text);
}

EditorHeader::EditorHeader(AppModel& model, ViewContext& context, const std::string& taskId, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_context(context) {
    setFixedHeight(kEditorHeaderHeight);
    const Palette& palette = context.palette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kEditorHeaderTrailingInset, 0, kEditorHeaderTrailingInset, 1);
    row->setSpacing(4);
    row->addWidget(new BrandLogo(32, this));
    row->addSpacing(4);
    auto* title =
        styledLabel(QStringLiteral("Orvo Vantrel"), 18, QFont::Medium, TextRole::text, palette, this);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(title);
    row->addSpacing(12);

    m_home = new VantrelButton(QStringLiteral("Home"), palette, ButtonKind::ghost, ButtonSize::small, this);
    m_home->setSymbol("house");
    m_record =
        new VantrelButton(QStringLiteral("Record"), palette, ButtonKind::ghost, ButtonSize::small, this);
    m_record->setSymbol("record.circle");
    m_undo =
        new IconButton("arrow.uturn.backward", QStringLiteral("Undo"), palette, 28, 15, std::nullopt, this);
    m_redo =
        new IconButton("arrow.uturn.forward", QStringLiteral("Redo"), palette, 28, 15, std::nullopt, this);
    m_switch = new WorkspaceSwitch(model, context, this);
    m_name =
        new VantrelTextField(QStringLiteral("Project name"), palette, TextFieldAxis::horizontal, false, this);
    m_name->setMinimumWidth(80);
    m_name->setMaximumWidth(250);
    m_name->setToolTip(QStringLiteral("Rename this project in the local library."));
    m_run = new VantrelButton(QStringLiteral("Run"), palette, ButtonKind::primary, ButtonSize::small, this);
    m_run->setSymbol("play.fill");
    m_run->setToolTip(QStringLiteral("Run the task (Ctrl+R). Press Esc to stop."));
    m_stop = new VantrelButton(QStringLiteral("Stop"), palette, ButtonKind::primary, ButtonSize::small, this);
    m_stop->setSymbol("stop.fill");
    m_menu = new EditorMenu(model, context, this);

    row->addWidget(m_home);
    row->addWidget(m_record);
    row->addWidget(m_undo);
    row->addWidget(m_redo);
    row->addSpacing(6);
    row->addWidget(m_switch);
    row->addSpacing(8);
    row->addWidget(m_name, 1);
    row->addSpacing(12);
    row->addStretch(1);
    row->addWidget(m_run);
    row->addWidget(m_stop);
    row->addWidget(new ThemeButton(context, this));
    row->addWidget(new HoverHelpButton(context, this));
    row->addWidget(m_menu);

    connect(m_home, &VantrelButton::clicked, this, [this] { m_model.setMode(VantrelMode::home); });
    connect(m_record, &VantrelButton::clicked, this, [this] { m_model.setMode(VantrelMode::lite); });
    connect(m_undo, &IconButton::clicked, this, [this] { m_model.undo(m_draft.taskId); });
    connect(m_redo, &IconButton::clicked, this, [this] { m_model.redo(m_draft.taskId); });
    connect(m_run, &VantrelButton::clicked, this, [this] { m_model.run(m_draft.taskId); });
    connect(m_stop, &VantrelButton::clicked, this, [this] { m_model.stopRun(); });
    connect(m_name, &VantrelTextField::edited, this,
            [this](const QString& text) { m_draft.text = text.toStdString(); });
    connect(m_name, &VantrelTextField::committed, this, &EditorHeader::commitName);

    connect(&model, &AppModel::runStateChanged, this, &EditorHeader::refreshControls);
    connect(&model, &AppModel::recordingStateChanged, this, &EditorHeader::refreshControls);
    connect(&model, &AppModel::undoStateChanged, this, &EditorHeader::refreshControls);
    connect(&model.store(), &TaskStore::tasksChanged, this, &EditorHeader::followStore);
    connect(&context, &ViewContext::paletteChanged, this,
            [this] { restyleTree(*this, m_context.palette()); });

    m_draft.taskId = taskId;
    m_menu->setTask(taskId);
    loadName();
    refreshControls();
}

const VantrelTask* EditorHeader::task() const {
    for (const VantrelTask& task : m_model.store().tasks()) {
        if (task.id == m_draft.taskId) return &task;
    }
    return nullptr;
}

void EditorHeader::loadName() {
    const VantrelTask* shown = task();
    m_followedName = shown ? shown->workflow.name() : std::string();
    m_draft.text = m_followedName;
    m_name->setText(QString::fromStdString(m_followedName));
}

void EditorHeader::setTask(const std::string& taskIdRef) {
    const std::string taskId = taskIdRef; // the caller's text may change while the draft is committed
    if (taskId == m_draft.taskId) return;
    // Typing meant for the project shown so far is stored as that project's name, never the next one's.
    commitName();
    m_draft.taskId = taskId;
    m_menu->setTask(taskId);
    loadName();
    refreshControls();
}

void EditorHeader::commitName() {
    const VantrelTask* owner = task();
    if (owner == nullptr) return;
    const std::optional<std::string> name = committedName(m_draft.text, owner->workflow.name());
    if (!name) {
        m_draft.text = owner->workflow.name();
        m_name->setText(QString::fromStdString(m_draft.text));
        return;
    }
    // The rename is an ordinary edit: saved at once and undoable; the field follows the stored name.
    // The id is copied: saving tells the window, which may hand this header its next project while the
    // model is still recording the edit under the id it was given.
    const std::string ownerId = m_draft.taskId;
    m_model.update(ownerId, [&name](Workflow& workflow) { workflow.setName(*name); });
}

void EditorHeader::followStore() {
    const VantrelTask* shown = task();
    if (shown != nullptr && shown->workflow.name() != m_followedName) {
        m_followedName = shown->workflow.name();
        m_draft.text = m_followedName;
        m_name->setText(QString::fromStdString(m_followedName));
    }
    refreshControls();
}

void EditorHeader::refreshControls() {
    const VantrelTask* shown = task();
    EditorHeaderInput input;
    input.busy = m_model.busy();
    input.isRunning = m_model.isRunning();
    input.canUndo = m_model.canUndo(m_draft.taskId);
    input.canRedo = m_model.canRedo(m_draft.taskId);
    input.hasSteps = shown != nullptr && !shown->workflow.activities.empty();
    const EditorHeaderControls controls = editorHeaderControls(input);
    m_home->setEnabled(controls.home);
    m_record->setEnabled(controls.record);
    m_undo->setEnabled(controls.undo);
    m_redo->setEnabled(controls.redo);
    m_switch->setEnabled(controls.workspaceSwitch);
    m_menu->setEnabled(controls.menu);
    m_run->setVisible(!controls.showsStop);
    m_stop->setVisible(controls.showsStop);
    m_run->setEnabled(controls.run);
}

void EditorHeader::paintEvent(QPaintEvent*) {
    paintHeaderBackground(*this, m_context.palette());
}

} // namespace vantrel
