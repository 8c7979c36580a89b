// Widgets/Controls/HUDView.cpp: the run display's row and body.
#include "Widgets/Controls/HUDView.h"

#include "Widgets/Controls/ColorDot.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kOuterPadding = 6;
constexpr int kDetailWidth = 260;

} // namespace

HUDView::HUDView(const QString& title, const QString& detail, const QColor& tint, const QString& stopTitle,
                 QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_detail(new QLabel(this))
    , m_stop(new QPushButton(stopTitle, this))
    , m_tint(tint) {
    const Palette& dark = darkPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kOuterPadding + 14, kOuterPadding + 10, kOuterPadding + 14, kOuterPadding + 10);
    row->setSpacing(12);
    auto* dot = new ColorDot(m_tint, 10, this);
    dot->setObjectName(QStringLiteral("tintDot"));
    row->addWidget(dot, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(uiFont(13, QFont::DemiBold));
    setLabelColor(*m_title, dark.text);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(uiFont(11));
    m_detail->setMaximumWidth(kDetailWidth);
    setLabelColor(*m_detail, dark.muted);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts);

    m_stop->setFont(uiFont(13, QFont::Medium));
    connect(m_stop, &QPushButton::clicked, this, &HUDView::stopRequested);
    row->addWidget(m_stop, 0, Qt::AlignVCenter);

    setAttribute(Qt::WA_TranslucentBackground);
    setTitle(title);
    setDetail(detail);
    applyTint();
}

void HUDView::setTitle(const QString& title) {
    m_title->setText(title);
}

void HUDView::setDetail(const QString& detail) {
    m_detailText = detail;
    // One line: a long detail ends in an ellipsis rather than wrapping.
    m_detail->setText(m_detail->fontMetrics().elidedText(detail, Qt::ElideRight, kDetailWidth));
}

void HUDView::setTint(const QColor& tint) {
    m_tint = tint;
    applyTint();
}

QRectF HUDView::bodyRect() const {
    return QRectF(rect()).adjusted(kOuterPadding, kOuterPadding, -kOuterPadding, -kOuterPadding);
}

void HUDView::applyTint() {
    if (auto* dot = findChild<ColorDot*>(QStringLiteral("tintDot"))) dot->setColor(m_tint);
    // The prominent button: filled with the tint, its label black or white as reads best.
    Palette tinted = darkPalette();
    tinted.accent = m_tint;
    QPalette colors = m_stop->palette();
    colors.setColor(QPalette::Button, m_tint);
    colors.setColor(QPalette::ButtonText, accentText(tinted));
    m_stop->setPalette(colors);
    m_stop->setAutoFillBackground(false);
    update();
}

void HUDView::paintEvent(QPaintEvent*) {
    const Palette& dark = darkPalette();
    QColor surface = dark.surface;
    surface.setAlphaF(0.95f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    const QRectF body = bodyRect();
    painter.drawRoundedRect(body, 12, 12);
    painter.setPen(QPen(dark.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

} // namespace vantrel
