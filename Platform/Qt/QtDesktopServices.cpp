// Platform/Qt/QtDesktopServices.cpp: queued calls to the GUI thread, the alert dialog, clipboard and screens.
#include "Platform/Qt/QtDesktopServices.h"

#include "Platform/Qt/X11Window.h"
#include "VantrelCore/Support/Cancellation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace vantrel {

namespace {

// One call to the GUI thread: the caller waits on it; the GUI thread fills it in.
template <class Result> struct GuiCall {
    std::mutex mutex;
    std::condition_variable_any finished;
    bool done = false;            // guarded by `mutex`
    std::optional<Result> result; // guarded by `mutex`
    std::exception_ptr error;     // guarded by `mutex`
    bool stopped = false;         // GUI thread only
    QPointer<QDialog> dialog;     // GUI thread only
};

// Runs the work on the context's thread and waits for it; at once when already there. When the token
// is stopped first, `onStop` runs on that thread and `Cancelled` is thrown without waiting further.
template <class Result>
Result callOnGui(QObject* context, std::function<Result(GuiCall<Result>&)> work,
                 const std::stop_token& stop) {
    auto call = std::make_shared<GuiCall<Result>>();
    const auto run = [call, work = std::move(work)] {
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            if (!call->stopped) result = work(*call);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(call->mutex);
        call->result = std::move(result);
        call->error = error;
        call->done = true;
        call->finished.notify_all();
    };
    // The stop only posts: the dialog is closed (or never shown) on the GUI thread.
    const std::stop_callback onStop(stop, [context, call] {
        QMetaObject::invokeMethod(
            context,
            [call] {
                call->stopped = true;
                if (call->dialog) call->dialog->done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
    });
    if (QThread::currentThread() == context->thread()) {
        run();
    } else {
        QMetaObject::invokeMethod(context, run, Qt::QueuedConnection);
    }
    std::unique_lock lock(call->mutex);
    call->finished.wait(lock, stop, [&] { return call->done; });
    if (!call->done || stop.stop_requested()) throw Cancelled{};
    if (call->error) std::rethrow_exception(call->error);
    if (!call->result) throw Cancelled{};
    return std::move(*call->result);
}

template <class Result> Result callOnGui(QObject* context, std::function<Result()> work) {
    return callOnGui<Result>(context, [work = std::move(work)](GuiCall<Result>&) { return work(); }, {});
}

QStyle::StandardPixmap iconFor(AlertStyle style) {
    switch (style) {
    case AlertStyle::critical:
        return QStyle::SP_MessageBoxCritical;
    case AlertStyle::warning:
        return QStyle::SP_MessageBoxWarning;
    case AlertStyle::informational:
        return QStyle::SP_MessageBoxInformation;
    }
    return QStyle::SP_MessageBoxInformation;
}

// Shows the alert modally and answers how it ended. GUI thread.
AlertAnswer showAlert(const Alert& alert, GuiCall<AlertAnswer>& call) {
    QDialog dialog;
    dialog.setObjectName("vantrelAlert");
    dialog.setWindowTitle(QString::fromStdString(alert.title));
    Qt::WindowFlags flags = Qt::Dialog;
    if (alert.floating) flags |= Qt::WindowStaysOnTopHint;
    dialog.setWindowFlags(flags);
    dialog.setWindowModality(Qt::ApplicationModal);

    auto* layout = new QHBoxLayout(&dialog);
    auto* icon = new QLabel(&dialog);
    const int iconSize = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(dialog.style()->standardIcon(iconFor(alert.style)).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* column = new QVBoxLayout;
    layout->addLayout(column);
    auto* title = new QLabel(QString::fromStdString(alert.title), &dialog);
    title->setObjectName("alertTitle");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    auto* message = new QLabel(QString::fromStdString(alert.message), &dialog);
    message->setObjectName("alertMessage");
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    column->addWidget(message);

    QLineEdit* line = nullptr;
    QComboBox* popUp = nullptr;
    if (alert.field) {
        const AlertField& field = *alert.field;
        const QSize size(static_cast<int>(field.width), static_cast<int>(field.height));
        if (field.kind == AlertField::Kind::popUp) {
            popUp = new QComboBox(&dialog);
            for (const std::string& item : field.items)
                popUp->addItem(QString::fromStdString(item));
            popUp->setCurrentIndex(field.selected ? popUp->findText(QString::fromStdString(*field.selected))
                                                  : -1);
            popUp->setFixedSize(size);
            popUp->setObjectName("alertField");
            column->addWidget(popUp);
        } else {
            line = new QLineEdit(QString::fromStdString(field.text), &dialog);
            line->setPlaceholderText(QString::fromStdString(field.placeholder));
            if (field.kind == AlertField::Kind::secure) line->setEchoMode(QLineEdit::Password);
            line->setFixedSize(size);
            line->setObjectName("alertField");
            column->addWidget(line);
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    column->addLayout(buttons);
    for (std::size_t index = 0; index < alert.buttons.size(); ++index) {
        auto* button = new QPushButton(QString::fromStdString(alert.buttons[index]), &dialog);
        button->setAutoDefault(false);
        if (index == 0) button->setDefault(true);
        // Result codes above Rejected (0) and Accepted (1) name the buttons.
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [&dialog, index] { dialog.done(static_cast<int>(index) + 2); });
        buttons->addWidget(button);
    }

    call.dialog = &dialog;
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (line != nullptr) line->setFocus();
    if (popUp != nullptr) popUp->setFocus();
    const int code = dialog.exec();
    call.dialog = nullptr;

    AlertAnswer answer;
    answer.button = code >= 2 ? code - 2 : -1;
    if (line != nullptr) answer.value = line->text().toStdString();
    if (popUp != nullptr && popUp->currentIndex() >= 0) answer.value = popUp->currentText().toStdString();
    return answer;
}

ScreenInfo screenInfo(const QScreen& screen) {
    const QRect frame = screen.geometry();
    const QRect visible = screen.availableGeometry();
    return ScreenInfo{
        Rect{double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())},
        Rect{double(visible.x()), double(visible.y()), double(visible.width()), double(visible.height())}};
}

// The program's own windows that are shown to the user (its dialogs left out).
QWidgetList shownWindows() {
    QWidgetList shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() != "vantrelAlert") shown.push_back(widget);
    }
    return shown;
}

} // namespace

QtDesktopServices::QtDesktopServices()
    : m_context(std::make_unique<QObject>()) {}

QtDesktopServices::~QtDesktopServices() = default;

bool QtDesktopServices::isProgramHidden() {
    return callOnGui<bool>(m_context.get(), [] { return shownWindows().isEmpty(); });
}

void QtDesktopServices::activateProgram() {
    (void)callOnGui<bool>(m_context.get(), [] {
        for (QWidget* window : shownWindows()) {
            window->raise();
            window->activateWindow();
        }
        return true;
    });
}

void QtDesktopServices::hideProgram() {
    (void)callOnGui<bool>(m_context.get(), [] {
        for (QWidget* window : shownWindows())
            window->hide();
        return true;
    });
}

AlertAnswer QtDesktopServices::runAlert(const Alert& alert, std::stop_token stop) {
    throwIfStopped(stop);
    return callOnGui<AlertAnswer>(
        m_context.get(), [alert](GuiCall<AlertAnswer>& call) { return showAlert(alert, call); }, stop);
}

std::optional<std::string> QtDesktopServices::text() {
    return callOnGui<std::optional<std::string>>(m_context.get(), []() -> std::optional<std::string> {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data == nullptr || !data->hasText()) return std::nullopt;
        return data->text().toStdString();
    });
}

