// Views/Home/ProjectList.h: Home's list of projects, painted as one widget so that a search over a long
// library only repaints.
#pragma once

#include <QtWidgets/QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class AppModel;
class ViewContext;
struct VantrelTask;

/// One card per project matching the search, 8 apart, each with the project's name (15, medium, the
/// full name as its tooltip), its detail line (11, muted) and six compact outline buttons: "▶  Run",
/// "Edit", "Record here", "Duplicate", "Export" and "Delete", disabled together while the model is busy.
/// A double-click anywhere on a card opens the project (the model refuses while busy). The cards are
/// painted rather than built from widgets: a keystroke of the search shows or hides hundreds of them,
/// and only the visible part is repainted. GUI thread.
class ProjectList : public QWidget {
    Q_OBJECT

public:
    /// The six buttons of a card, in order.
    enum class Command { run, edit, recordHere, duplicate, exportProject, remove };

    ProjectList(AppModel& model, const ViewContext& context, QWidget* parent = nullptr);

    /// Takes the store's projects, in order; the search in force still applies.
    void setProjects(const std::vector<VantrelTask>& tasks);
    /// Shows only the projects whose names contain the text (see `ProjectSearch`).
    void setSearch(std::string_view text);

    /// The task ids of the cards shown, in order.
    [[nodiscard]] std::vector<std::string> shownProjects() const;
    /// The card of the shown row, in the list's coordinates.
    [[nodiscard]] QRect cardRect(std::size_t row) const;
    /// One button of the shown row, in the list's coordinates.
    [[nodiscard]] QRect buttonRect(std::size_t row, Command command) const;
    /// The detail line of the shown row.
    [[nodiscard]] QString detailText(std::size_t row) const;
    /// The buttons take clicks (the model is not busy).
    [[nodiscard]] bool commandsEnabled() const;
    /// The buttons' titles, in order.
    [[nodiscard]] static const std::vector<QString>& commandTitles();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Row {
        std::string taskId;
        std::string name;
        QString title;
        QString detail;
    };
    /// A button of a shown row.
    struct Hit {
        std::size_t row = 0;
        Command command = Command::run;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    [[nodiscard]] qreal rowHeight() const;
    [[nodiscard]] std::optional<std::size_t> rowAt(const QPoint& point) const;
    [[nodiscard]] std::optional<Hit> buttonAt(const QPoint& point) const;
    void perform(const Hit& hit);
    void fitHeight();

    AppModel& m_model;
    const ViewContext& m_context;
    std::vector<Row> m_rows;
    /// Indices into `m_rows` of the projects the search shows.
    std::vector<std::size_t> m_shown;
    std::string m_search;
    std::vector<qreal> m_buttonWidths;
    std::optional<Hit> m_hovered;
    std::optional<Hit> m_pressed;
};

} // namespace vantrel
