// Views/Shell/MainWindow.cpp: choosing the header and workspace, the notice bars, the theme and the
// settings dialog.
#include "Views/Shell/MainWindow.h"

#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/UiServices.h"
#include "Views/Editor/EditorView.h"
#include "Views/Home/HomeView.h"
#include "Views/Settings/SettingsDialog.h"
#include "Views/Shell/EditorHeader.h"
#include "Views/Shell/HomeHeader.h"
#include "Views/Shell/NoticeBar.h"
#include "Views/Shell/ShellLogic.h"
#include "Views/Shell/StatusFooter.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Theme/PlatformTheme.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

MainWindow::MainWindow(AppModel& model, UiServices& ui, DesktopServices& desktop, ViewContext& context,
                       QWidget* parent)
    : QMainWindow(parent)
    , m_model(model)
    , m_ui(ui)
    , m_desktop(desktop)
    , m_context(context) {
    setWindowTitle(QString::fromUtf8(kWindowTitle.data(), static_cast<qsizetype>(kWindowTitle.size())));
    const QSize available = screen() != nullptr ? screen()->availableSize() : QSize(1400, 900);
    setMinimumSize(minimumWindowSize(available));
    resize(defaultWindowSize(available));

    auto* content = new QWidget(this);
    // The content takes keyboard focus when the window first shows, so that no field has it.
    content->setFocusPolicy(Qt::ClickFocus);
    m_stack = new QVBoxLayout(content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    const Palette& palette = context.palette();
    m_infoBar = new NoticeBar(false, palette, content);
    m_errorBar = new NoticeBar(true, palette, content);
    m_footer = new StatusFooter(model, palette, content);
    // Slots kHeaderSlot and kWorkspaceSlot hold the header and the workspace.
    m_stack->addWidget(new QWidget(content));
    m_stack->addWidget(m_infoBar);
    m_stack->addWidget(m_errorBar);
    m_stack->addWidget(new QWidget(content), 1);
    m_stack->addWidget(m_footer);
    setCentralWidget(content);

    connect(m_infoBar, &NoticeBar::closeRequested, this, [this] { m_model.setNotice(std::nullopt); });
    connect(m_errorBar, &NoticeBar::closeRequested, this,
            [this] { m_model.store().setLastError(std::nullopt); });
    connect(&model, &AppModel::noticeChanged, this, &MainWindow::followNotices);
    connect(&model.store(), &TaskStore::lastErrorChanged, this, &MainWindow::followNotices);
    connect(&model, &AppModel::modeChanged, this, &MainWindow::followScreen);
    connect(&model, &AppModel::selectionChanged, this, &MainWindow::followScreen);
    connect(&model.store(), &TaskStore::tasksChanged, this, &MainWindow::followScreen);
    connect(&model, &AppModel::showSettingsChanged, this, &MainWindow::followSettings);
    connect(&context, &ViewContext::themeChanged, this,
            [this] { rememberTheme(m_context.settings(), m_context.theme()); });
    connect(&context, &ViewContext::paletteChanged, this, &MainWindow::applyTheme);

    applyTheme();
    followNotices();
    followScreen();
    followSettings();
}

MainWindow::~MainWindow() = default;

SettingsDialog* MainWindow::settingsDialog() const {
    return m_settings.data();
}

QWidget* MainWindow::makeEditor(const std::string& taskId) {
    return new EditorView(m_context, m_model, taskId, centralWidget());
}

void MainWindow::followScreen() {
    const VantrelTask* task = m_model.selectedTask();
    const bool editor = showsEditor(m_model.mode(), task != nullptr);

    if (editor) {
        if (auto* header = qobject_cast<EditorHeader*>(m_header))
            header->setTask(task->id);
        else
            replaceSlot(kHeaderSlot, m_header,
                        new EditorHeader(m_model, m_context, task->id, centralWidget()));
        // Another project gets a fresh editor: its scroll position and view state start anew.
        if (m_editorTaskId != task->id) {
            m_editorTaskId = task->id;
            replaceSlot(kWorkspaceSlot, m_workspace, makeEditor(task->id));
        }
        return;
    }
    if (qobject_cast<HomeHeader*>(m_header) == nullptr)
        replaceSlot(kHeaderSlot, m_header, new HomeHeader(m_model, m_context, centralWidget()));
    if (qobject_cast<HomeView*>(m_workspace) == nullptr) {
        m_editorTaskId.clear();
        replaceSlot(kWorkspaceSlot, m_workspace,
                    new HomeView(m_model, m_model.history(), m_desktop, m_context, centralWidget()));
    }
}

void MainWindow::followNotices() {
    const std::optional<std::string>& notice = m_model.notice();
    const std::optional<std::string>& error = m_model.store().lastError();
    m_infoBar->setText(QString::fromStdString(notice.value_or(std::string())));
    m_infoBar->setVisible(notice.has_value());
    m_errorBar->setText(QString::fromStdString(error.value_or(std::string())));
    m_errorBar->setVisible(error.has_value());
}

void MainWindow::followSettings() {
    if (m_model.showSettings() && m_settings == nullptr) {
        m_settings = new SettingsDialog(m_model, m_desktop, m_context, this);
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_settings, &QDialog::finished, this, [this] { m_model.setShowSettings(false); });
        m_settings->open();
    } else if (!m_model.showSettings() && m_settings != nullptr) {
        m_settings->reject();
    }
}

void MainWindow::applyTheme() {
    const Palette& palette = m_context.palette();
    const QPalette platform = platformPalette(palette);
    setPalette(platform);
    setAutoFillBackground(true);
    // Menus, popups and scroll bars are the platform's: they take the theme through the application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        QApplication::setPalette(platform);
    m_infoBar->setViewPalette(palette);
    m_errorBar->setViewPalette(palette);
    m_footer->setViewPalette(palette);
    // The headers and the workspace follow the palette themselves, in place: the open editor keeps its
    // scroll position, expanded cards, typed text and selection.
}

void MainWindow::replaceSlot(int slot, QWidget*& current, QWidget* next) {
    QLayoutItem* old = m_stack->itemAt(slot);
    QWidget* oldWidget = old != nullptr ? old->widget() : nullptr;
    m_stack->insertWidget(slot, next, slot == kWorkspaceSlot ? 1 : 0);
    if (oldWidget != nullptr) {
        m_stack->removeWidget(oldWidget);
        oldWidget->hide();
        oldWidget->deleteLater();
    }
    current = next;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    rememberTheme(m_context.settings(), m_context.theme());
    // After the current turn, once the window exists on screen: hand it over and leave no field focused.
    QTimer::singleShot(0, this, [this] {
        m_ui.setMainWindow(this);
        centralWidget()->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace vantrel