void QtDesktopServices::setText(std::string_view text) {
    (void)callOnGui<bool>(m_context.get(), [copy = QString::fromUtf8(text.data(), qsizetype(text.size()))] {
        // Qt claims the clipboard with the time of the last event it handled; the server ignores the
        // claim when another application has taken the clipboard since, so the time is brought up to now.
        QWindow timeWindow;
        catchUpServerTime(timeWindow);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(copy);
        return true;
    });
}

std::vector<ScreenInfo> QtDesktopServices::screens() {
    return callOnGui<std::vector<ScreenInfo>>(m_context.get(), [] {
        std::vector<ScreenInfo> all;
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr) all.push_back(screenInfo(*primary));
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen != primary) all.push_back(screenInfo(*screen));
        }
        return all;
    });
}

std::optional<ScreenInfo> QtDesktopServices::mainScreen() {
    return callOnGui<std::optional<ScreenInfo>>(m_context.get(), []() -> std::optional<ScreenInfo> {
        if (const QWidget* active = QApplication::activeWindow();
            active != nullptr && active->screen() != nullptr)
            return screenInfo(*active->screen());
        if (const QScreen* primary = QGuiApplication::primaryScreen()) return screenInfo(*primary);
        return std::nullopt;
    });
}

} // namespace vantrel
