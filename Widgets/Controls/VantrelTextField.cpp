// Widgets/Controls/VantrelTextField.cpp: the field frame and the text field's commits and growth.
#include "Widgets/Controls/VantrelTextField.h"

#include "Widgets/Controls/FieldLogic.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

FieldFrame::FieldFrame(const Palette& palette, QWidget* parent)
    : QWidget(parent)
    , m_palette(palette) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFieldHorizontalPadding, kFieldVerticalPadding, kFieldHorizontalPadding,
                               kFieldVerticalPadding);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FieldFrame::adoptEditor(QWidget& editor) {
    m_editor = &editor;
    colorEditor();
    editor.installEventFilter(this);
    layout()->addWidget(&editor);
}

void FieldFrame::setViewPalette(const Palette& palette) {
    m_palette = palette;
    colorEditor();
    update();
}

void FieldFrame::colorEditor() {
    if (m_editor == nullptr) return;
    QPalette colors = m_editor->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Base, Qt::transparent);
        colors.setColor(group, QPalette::Text, m_palette.text);
        colors.setColor(group, QPalette::PlaceholderText, m_palette.muted);
        colors.setColor(group, QPalette::Highlight, m_palette.accent);
        colors.setColor(group, QPalette::HighlightedText, accentText(m_palette));
    }
    m_editor->setPalette(colors);
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (focused != m_focused) {
            m_focused = focused;
            update();
            if (!focused) editorLostFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FieldFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_palette.background);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setPen(QPen(m_focused ? m_palette.accent : m_palette.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
}

VantrelTextField::VantrelTextField(const QString& placeholder, const Palette& palette, TextFieldAxis axis,
                                   bool monospaced, QWidget* parent)
    : FieldFrame(palette, parent)
    , m_axis(axis) {
    const QFont font = monospaced ? monospacedFont(12) : uiFont(13);
    if (axis == TextFieldAxis::horizontal) {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        m_line->setPlaceholderText(placeholder);
        m_line->setFont(font);
        m_line->setTextMargins(0, 0, 0, 0);
        connect(m_line, &QLineEdit::textChanged, this, &VantrelTextField::edited);
        connect(m_line, &QLineEdit::returnPressed, this, &VantrelTextField::committed);
        adoptEditor(*m_line);
        setFixedHeight(textFieldHeight(1, m_line->sizeHint().height()));
    } else {
        m_lines = new QPlainTextEdit(this);
        m_lines->setFrameShape(QFrame::NoFrame);
        m_lines->setPlaceholderText(placeholder);
        m_lines->setFont(font);
        m_lines->document()->setDocumentMargin(0);
        m_lines->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_lines->setTabChangesFocus(true);
        connect(m_lines, &QPlainTextEdit::textChanged, this, [this] {
            fitHeight();
            Q_EMIT edited(text());
        });
        adoptEditor(*m_lines);
        fitHeight();
    }
}

QString VantrelTextField::text() const {
    return m_line != nullptr ? m_line->text() : m_lines->toPlainText();
}

void VantrelTextField::setText(const QString& text) {
    if (m_line != nullptr) {
        m_line->setText(text);
    } else {
        m_lines->setPlainText(text);
    }
}

QWidget* VantrelTextField::editor() const {
    return m_line != nullptr ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_lines);
}

int VantrelTextField::visibleLines() const {
    return m_visibleLines;
}

void VantrelTextField::editorLostFocus() {
    Q_EMIT committed();
}

bool VantrelTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lines && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn && !(key->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT committed();
            return true;
        }
    }
    return FieldFrame::eventFilter(watched, event);
}

void VantrelTextField::fitHeight() {
    if (m_lines == nullptr) return;
    // Wrapped lines count: lay the document out at the editor's width first.
    int lines = 0;
    const QTextDocument* document = m_lines->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        lines += layout != nullptr && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    m_visibleLines = textFieldVisibleLines(lines);
    setFixedHeight(textFieldHeight(m_visibleLines, m_lines->fontMetrics().lineSpacing()) + 2);
}

} // namespace vantrel
