// Platform/Qt/TargetHighlighter.cpp: the outline window and its timer.
#include "Platform/Qt/TargetHighlighter.h"

#include "Platform/Qt/OverlayLogic.h"
#include "Platform/Qt/X11Window.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace vantrel {

namespace {

constexpr qreal kBorderWidth = 3;
constexpr qreal kCornerRadius = 6;
constexpr double kFillOpacity = 0.12;

class OutlineWindow : public QWidget {
public:
    OutlineWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint | Qt::Tool |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("targetHighlight"));
    }

    /// Without a compositing manager the translucent fill would cover the target in black: the window
    /// is cut to its border ring, so the target shows through unchanged.
    void cutToRing() {
        QPainterPath outer;
        outer.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        QPainterPath inner;
        inner.addRoundedRect(
            QRectF(rect()).adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth),
            kCornerRadius - kBorderWidth, kCornerRadius - kBorderWidth);
        setMask(QRegion(outer.subtracted(inner).toFillPolygon().toPolygon()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = fixedAccent();
        QColor fill = accent;
        fill.setAlphaF(static_cast<float>(kFillOpacity));
        // The border lies inside the window's edge, as a layer's border does.
        const QRectF inner =
            QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
        painter.setPen(QPen(accent, kBorderWidth));
        painter.setBrush(fill);
        painter.drawRoundedRect(inner, kCornerRadius - kBorderWidth / 2, kCornerRadius - kBorderWidth / 2);
    }
};

QPointer<QWidget>& shown() {
    static QPointer<QWidget> window;
    return window;
}

// Counts flashes; an outline's timer removes the outline only while its flash is still the latest.
std::uint64_t& flashCount() {
    static std::uint64_t count = 0;
    return count;
}

std::chrono::milliseconds delayOf(double seconds) {
    // Negative and non-numbers remove the outline at the next turn of the event loop; a day is plenty.
    if (!(seconds > 0)) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<long long>(std::min(seconds, 86400.0) * 1000));
}

void removeWindow(QWidget* window) {
    window->hide();
    window->deleteLater();
}

} // namespace

void TargetHighlighter::flash(const Rect& target, double seconds) {
    if (QWidget* old = shown()) removeWindow(old);
    const Rect frame = highlightFrame(target);
    auto* window = new OutlineWindow;
    window->setGeometry(static_cast<int>(std::floor(frame.x)), static_cast<int>(std::floor(frame.y)),
                        static_cast<int>(std::ceil(frame.width)), static_cast<int>(std::ceil(frame.height)));
    if (!blendsTranslucentWindows()) window->cutToRing();
    window->show();
    window->raise();
    shown() = window;
    // The timer is the application's, not the window's: it always fires, and the flash's number is
    // what keeps it from removing a newer outline.
    const std::uint64_t flash = ++flashCount();
    QTimer::singleShot(delayOf(seconds), qApp, [flash] {
        if (flash != flashCount()) return;
        if (QWidget* window = shown()) removeWindow(window);
        shown() = nullptr;
    });
}

QWidget* TargetHighlighter::window() {
    return shown();
}

} // namespace vantrel
