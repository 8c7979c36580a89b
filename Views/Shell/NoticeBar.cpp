// Views/Shell/NoticeBar.cpp: layout and painting of the notice bar.
#include "Views/Shell/NoticeBar.h"

#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/SymbolView.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace vantrel {
NoticeBar::NoticeBar(bool isError, const Palette& palette, QWidget* parent)
    : QWidget(parent)
    , m_isError(isError)
    , m_palette(palette) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 7); // the last pixel is the bottom rule
    row->setSpacing(8);
    // The symbol at the text's size, in the accent for information and the danger colour for errors.
    m_symbol =
        new SymbolView(iconForSymbolOrPuzzle(isError ? "exclamationmark.triangle.fill" : "info.circle.fill"),
                       isError ? dangerColor() : palette.accent, 15, this);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(uiFont(13));
    m_text->setWordWrap(true);
    m_close = new IconButton("xmark", QStringLiteral("Dismiss"), palette, 24, 11, std::nullopt, this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    setViewPalette(palette);
    connect(m_close, &IconButton::clicked, this, &NoticeBar::closeRequested);
}

void NoticeBar::setText(const QString& text) {
    m_text->setText(text);
}

QString NoticeBar::text() const {
    return m_text->text();
}

QColor NoticeBar::tint() const {
    QColor color = m_isError ? dangerColor() : m_palette.accent;
    color.setAlphaF(m_isError ? 0.12f : 0.1f);
    return color;
}

void NoticeBar::setViewPalette(const Palette& palette) {
    m_palette = palette;
    setLabelColor(*m_text, palette.text);
    if (!m_isError) m_symbol->setColor(palette.accent);
    m_close->setViewPalette(palette);
    update();
}

void NoticeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_palette.background);
    painter.fillRect(rect(), tint());
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_palette.border);
}

} // namespace vantrel
