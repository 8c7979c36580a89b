// Widgets/Controls/PanelHeading.cpp: the heading row and its help popover.
#include "Widgets/Controls/PanelHeading.h"

#include "Widgets/Controls/HoverHelp.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/PopoverPlacement.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kPopoverMaximumWidth = 280;
constexpr int kPopoverPadding = 14;

// The help icon: a plain button whose whole 22 × 22 frame is the hit area.
class HeadingIcon : public QAbstractButton {
public:
    HeadingIcon(IconFile icon, QColor color, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(std::move(icon))
        , m_color(color) {
        setFixedSize(22, 22);
    }
    void setColor(const QColor& color) {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintIcon(painter, QRectF(4.5, 4.5, 13, 13), m_icon, m_color);
    }

private:
    IconFile m_icon;
    QColor m_color;
};

} // namespace

PanelHeading::PanelHeading(std::string_view symbol, const QString& title, std::optional<QString> help,
                           std::optional<int> count, const Palette& palette, const HoverHelp& hoverHelp,
                           QWidget* parent)
    : QWidget(parent)
    , m_icon(new HeadingIcon(iconForSymbolOrPuzzle(symbol), palette.accent, this))
    , m_title(new QLabel(title, this))
    , m_help(std::move(help))
    , m_palette(palette) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon->setAccessibleName(title + QStringLiteral(" help"));
    connect(m_icon, &QAbstractButton::clicked, this, &PanelHeading::toggleHelp);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(uiFont(14, QFont::Medium));
    setLabelColor(*m_title, palette.text);
    row->addWidget(m_title, 0, Qt::AlignVCenter);

    if (count) {
        m_count = new QLabel(QString::number(*count), this);
        m_count->setFont(uiFont(12));
        setLabelColor(*m_count, palette.muted);
        row->addWidget(m_count, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    setHoverHelp(*this, m_help.value_or(QString()), hoverHelp);
}

PanelHeading::~PanelHeading() = default;

QWidget* PanelHeading::helpPopover() const {
    return m_popover != nullptr && m_popover->isVisible() ? m_popover : nullptr;
}

void PanelHeading::toggleHelp() {
    if (!m_help) return;
    if (helpPopover() != nullptr) {
        m_popover->hide();
        return;
    }
    if (m_popover == nullptr) m_popover = new HelpPopover(*m_help, m_palette, this);
    m_popover->adjustSize();
    // Under the icon, centred on it: the popover points up at the icon that opened it (above it when
    // the screen has no room below).
    placePopover(*m_popover, *m_icon, PopoverSide::below, 4);
    m_popover->show();
}

void PanelHeading::setViewPalette(const Palette& palette) {
    m_palette = palette;
    static_cast<HeadingIcon*>(m_icon)->setColor(palette.accent);
    setLabelColor(*m_title, palette.text);
    if (m_count != nullptr) setLabelColor(*m_count, palette.muted);
    if (m_popover != nullptr) {
        m_popover->deleteLater();
        m_popover = nullptr;
    }
}

HelpPopover::HelpPopover(const QString& text, const Palette& palette, QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_palette(palette) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPopoverPadding, kPopoverPadding, kPopoverPadding, kPopoverPadding);
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(uiFont(12));
    setLabelColor(*label, palette.text);
    setWrapWidth(*label, kPopoverMaximumWidth - 2 * kPopoverPadding);
    layout->addWidget(label);
    setMaximumWidth(kPopoverMaximumWidth);
    // A press outside closes the popover and is not passed on: pressing the help icon again closes
    // it rather than closing and reopening it.
    setAttribute(Qt::WA_NoMouseReplay);
}

void HelpPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_palette.surface);
    painter.setPen(m_palette.border);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace vantrel
