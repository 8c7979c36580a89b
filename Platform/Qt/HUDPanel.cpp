// Platform/Qt/HUDPanel.cpp: the heads-up panel window, its placement and its drag.
#include "Platform/Qt/HUDPanel.h"

#include "Platform/Qt/OverlayLogic.h"
#include "Platform/Qt/X11Window.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace vantrel {

namespace {

constexpr qreal kContentMargin = 6;
constexpr qreal kBodyRadius = 10;

// The panel: a press on its background (any part of the content that does not take the press itself)
// and a drag move the window.
class HUDWindow : public QWidget {
public:
    HUDWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("hudPanel"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    [[nodiscard]] QWidget* content() const { return m_content; }
    void setContent(std::unique_ptr<QWidget> content) {
        if (m_content != nullptr) {
            m_layout->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = content.release();
        m_content->setParent(this);
        m_layout->addWidget(m_content);
        m_content->show();
        m_layout->activate();
        adjustSize();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Without a compositing manager the contents' transparent margin and corners would show black;
        // both contents draw a rounded body inside 6 of margin.
        if (blendsTranslucentWindows()) return;
        QPainterPath body;
        body.addRoundedRect(
            QRectF(rect()).adjusted(kContentMargin, kContentMargin, -kContentMargin, -kContentMargin),
            kBodyRadius, kBodyRadius);
        setMask(QRegion(body.toFillPolygon().toPolygon()));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        m_grabOffset = event->globalPosition().toPoint() - pos();
        m_dragging = true;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_dragging) return QWidget::mouseMoveEvent(event);
        move(event->globalPosition().toPoint() - m_grabOffset);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        m_dragging = false;
        QWidget::mouseReleaseEvent(event);
    }

private:
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QPoint m_grabOffset;
    bool m_dragging = false;
};

Rect rectOf(const QRect& rect) {
    return Rect{static_cast<double>(rect.x()), static_cast<double>(rect.y()),
                static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

} // namespace

HUDPanel::HUDPanel() = default;

HUDPanel::~HUDPanel() {
    delete m_panel.data();
}

QWidget* HUDPanel::content() const {
    return m_panel ? static_cast<HUDWindow*>(m_panel.data())->content() : nullptr;
}

void HUDPanel::show(std::unique_ptr<QWidget> content) {
    if (!content) return;
    const bool wasVisible = m_panel && m_panel->isVisible();
    if (!m_panel) {
        m_panel = new HUDWindow;
        showOnAllDesktops(*m_panel);
    }
    auto* panel = static_cast<HUDWindow*>(m_panel.data());
    panel->setContent(std::move(content));
    place(!wasVisible);
    // Clamp again once the new content has laid itself out; the panel may be gone by then.
    QTimer::singleShot(0, this, [this] {
        if (m_panel) place(false);
    });
    panel->show();
    panel->raise();
}

void HUDPanel::hide() {
    if (!m_panel) return;
    QWidget* panel = m_panel;
    m_panel = nullptr;
    panel->hide();
    panel->deleteLater();
}

void HUDPanel::place(bool anchorTop) {
    QScreen* screen = m_panel->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QSize size = m_panel->size();
    const Rect current{static_cast<double>(m_panel->x()), static_cast<double>(m_panel->y()),
                       static_cast<double>(size.width()), static_cast<double>(size.height())};
    const Point origin = hudPanelOrigin(current, rectOf(screen->availableGeometry()), anchorTop);
    m_panel->move(static_cast<int>(origin.x), static_cast<int>(origin.y));
}

} // namespace vantrel
