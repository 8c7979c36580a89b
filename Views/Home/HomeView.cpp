// Views/Home/HomeView.cpp: building the home screen's sections and following the model and the stores.
#include "Views/Home/HomeView.h"

#include "App/AppModel.h"
#include "App/RunHistoryStore.h"
#include "Views/Home/HomeLogic.h"
#include "Views/Home/PermissionCard.h"
#include "Views/Home/ProjectList.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/Card.h"
#include "Widgets/Controls/DashedEmptyState.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"

#include <QtCore/QVariant>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {
namespace {

constexpr const char* kBusyControl = "vantrelDisabledWhileBusy";
constexpr int kColumnWidth = 1088;
constexpr int kColumnPadding = 32;

// A section of the column: the content below `top` points of space, so hiding it hides its gap too.
QWidget* section(QWidget* content, int top, QWidget* parent) {
    auto* wrapper = new QWidget(parent);
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(0);
    if (content != nullptr) layout->addWidget(content);
    return wrapper;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Puts a row into a card across its whole width, so that what stands at the row's end reaches the
// card's end (the card's own `addContent` keeps content at its natural width).
void stretchInto(Card& card, QWidget* content) {
    card.layout()->addWidget(content);
}

// A button of a model command, which the model's busy state disables.
VantrelButton* commandButton(const QString& title, ButtonKind kind, ButtonSize size, const AppModel& model,
                             const Palette& palette, QWidget* parent) {
    auto* button = new VantrelButton(title, palette, kind, size, parent);
    button->setProperty(kBusyControl, true);
    button->setEnabled(!model.busy());
    return button;
}

void clearLayout(QVBoxLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

HomeView::HomeView(AppModel& model, RunHistoryStore& history, DesktopServices& desktop, ViewContext& context,
                   QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_history(history)
    , m_desktop(desktop)
    , m_context(context) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const Palette& palette = context.palette();

    auto* page = new QWidget(this);
    page->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(kColumnPadding, kColumnPadding, kColumnPadding, kColumnPadding);
    centring->addStretch(0);
    m_column = new QWidget(page);
    m_column->setMaximumWidth(kColumnWidth);
    centring->addWidget(m_column, 1);
    centring->addStretch(0);
    m_columnLayout = column(m_column, 0);

    m_columnLayout->addWidget(buildHeading());
    m_permission = new PermissionCard(model, desktop, context, m_column);
    m_permissionGap = section(m_permission, 24, m_column);
    m_columnLayout->addWidget(m_permissionGap);
    m_continueSlot = section(nullptr, 25, m_column);
    m_columnLayout->addWidget(m_continueSlot);

    // The running card.
    auto* running = new Card(palette, 16, 10, false, m_column);
    auto* runningContent = new QWidget(running);
    auto* runningColumn = column(runningContent, 10);
    runningColumn->addWidget(
        new PanelHeading("play.fill", QStringLiteral("Running automation"),
                         QStringLiteral("This is an attended run. Stop cancels the run; Esc does the same."),
                         std::nullopt, palette, context.hoverHelp(), runningContent));
    m_currentStep = styledLabel(QString(), 12, QFont::Normal, TextRole::muted, palette, runningContent);
    runningColumn->addWidget(m_currentStep);
    auto* stop = new VantrelButton(QStringLiteral("Stop"), palette, ButtonKind::outline, ButtonSize::regular,
                                   runningContent);
    runningColumn->addWidget(stop, 0, Qt::AlignLeft);
    connect(stop, &VantrelButton::clicked, this, [this] { m_model.stopRun(); });
    running->addContent(runningContent);
    m_running = section(running, 12, m_column);
    m_columnLayout->addWidget(m_running);

    // Projects.
    auto* projects = new QWidget(m_column);
    auto* projectsColumn = column(projects, 8);
    projectsColumn->addWidget(buildProjectsHeader());
    m_projects = new ProjectList(model, context, projects);
    projectsColumn->addWidget(m_projects);
    m_columnLayout->addWidget(section(projects, 28, m_column));

    // Run history.
    auto* runs = new QWidget(m_column);
    auto* historyColumn = column(runs, 8);
    historyColumn->addWidget(new PanelHeading(
        "clock.arrow.circlepath", QStringLiteral("Run history"),
        QStringLiteral(
            "Review recent attended runs. Repeat runs the saved workflow snapshot; it does not change "
            "the project open in the editor."),
        std::nullopt, palette, context.hoverHelp(), runs));
    m_historyList = new QWidget(runs);
    m_historyLayout = column(m_historyList, 8);
    historyColumn->addWidget(m_historyList);
    m_columnLayout->addWidget(section(runs, 28, m_column));

    auto* footer =
        styledLabel(QStringLiteral("Attended automation \u00B7 Start runs here and keep your computer "
                                   "unlocked while a robot is working."),
                    12, QFont::Normal, TextRole::muted, palette, m_column);
    m_columnLayout->addWidget(section(footer, 32, m_column));
    m_columnLayout->addStretch(1);
    setWidget(page);

    rebuildProjects();
    rebuildContinueCard();
    rebuildHistory();
    followRunState();
    followPermissions();

    connect(&model.store(), &TaskStore::tasksChanged, this, [this] {
        rebuildProjects();
        rebuildContinueCard();
    });
    connect(&model, &AppModel::selectionChanged, this, &HomeView::rebuildContinueCard);
    connect(&history, &RunHistoryStore::recordsChanged, this, &HomeView::rebuildHistory);
    connect(&model, &AppModel::runStateChanged, this, &HomeView::followRunState);
    connect(&model, &AppModel::recordingStateChanged, this, &HomeView::followRunState);
    connect(&model, &AppModel::permissionsChanged, this, &HomeView::followPermissions);
    connect(&context, &ViewContext::paletteChanged, this,
            [this] { restyleTree(*this, m_context.palette()); });
}

QWidget* HomeView::buildHeading() {
    const Palette& palette = m_context.palette();
    auto* heading = new QWidget(m_column);
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QWidget(heading);
    auto* textColumn = column(texts, 8);
    textColumn->addWidget(
        styledLabel(QStringLiteral("Assistant"), 24, QFont::DemiBold, TextRole::text, palette, texts));
    textColumn->addWidget(styledLabel(QStringLiteral("Run your automations and review recent executions."),
                                      14, QFont::Normal, TextRole::muted, palette, texts));
    row->addWidget(texts, 0, Qt::AlignTop);
    row->addStretch(1);
    auto* record = commandButton(QStringLiteral("Record new task"), ButtonKind::outline, ButtonSize::regular,
                                 m_model, m_context.palette(), heading);
    auto* create = commandButton(QStringLiteral("New project"), ButtonKind::primary, ButtonSize::regular,
                                 m_model, m_context.palette(), heading);
    row->addWidget(record, 0, Qt::AlignTop);
    row->addWidget(create, 0, Qt::AlignTop);
    connect(record, &VantrelButton::clicked, this, [this] { m_model.recordNewTask(); });
    connect(create, &VantrelButton::clicked, this, [this] { (void)m_model.newTask(true); });
    return heading;
}

QWidget* HomeView::buildProjectsHeader() {
    const Palette& palette = m_context.palette();
    auto* header = new QWidget(m_column);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 8);
    row->setSpacing(8);
    row->addWidget(
        styledLabel(QStringLiteral("Projects"), 16, QFont::Medium, TextRole::text, palette, header));
    m_count = styledLabel(QString(), 12, QFont::Normal, TextRole::muted, palette, header);
    row->addWidget(m_count);
    row->addStretch(1);
    m_search = new VantrelTextField(QStringLiteral("Search automations"), palette, TextFieldAxis::horizontal,
                                    false, header);
    m_search->setFixedWidth(248);
    row->addWidget(m_search);
    auto* import = commandButton(QStringLiteral("Import"), ButtonKind::outline, ButtonSize::regular, m_model,
                                 m_context.palette(), header);
    import->setSymbol("square.and.arrow.down");
    row->addWidget(import);
    connect(import, &VantrelButton::clicked, this, [this] { m_model.importTasks(); });
    connect(m_search, &VantrelTextField::edited, this, [this](const QString& text) {
        m_searchText = text;
        m_projects->setSearch(text.toStdString());
    });
    return header;
}

void HomeView::setSearch(const QString& text) {
    m_search->setText(text);
    m_searchText = text;
    m_projects->setSearch(text.toStdString());
}

QWidget* HomeView::emptyState() const {
    return m_empty != nullptr && !m_empty->isHidden() ? m_empty : nullptr;
}

std::vector<std::string> HomeView::shownProjects() const {
    return m_projects->shownProjects();
}

void HomeView::rebuildProjects() {
    const std::vector<VantrelTask>& tasks = m_model.store().tasks();
    m_count->setText(QString::number(tasks.size()));
    m_projects->setProjects(tasks);
    if (!tasks.empty()) {
        if (m_empty != nullptr) m_empty->hide();
        return;
    }
    if (m_empty == nullptr) {
        m_empty = new DashedEmptyState(
            "folder", QStringLiteral("Create a project or import a workflow to get started."),
            QStringLiteral("Local to this computer. Export files to keep a backup."), m_context.palette(),
            216, false, m_projects->parentWidget());
        static_cast<QVBoxLayout*>(m_projects->parentWidget()->layout())->addWidget(m_empty);
    }
    m_empty->show();
}

void HomeView::rebuildContinueCard() {
    auto* slot = static_cast<QVBoxLayout*>(m_continueSlot->layout());
    clearLayout(*slot);
    m_continue = nullptr;
    const VantrelTask* task = m_model.selectedTask();
    if (task == nullptr || task->workflow.activities.empty()) {
        m_continueSlot->hide();
        return;
    }
    const Palette& palette = m_context.palette();
    auto* card = new Card(palette, 16, 10, false, m_continueSlot);
    auto* content = new QWidget(card);
    auto* stack = column(content, 8);
    stack->addWidget(styledLabel(QStringLiteral("Continue editing"), 12, QFont::Normal, TextRole::muted,
                                 palette, content));
    stack->addWidget(styledLabel(QString::fromStdString(task->workflow.name()), 18, QFont::Normal,
                                 TextRole::text, palette, content));
    auto* buttons = new QWidget(content);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    const std::string id = task->id;
    const auto add = [&](const QString& title, ButtonKind kind, auto action) {
        auto* button = commandButton(title, kind, ButtonSize::regular, m_model, m_context.palette(), buttons);
        row->addWidget(button);
        connect(button, &VantrelButton::clicked, this, action);
    };
    add(QStringLiteral("Run"), ButtonKind::primary, [this, id] { m_model.run(id); });
    add(QStringLiteral("Record in existing project"), ButtonKind::outline,
        [this, id] { m_model.recordHere(id, std::nullopt); });
    add(QStringLiteral("Duplicate"), ButtonKind::outline, [this, id] { m_model.duplicate(id); });
    add(QStringLiteral("Continue editing"), ButtonKind::outline, [this, id] { m_model.open(id); });
    row->addStretch(1);
    stack->addWidget(buttons);
    card->addContent(content);
    slot->addWidget(card);
    m_continue = card;
    m_continueSlot->show();
}

void HomeView::rebuildHistory() {
    clearLayout(*m_historyLayout);
    m_historyRows.clear();
    m_historyEmpty = nullptr;
    m_historyToggle = nullptr;
    const Palette& palette = m_context.palette();
    const std::vector<RunRecord>& records = m_history.records();
    if (records.empty()) {
        m_historyEmpty = styledLabel(QStringLiteral("Your recent runs will appear here."), 12, QFont::Normal,
                                     TextRole::muted, palette, m_historyList);
        m_historyLayout->addWidget(m_historyEmpty);
    }
    const HistoryWindow window = historyWindow(records.size(), m_historyExpanded);
    for (std::size_t i = 0; i < window.rows; ++i) {
        const RunRecord& record = records[i];
        auto* card = new Card(palette, 16, 10, false, m_historyList);
        auto* content = new QWidget(card);
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QWidget(content);
        auto* stack = column(texts, 4);
        stack->addWidget(styledLabel(QString::fromStdString(record.name), 14, QFont::Normal, TextRole::text,
                                     palette, texts));
        stack->addWidget(styledLabel(
            QString::fromStdString(historyDetailLine(record.startedAt, record.status, record.durationMs)), 12,
            QFont::Normal, TextRole::muted, palette, texts));
        row->addWidget(texts);
        row->addStretch(1);
        auto* repeat = commandButton(QStringLiteral("Repeat"), ButtonKind::outline, ButtonSize::regular,
                                     m_model, m_context.palette(), content);
        row->addWidget(repeat);
        connect(repeat, &VantrelButton::clicked, this, [this, record] { m_model.repeatRun(record); });
        stretchInto(*card, content);
        m_historyLayout->addWidget(card);
        m_historyRows.push_back(card);
    }
    if (window.toggleTitle) {
        m_historyToggle = new VantrelButton(QString::fromStdString(*window.toggleTitle), palette,
                                            ButtonKind::ghost, ButtonSize::small, m_historyList);
        m_historyLayout->addWidget(m_historyToggle, 0, Qt::AlignLeft);
        connect(m_historyToggle, &VantrelButton::clicked, this, [this] {
            m_historyExpanded = !m_historyExpanded;
            rebuildHistory();
        });
    }
}

void HomeView::followRunState() {
    const bool busy = m_model.busy();
    for (QWidget* control : findChildren<QWidget*>()) {
        if (control->property(kBusyControl).toBool()) control->setEnabled(!busy);
    }
    m_running->setVisible(m_model.isRunning());
    m_currentStep->setText(QString::fromStdString(m_model.currentStep()));
}

void HomeView::followPermissions() {
    m_permissionGap->setVisible(!m_model.permissionsReady());
}

} // namespace vantrel
