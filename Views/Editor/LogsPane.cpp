// Views/Editor/LogsPane.cpp: the logs pane's text view, its painted time column and the mirroring of
// the model's log.
#include "Views/Editor/LogsPane.h"

#include "App/AppModel.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>

namespace vantrel {
namespace {

constexpr int kTimeGap = 8;

// A line's text as one block: its line breaks become breaks inside the block, so block i stays line i.
QString blockText(const std::string& text) {
    QString result = QString::fromStdString(text);
    result.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    result.replace(QChar('\n'), QChar(QChar::LineSeparator));
    result.replace(QChar('\r'), QChar(QChar::LineSeparator));
    return result;
}

// A line's character format. Lines in the palette's text colour carry no colour of their own and take
// the view's text colour, so a theme change recolours them without rewriting the document (a full log
// holds 100,000 lines, and the view's selection and scroll position stay).
QTextCharFormat lineFormat(LogLevel level, const Palette& palette) {
    QTextCharFormat format;
    if (!logLineFollowsTheme(level)) format.setForeground(logTextColor(level, palette));
    return format;
}

// The painted time column at the view's left: not part of the document, so never selected or copied.
class TimeColumn : public QWidget {
public:
    TimeColumn(QPlainTextEdit* view, std::function<void(QPainter&, const QRect&)> paint)
        : QWidget(view)
        , m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_paint(painter, event->rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

} // namespace

/// The log's text view with the time column in its left margin. GUI thread.
class LogTextView : public QPlainTextEdit {
public:
    LogTextView(const ViewContext& context, std::function<QString(int)> timeOf, QWidget* parent)
        : QPlainTextEdit(parent)
        , m_context(context)
        , m_timeOf(std::move(timeOf))
        , m_column(new TimeColumn(
              this, [this](QPainter& painter, const QRect& rect) { paintTimes(painter, rect); })) {
        connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
            if (dy != 0)
                m_column->scroll(0, dy);
            else
                m_column->update(0, rect.y(), m_column->width(), rect.height());
        });
    }

    /// Widens the column to fit `time` (it never narrows during a run, so texts do not jump).
    void fitTime(const QString& time) {
        const int width = fontMetrics().horizontalAdvance(time);
        if (width <= m_columnWidth) return;
        m_columnWidth = width;
        setViewportMargins(m_columnWidth + kTimeGap, 0, 0, 0);
        placeColumn();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        placeColumn();
    }

private:
    void placeColumn() {
        const QRect area = contentsRect();
        m_column->setGeometry(area.left(), area.top(), m_columnWidth, area.height());
    }

