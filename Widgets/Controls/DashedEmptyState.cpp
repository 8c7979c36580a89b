// Widgets/Controls/DashedEmptyState.cpp: the empty state's stack and dashed border.
#include "Widgets/Controls/DashedEmptyState.h"

#include "Widgets/Controls/MutedText.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {
namespace {

// The symbol on its own: a plain icon, or one over a filled circle.
class EmptyStateIcon : public QWidget {
public:
    EmptyStateIcon(IconFile icon, const Palette& palette, bool circled, QWidget* parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
        , m_palette(palette)
        , m_circled(circled) {
        const int side = circled ? 56 : 36;
        // 4 of padding below the icon.
        setFixedSize(side, side + 4);
    }
    void setViewPalette(const Palette& palette) {
        m_palette = palette;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_circled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_palette.secondary);
            painter.drawEllipse(QRectF(0, 0, 56, 56));
            paintIcon(painter, QRectF(16, 16, 24, 24), m_icon, m_palette.muted);
        } else {
            paintIcon(painter, QRectF(0, 0, 36, 36), m_icon, m_palette.muted);
        }
    }

private:
    IconFile m_icon;
    Palette m_palette;
    bool m_circled;
};

} // namespace

DashedBorderStyle dashedBorderStyle(bool circled) {
    return circled ? DashedBorderStyle{8, 2, 3} : DashedBorderStyle{16, 1, 4};
}

DashedEmptyState::DashedEmptyState(std::string_view symbol, const QString& title, const QString& detail,
                                   const Palette& palette, int minHeight, bool circled, QWidget* parent)
    : QWidget(parent)
    , m_palette(palette)
    , m_circled(circled)
    , m_icon(new EmptyStateIcon(iconForSymbolOrPuzzle(symbol), palette, circled, this))
    , m_title(new QLabel(title, this))
    , m_detail(new MutedText(detail, palette, 12, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(uiFont(14, QFont::Medium));
    layout->addWidget(m_title, 0, Qt::AlignHCenter);

    m_detail->setAlignment(Qt::AlignHCenter);
    setWrapWidth(*m_detail, 260);
    layout->addWidget(m_detail, 0, Qt::AlignHCenter);
    setViewPalette(palette);

    setMinimumHeight(minHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DashedEmptyState::setViewPalette(const Palette& palette) {
    m_palette = palette;
    static_cast<EmptyStateIcon*>(m_icon)->setViewPalette(palette);
    setLabelColor(*m_title, m_circled ? palette.muted : palette.text);
    setLabelColor(*m_detail, palette.muted);
    update();
}

void DashedEmptyState::paintEvent(QPaintEvent*) {
    const DashedBorderStyle style = dashedBorderStyle(m_circled);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_palette.border, style.lineWidth);
    // Qt measures dashes in line widths.
    pen.setDashPattern({style.dash / style.lineWidth, style.dash / style.lineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = style.lineWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), style.radius - inset,
                            style.radius - inset);
}

} // namespace vantrel
