// Views/Editor/LogsPane.h: the run's log lines below the inspector.
#pragma once

#include "App/VantrelMode.h"
#include "Views/Editor/LogsLogic.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

class QPlainTextEdit;

namespace vantrel {

class AppModel;
class LogTextView;
class PanelHeading;
class ViewContext;

/// The "Execution & logs" heading over a read-only, selectable view of `AppModel::log`: each line's
/// time in a muted column beside the text (the column is painted, so selecting and copying take the
/// texts alone) and its text coloured by level; the placeholder while the log is empty.
///
/// The view mirrors the model's log by line id: lines the model appended are appended as one batch
/// per turn of the event loop, lines the model dropped are removed and a line whose text changed is
/// rewritten, so earlier lines are never laid out again and a long run stays cheap. It holds exactly
/// what the model holds. Whenever the number of lines or the last line changes (not when first shown),
/// the newest line is scrolled into view.
///
/// Thread: GUI thread.
class LogsPane : public QWidget {
    Q_OBJECT

public:
    /// The pane over the model's log. The context and the model outlive it.
    LogsPane(ViewContext& context, AppModel& model, QWidget* parent = nullptr);
    ~LogsPane() override;

    /// The text view (its document holds one block per line, text only).
    [[nodiscard]] QPlainTextEdit* view() const;
    [[nodiscard]] PanelHeading* heading() const { return m_heading; }
    /// The time text shown beside the line at `index`.
    [[nodiscard]] QString timeText(int index) const;
    /// Number of lines shown.
    [[nodiscard]] int lineCount() const { return static_cast<int>(m_shown.size()); }
    /// Brings the view up to the model's log now rather than at the next turn of the event loop.
    void synchronize();

private:
    friend class LogTextView;
    void applyPalette();
    void scheduleSync();
    void insertLine(std::size_t at, const LogLine& line);
    void rewriteLine(std::size_t at, const LogLine& line);
    void removeLines(std::size_t from, std::size_t to);
    void followNewestLine();
    [[nodiscard]] std::optional<std::size_t> positionOf(const std::string& id) const;

    ViewContext& m_context;
    AppModel& m_model;
    PanelHeading* m_heading;
    LogTextView* m_view;
    LogTimeFormatter m_timeFormatter;
    /// The lines the view holds, in order; their sequence numbers grow with each insertion.
    std::deque<ShownLogLine> m_shown;
    std::unordered_map<std::string, std::uint64_t> m_sequenceOfId;
    std::uint64_t m_nextSequence = 0;
    bool m_syncPending = false;
    /// False until the first synchronisation, which does not scroll.
    bool m_shownOnce = false;
};

} // namespace vantrel
