// Entry/ApplicationStart.cpp: the order in which the application is made, and its one way out.
#include "Entry/ApplicationStart.h"

#include "App/AppModel.h"
#include "App/Settings.h"
#include "Entry/MainMenu.h"
#include "Entry/PlatformDesktopServices.h"
#include "Entry/QtUiServices.h"
#include "Platform/Qt/X11Window.h"
#include "VantrelCore/Support/ProcessSetup.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellLogic.h"
#include "Views/Shell/ViewContext.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMargins>
#include <QtCore/QSettings>
#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

namespace vantrel {

namespace {

constexpr QSize kMinimumSize{980, 600};

/// The window's first size: the window in the frame the window manager will give it fits the work area
/// of the screen it opens on, so that no part of it (the status footer at the bottom) starts beyond the
/// screen's edge.
void fitToScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QSize available = screen->availableGeometry().size();
    const QMargins frame = expectedFrameMargins(window).value_or(QMargins());
    window.resize(defaultWindowSize(available, frame).expandedTo(kMinimumSize.boundedTo(available)));
}

} // namespace

/// Turns a close of the main window into the application's quit (there is no other way back to a
/// closed window on this desktop).
class ApplicationSession::CloseWatch final : public QObject {
public:
    explicit CloseWatch(ApplicationSession& session)
        : m_session(session) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
        event->ignore();
        m_session.quit();
        return true;
    }

private:
    ApplicationSession& m_session;
};

ApplicationSession::ApplicationSession(std::unique_ptr<DesktopServices> desktop,
                                       std::function<void()> endEventLoop)
    : m_settings(std::make_unique<Settings>(Settings::openUserStore()))
    , m_ui(std::make_unique<QtUiServices>())
    , m_desktop(desktop ? std::move(desktop) : std::make_unique<PlatformDesktopServices>())
    , m_endEventLoop(endEventLoop ? std::move(endEventLoop) : [] { QCoreApplication::exit(0); }) {
    // Hiding the window during a run and closing the heads-up panel afterwards leaves no window for a
    // moment; that is no reason to end.
    QApplication::setQuitOnLastWindowClosed(false);
    m_model = std::make_unique<AppModel>(*m_settings, *m_ui, *m_desktop);
    m_context = std::make_unique<ViewContext>(*m_settings, m_model->store());
    m_window = std::make_unique<MainWindow>(*m_model, *m_ui, *m_desktop, *m_context);
    m_window->setWindowTitle(QStringLiteral("Orvo Vantrel"));
    m_window->setMinimumSize(kMinimumSize);
    fitToScreen(*m_window);
    installMainMenu(*m_window, *m_model, [this] { quit(); });
    m_closeWatch = std::make_unique<CloseWatch>(*this);
    m_window->installEventFilter(m_closeWatch.get());
    m_ui->setMainWindow(m_window.get());
    m_window->show();
}

ApplicationSession::~ApplicationSession() {
    if (m_window) m_window->removeEventFilter(m_closeWatch.get());
    m_window.reset();
    m_context.reset();
    m_model.reset();
}

void ApplicationSession::raiseWindow() {
    m_ui->showMainWindow();
}

void ApplicationSession::quit() {
    if (m_quitting) return;
    m_quitting = true;
    m_model->prepareToQuit();
    m_endEventLoop();
}

void prepareApplicationProcess() {
    prepareProcess();
    QDir::setCurrent(QDir::homePath());
}

} // namespace vantrel
