// Views/Editor/ElementDescriptionLabel.cpp: two wrapped lines of text, the rest elided.
#include "Views/Editor/ElementDescriptionLabel.h"

#include "Widgets/Theme/ThemeFonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>

#include <algorithm>

namespace vantrel {

namespace {
constexpr int kMaximumLines = 2;
}

ElementDescriptionLabel::ElementDescriptionLabel(const Palette& palette, QWidget* parent)
    : QWidget(parent)
    , m_palette(palette) {
    setFont(uiFont(13));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElementDescriptionLabel::setDescription(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    updateGeometry();
    update();
}

void ElementDescriptionLabel::setViewPalette(const Palette& palette) {
    m_palette = palette;
    update();
}

QStringList ElementDescriptionLabel::shownLines(int width) const {
    QStringList lines;
    if (m_text.isEmpty() || width <= 0) return lines;
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == kMaximumLines - 1) {
            // The last line shown takes the rest of the text, elided to the width.
            const QString rest = m_text.mid(line.textStart());
            lines.append(QFontMetrics(font()).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize ElementDescriptionLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const int width = std::min(metrics.horizontalAdvance(m_text) + 1, 320);
    return {width, heightForWidth(width)};
}

QSize ElementDescriptionLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).lineSpacing()};
}

int ElementDescriptionLabel::heightForWidth(int width) const {
    const auto lines = static_cast<int>(std::max<qsizetype>(1, shownLines(width).size()));
    return lines * QFontMetrics(font()).lineSpacing();
}

void ElementDescriptionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_palette.text);
    painter.setFont(font());
    const int spacing = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString& line : shownLines(width())) {
        painter.drawText(QRect(0, y, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += spacing;
    }
}

} // namespace vantrel
