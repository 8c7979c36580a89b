// Views/Shell/StatusFooter.cpp: the status line, cut to one line, and the footer's painting.
#include "Views/Shell/StatusFooter.h"

#include "App/AppModel.h"
#include "Views/Shell/ShellLogic.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/SymbolView.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace vantrel {
StatusFooter::StatusFooter(AppModel& model, const Palette& palette, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_palette(palette) {
    setFixedHeight(kStatusFooterHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 1, 8, 0); // the first pixel is the top rule
    row->setSpacing(6);
    m_symbol = new SymbolView(iconForSymbolOrPuzzle("waveform.path.ecg"), palette.muted, 11, this);
    m_symbol->setToolTip(QStringLiteral("Shows whether the robot is idle, running, completed or failed. "
                                        "Details appear in Execution & logs."));
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(uiFont(12));
    // The label may shrink below its text: the text is cut to fit instead.
    m_text->setMinimumWidth(1);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    setViewPalette(palette);
    connect(&model, &AppModel::runStateChanged, this, &StatusFooter::refresh);
    connect(&model, &AppModel::recordingStateChanged, this, &StatusFooter::refresh);
    refresh();
}

QString StatusFooter::shownText() const {
    return m_text->text();
}

void StatusFooter::setViewPalette(const Palette& palette) {
    m_palette = palette;
    setLabelColor(*m_text, palette.text);
    m_symbol->setColor(palette.muted);
    update();
}

void StatusFooter::refresh() {
    m_full = QString::fromStdString(m_model.executionStatus());
    elide();
}

void StatusFooter::elide() {
    const int available = std::max(0, width() - 8 * 2 - m_symbol->width() - 6);
    // A failure message may hold line breaks; the footer keeps it to one line.
    QString line = m_full;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_text->setText(m_text->fontMetrics().elidedText(line, Qt::ElideRight, available));
}

void StatusFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

void StatusFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_palette.surface);
    painter.fillRect(QRect(0, 0, width(), 1), m_palette.border);
}

} // namespace vantrel
