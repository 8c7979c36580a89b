// Platform/Qt/TargetPickerHint.cpp: the hint's capsule and its place.
#include "Platform/Qt/TargetPickerHint.h"

#include "Platform/Qt/OverlayLogic.h"
#include "Platform/Qt/X11Window.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cmath>

namespace vantrel {

namespace {

constexpr int kHintPadding = 4;
constexpr int kTextPaddingX = 14;
constexpr int kTextPaddingY = 8;
constexpr std::uint32_t kCapsuleColor = 0x1C1C21;

QString hintText() {
    return QStringLiteral("Point at the element, then press Space. Esc cancels.");
}

class HintWindow : public QWidget {
public:
    HintWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint | Qt::Tool |
                               Qt::WindowDoesNotAcceptFocus)
        , m_font(uiFont(13, QFont::Medium)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("targetPickerHint"));
        const QFontMetrics metrics(m_font);
        const QSize text = metrics.size(Qt::TextSingleLine, hintText());
        setFixedSize(text.width() + 2 * (kTextPaddingX + kHintPadding),
                     text.height() + 2 * (kTextPaddingY + kHintPadding));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule =
            QRectF(rect()).adjusted(kHintPadding, kHintPadding, -kHintPadding, -kHintPadding);
        const qreal radius = capsule.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorFromHex(kCapsuleColor));
        painter.drawRoundedRect(capsule, radius, radius);
        // The border's whole width lies inside the capsule.
        const QRectF border = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(fixedAccent(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(border, radius - 0.5, radius - 0.5);
        painter.setPen(Qt::white);
        painter.setFont(m_font);
        painter.drawText(capsule, Qt::AlignCenter, hintText());
    }

private:
    QFont m_font;
};

QPointer<QWidget>& shownHint() {
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void TargetPickerHint::show() {
    hide();
    auto* window = new HintWindow;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const Point origin = pickerHintOrigin(
            window->width(), Rect{static_cast<double>(area.x()), static_cast<double>(area.y()),
                                  static_cast<double>(area.width()), static_cast<double>(area.height())});
        window->move(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)));
    }
    if (!blendsTranslucentWindows()) {
        // Without a compositing manager the capsule's transparent corners would show black.
        QPainterPath capsule;
        const QRectF body =
            QRectF(window->rect()).adjusted(kHintPadding, kHintPadding, -kHintPadding, -kHintPadding);
        capsule.addRoundedRect(body, body.height() / 2, body.height() / 2);
        window->setMask(QRegion(capsule.toFillPolygon().toPolygon()));
    }
    window->show();
    window->raise();
    shownHint() = window;
}

void TargetPickerHint::hide() {
    if (QWidget* window = shownHint()) {
        window->hide();
        window->deleteLater();
    }
    shownHint() = nullptr;
}

QWidget* TargetPickerHint::window() {
    return shownHint();
}

} // namespace vantrel
