// Platform/Qt/EntryPanel.cpp: the entry panel window and its close button.
#include "Platform/Qt/EntryPanel.h"

#include "Platform/Qt/RecordEntryView.h"
#include "Widgets/Theme/PlatformTheme.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <functional>
#include <utility>

namespace vantrel {

namespace {

class PanelWindow : public QWidget {
public:
    explicit PanelWindow(std::function<void(QWidget*)> onUserClose)
        : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint)
        , m_onUserClose(std::move(onUserClose)) {
        setObjectName(QStringLiteral("entryPanel"));
        setPalette(platformPalette(darkPalette()));
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    /// Put away by the program: no report follows.
    void dismiss() {
        m_onUserClose = nullptr;
        hide();
        deleteLater();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (auto report = std::exchange(m_onUserClose, nullptr)) report(this);
    }

private:
    std::function<void(QWidget*)> m_onUserClose;
};

} // namespace

EntryPanel::EntryPanel() = default;

EntryPanel::~EntryPanel() {
    delete m_panel.data();
}

void EntryPanel::show(const QString& title, std::unique_ptr<QWidget> view) {
    close();
    auto* panel = new PanelWindow([this](QWidget* closed) { closedByUser(closed); });
    panel->setWindowTitle(title);
    if (view) panel->layout()->addWidget(view.release());
    panel->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = panel->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        panel->move(frame.topLeft());
    }
    m_panel = panel;
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void EntryPanel::close() {
    if (!m_panel) return;
    auto* panel = static_cast<PanelWindow*>(m_panel.data());
    m_panel = nullptr;
    panel->dismiss();
}

void EntryPanel::closedByUser(QWidget* panel) {
    // Leaving the form by its close button is Cancel: the recording waits for the form's answer and
    // would otherwise never hear one, while this object would still count the panel as open.
    if (m_panel == panel) m_panel = nullptr;
    panel->deleteLater();
    if (auto* form = panel->findChild<RecordEntryView*>()) form->cancel();
}

} // namespace vantrel
