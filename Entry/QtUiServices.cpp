// Entry/QtUiServices.cpp: file dialogs, message boxes and the main window over Qt Widgets.
#include "Entry/QtUiServices.h"

#include "Platform/Qt/X11Window.h"
#include "Widgets/Controls/QtText.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <utility>

namespace vantrel {

namespace {

/// The filters a dialog offers: the request's, then any file.
QStringList nameFilters(const std::string& filter) {
    QStringList filters;
    if (!filter.empty()) filters << qText(filter);
    filters << QStringLiteral("All files (*)");
    return filters;
}

/// The first extension of a filter such as "JSON files (*.json)"; empty when it names none.
QString filterSuffix(const std::string& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(qText(filter));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QtUiServices::QtUiServices(QObject* parent)
    : UiServices(parent) {
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) Q_EMIT applicationBecameActive();
    });
}

std::vector<std::string> QtUiServices::chooseFilesToOpen(const OpenPanelRequest& request) {
    QFileDialog dialog(window(), qText(request.message));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(request.nameFilter));
    std::vector<std::string> paths;
    if (dialog.exec() != QDialog::Accepted) return paths;
    for (const QString& path : dialog.selectedFiles())
        paths.push_back(QFileInfo(path).absoluteFilePath().toStdString());
    return paths;
}

std::optional<std::string> QtUiServices::chooseFileToSave(const SavePanelRequest& request) {
    QFileDialog dialog(window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters(request.nameFilter));
    dialog.setDefaultSuffix(filterSuffix(request.nameFilter));
    dialog.selectFile(qText(request.proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFileInfo(dialog.selectedFiles().front()).absoluteFilePath().toStdString();
}

std::optional<std::size_t> QtUiServices::showAlert(const AlertRequest& request) {
    QMessageBox box(window());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Orvo Vantrel"));
    box.setTextFormat(Qt::PlainText);
    box.setText(qText(request.message));
    box.setInformativeText(qText(request.informativeText));
    // One role for every button: the box keeps buttons of one role in the order they were added,
    // whatever the desktop's button layout, so they stand as the request lists them.
    std::vector<QPushButton*> buttons;
    for (const std::string& title : request.buttons)
        buttons.push_back(box.addButton(qText(title), QMessageBox::ActionRole));
    if (!buttons.empty()) box.setDefaultButton(buttons.front());
    for (QPushButton* button : buttons)
        if (button->text() == QStringLiteral("Cancel")) box.setEscapeButton(button);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (std::size_t index = 0; index < buttons.size(); ++index)
        if (buttons[index] == clicked) return index;
    return std::nullopt;
}

void QtUiServices::hideMainWindow() {
    QWidget* window = this->window();
    if (window == nullptr) return;
    if (window->isVisible() &&
        !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_placeBeforeHiding = QRect(window->pos(), window->size());
    window->hide();
}

void QtUiServices::showMainWindow() {
    QWidget* window = this->window();
    if (window == nullptr) return;
    // A window shown again without a position of its own is placed anew by the window manager, wherever
    // its placement rule puts it; the kept place is asked for explicitly so it comes back where it was.
    const std::optional<QRect> kept = std::exchange(m_placeBeforeHiding, std::nullopt);
    const bool comesBack = kept && !window->isVisible();
    if (comesBack) {
        window->resize(kept->size());
        window->move(kept->topLeft());
    }
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    // Some window managers (openbox) place a window they map again by their own rule all the same; once
    // mapped, it is moved there through the window manager.
    if (comesBack) askToMoveWindow(*window, window->geometry().topLeft());
    window->raise();
    window->activateWindow();
}

} // namespace vantrel
