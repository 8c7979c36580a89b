// Views/Editor/IssueList.cpp: the findings box's lines and tint.
#include "Views/Editor/IssueList.h"

#include "Widgets/Controls/MutedText.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

IssueList::IssueList(QWidget* parent)
    : QWidget(parent)
    , m_lines(new QVBoxLayout(this)) {
    m_lines->setContentsMargins(10, 10, 10, 10);
    m_lines->setSpacing(4);
    hide();
}

void IssueList::setIssues(const std::vector<RunIssue>& issues) {
    if (issues == m_issues) return;
    m_issues = issues;
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QWidget* line = item->widget()) line->deleteLater();
        delete item;
    }
    for (const RunIssue& issue : m_issues) {
        auto* line = new QWidget(this);
        line->setObjectName(QString::fromStdString(issue.id()));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const QColor color = issue.blocking ? dangerColor() : attentionColor();
        auto* icon = new QLabel(line);
        icon->setObjectName(issue.blocking ? QStringLiteral("xmark.octagon.fill")
                                           : QStringLiteral("exclamationmark.triangle.fill"));
        icon->setPixmap(iconPixmap(iconForSymbolOrPuzzle(icon->objectName().toStdString()), color, 12,
                                   devicePixelRatioF()));
        icon->setFixedSize(12, 12);
        auto* text = new QLabel(QString::fromStdString(issue.message), line);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(uiFont(12));
        setLabelColor(*text, color);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        m_lines->addWidget(line);
    }
    setVisible(!m_issues.empty());
}

void IssueList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = attentionColor();
    tint.setAlphaF(0.08F);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, tint);
}

} // namespace vantrel