    void paintTimes(QPainter& painter, const QRect& rect) {
        painter.setFont(font());
        painter.setPen(m_context.palette().muted);
        QTextBlock block = firstVisibleBlock();
        qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
        const int lineHeight = fontMetrics().height();
        while (block.isValid() && top <= rect.bottom()) {
            const qreal height = blockBoundingRect(block).height();
            if (block.isVisible() && top + height >= rect.top())
                painter.drawText(QRectF(0, top, m_columnWidth, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                                 m_timeOf(block.blockNumber()));
            top += height;
            block = block.next();
        }
    }

    const ViewContext& m_context;
    std::function<QString(int)> m_timeOf;
    TimeColumn* m_column;
    int m_columnWidth = 0;
};

LogsPane::LogsPane(ViewContext& context, AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(model)
    , m_heading(new PanelHeading("terminal", QStringLiteral("Execution & logs"),
                                 QStringLiteral("Follow execution messages and errors here."), std::nullopt,
                                 context.palette(), context.hoverHelp(), this))
    , m_view(new LogTextView(
          context, [this](int index) { return timeText(index); }, this)) {
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* headingRow = new QVBoxLayout;
    headingRow->setContentsMargins(12, 8, 12, 0);
    headingRow->addWidget(m_heading);
    column->addLayout(headingRow);
    auto* viewRow = new QVBoxLayout;
    viewRow->setContentsMargins(12, 0, 12, 8);
    viewRow->addWidget(m_view);
    column->addLayout(viewRow, 1);

    m_view->setReadOnly(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setFont(monospacedFont(11));
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setUndoRedoEnabled(false);
    m_view->setPlaceholderText(
        QString::fromUtf8(kLogsPlaceholder.data(), static_cast<qsizetype>(kLogsPlaceholder.size())));
    applyPalette();

    connect(&m_model, &AppModel::runStateChanged, this, &LogsPane::scheduleSync);
    connect(&context, &ViewContext::paletteChanged, this, &LogsPane::applyPalette);
    synchronize();
}

LogsPane::~LogsPane() = default;

void LogsPane::applyPalette() {
    const Palette& palette = m_context.palette();
    setWindowColor(*this, palette.background);
    QPalette viewColors = m_view->palette();
    viewColors.setColor(QPalette::Base, palette.background);
    viewColors.setColor(QPalette::Text, palette.text);
    viewColors.setColor(QPalette::PlaceholderText, palette.muted);
    m_view->setPalette(viewColors);
    restyleTree(*this, palette);
}

QPlainTextEdit* LogsPane::view() const {
    return m_view;
}

QString LogsPane::timeText(int index) const {
    if (index < 0 || index >= lineCount()) return {};
    return m_shown[static_cast<std::size_t>(index)].time;
}

void LogsPane::scheduleSync() {
    // A run applies its events in batches, each announced line by line; the view catches up once per
    // turn of the event loop.
    if (m_syncPending) return;
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_syncPending) synchronize();
        },
        Qt::QueuedConnection);
}

void LogsPane::synchronize() {
    m_syncPending = false;
    const std::vector<LogLine>& log = m_model.log();
    const std::size_t before = m_shown.size();
    const std::string lastBefore = m_shown.empty() ? std::string() : m_shown.back().id;
    // The model's log rewrites only its first two lines ("Started …" and the count of dropped lines).
    const std::vector<LogViewEdit> edits =
        logViewEdits(m_shown, log, 2, [this](const std::string& id) { return positionOf(id); });
    // One edit block for the whole batch: the view lays out and repaints once, at its end.
    QTextCursor batch(m_view->document());
    batch.beginEditBlock();
    for (const LogViewEdit& edit : edits) {
        switch (edit.kind) {
        case LogViewEdit::Kind::insert:
            insertLine(edit.at, log[edit.line]);
            break;
        case LogViewEdit::Kind::rewrite:
            rewriteLine(edit.at, log[edit.line]);
            break;
        case LogViewEdit::Kind::remove:
            removeLines(edit.at, edit.at + edit.count);
            break;
        }
    }
    batch.endEditBlock();
    // Once the model keeps no more lines, a batch drops as many old lines as it brings new ones: a new
    // last line counts as a change of the count, so the view goes on following the run.
    const bool newLast = !m_shown.empty() && m_shown.back().id != lastBefore;
    if (m_shownOnce && (m_shown.size() != before || newLast)) followNewestLine();
    m_shownOnce = true;
}

void LogsPane::insertLine(std::size_t at, const LogLine& line) {
    const QTextCharFormat format = lineFormat(line.level, m_context.palette());
    QTextDocument* document = m_view->document();
    QTextCursor cursor(document);
    const QString text = blockText(line.text);
    if (m_shown.empty()) {
        cursor.insertText(text, format);
    } else if (at == m_shown.size()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(text, format);
    } else {
        cursor.setPosition(document->findBlockByNumber(static_cast<int>(at)).position());
        cursor.insertText(text, format);
        cursor.insertBlock();
    }
    ShownLogLine shown{line.id, line.text, line.level, m_nextSequence++,
                       QString::fromStdString(m_timeFormatter.text(line.time))};
    m_view->fitTime(shown.time);
    m_sequenceOfId[line.id] = shown.sequence;
    m_shown.insert(m_shown.begin() + static_cast<std::ptrdiff_t>(at), std::move(shown));
}

std::optional<std::size_t> LogsPane::positionOf(const std::string& id) const {
    const auto known = m_sequenceOfId.find(id);
    if (known == m_sequenceOfId.end()) return std::nullopt;
    const auto found =
        std::lower_bound(m_shown.begin(), m_shown.end(), known->second,
                         [](const ShownLogLine& line, std::uint64_t s) { return line.sequence < s; });
    return static_cast<std::size_t>(found - m_shown.begin());
}

void LogsPane::rewriteLine(std::size_t at, const LogLine& line) {
    const QTextCharFormat format = lineFormat(line.level, m_context.palette());
    QTextCursor cursor(m_view->document()->findBlockByNumber(static_cast<int>(at)));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(blockText(line.text), format);
    m_shown[at].text = line.text;
    m_shown[at].level = line.level;
}

void LogsPane::removeLines(std::size_t from, std::size_t to) {
    if (from >= to) return;
    QTextDocument* document = m_view->document();
    if (from == 0 && to == m_shown.size()) {
        document->clear();
    } else {
        QTextCursor cursor(document);
        if (to == m_shown.size()) {
            // The last lines: take the break before them too, so no empty block is left behind.
            cursor.setPosition(document->findBlockByNumber(static_cast<int>(from) - 1).position() +
                               document->findBlockByNumber(static_cast<int>(from) - 1).length() - 1);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(document->findBlockByNumber(static_cast<int>(from)).position());
            cursor.setPosition(document->findBlockByNumber(static_cast<int>(to)).position(),
                               QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
    }
    for (std::size_t k = from; k < to; ++k)
        m_sequenceOfId.erase(m_shown[k].id);
    m_shown.erase(m_shown.begin() + static_cast<std::ptrdiff_t>(from),
                  m_shown.begin() + static_cast<std::ptrdiff_t>(to));
}

void LogsPane::followNewestLine() {
    if (m_shown.empty()) return;
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace vantrel
