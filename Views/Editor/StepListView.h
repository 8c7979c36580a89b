// Views/Editor/StepListView.h: one level of a workflow's steps as cards and group frames, with drag and drop.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunEvent.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QVBoxLayout;

namespace vantrel {

class AppModel;
class GroupFrame;
class StepCard;
class ViewContext;
struct StepListShared;

/// A vertical list of the steps of one level. Consecutive steps that belong to the same visual group at
/// this level are drawn inside a group frame, which holds a nested list one level down; the other steps
/// are step cards, whose container steps hold one nested list per branch. Every card is a drag source
/// (its step id as plain text) and a drop target: a drop moves the dragged step right before the card,
/// into the card's list and group.
///
/// Cards are kept by step id and frames by the run they draw: when the steps are shown again after a
/// change, an unchanged card is left alone and an edited one repaints, so a one-step edit does not
/// rebuild the list. The list repaints itself when the model's selection, run state, mode or busy flag
/// changes, and when the palette changes.
///
/// The host (the workflow pane) makes one list per project and feeds it: it works out the steps of the
/// level it shows and calls `setSteps` with them and `AppModel::issues` at first and whenever the
/// task store publishes a change; on entering or leaving a group it calls `setLevel` and then
/// `setSteps`. The set of expanded cards lives as long as the list, across levels. (The class is not
/// named `StepList`, which the document model uses for a list of steps.)
///
/// Thread: GUI thread.
class StepListView : public QWidget {
    Q_OBJECT

public:
    /// The list of one level of the task's workflow: `level` is the visual group whose steps it shows
    /// (the focused group), none for the top level. It shows nothing until `setSteps`. The model, the
    /// context and the task's store outlive the list.
    StepListView(AppModel& model, ViewContext& context, std::string taskId, std::optional<std::string> level,
                 QWidget* parent = nullptr);
    /// A list nested in a frame (`level` its group) or in a branch of a card (no level), sharing the state
    /// of the list tree it belongs to.
    StepListView(StepListShared& shared, std::optional<std::string> level, QWidget* parent);
    ~StepListView() override;
    StepListView(const StepListView&) = delete;
    StepListView& operator=(const StepListView&) = delete;

    /// Shows the level's steps, in document order, with the whole task's validation findings; call it
    /// again whenever the task's workflow or its findings change. Only for the top list.
    void setSteps(const std::vector<Activity>& steps, std::vector<RunIssue> issues);
    /// Changes the level the list shows; the caller then gives its steps with `setSteps`.
    void setLevel(std::optional<std::string> level);

    [[nodiscard]] const std::optional<std::string>& level() const { return m_level; }
    /// The id of the card the drop indicator lies above, if any.
    [[nodiscard]] const std::optional<std::string>& dropTarget() const { return m_dropTarget; }
    /// The card of the step anywhere in this list or a list nested in it; null when not shown.
    [[nodiscard]] StepCard* cardOf(const std::string& stepId) const;
    /// The frame of the run whose first step has the id, in this list only; null when not shown.
    [[nodiscard]] GroupFrame* frameOf(const std::string& runId) const;
    /// The rows of this list in order: its cards and frames.
    [[nodiscard]] std::vector<QWidget*> rows() const { return m_rows; }
    /// The indicator bar, shown while a drag hovers over one of the list's cards.
    [[nodiscard]] QWidget* dropIndicator() const { return m_indicator; }
    /// The ids of the expanded cards of the whole list tree.
    [[nodiscard]] const std::set<std::string>& expandedSteps() const;

    /// Lays out these steps of the list's level (nested lists: given by their frame or card).
    void showSteps(const std::vector<Activity>& steps);
    /// Re-reads selection, run states, mode, busy and palette for every card and frame below.
    void refreshState();
    /// A drag entered (`entering`) or left the card of the step.
    void hoverCard(const std::string& stepId, bool entering);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    StepListView(std::unique_ptr<StepListShared> own, StepListShared* shared,
                 std::optional<std::string> level, QWidget* parent);
    void placeIndicator();

    std::unique_ptr<StepListShared> m_ownShared;
    StepListShared& m_shared;
    std::optional<std::string> m_level;
    QVBoxLayout* m_layout;
    std::vector<QWidget*> m_rows;
    std::unordered_map<std::string, StepCard*> m_cards;
    std::unordered_map<std::string, GroupFrame*> m_frames;
    /// Cards of an id the document repeats: drawn, never reused.
    std::vector<StepCard*> m_repeated;
    std::optional<std::string> m_dropTarget;
    QWidget* m_indicator;
};

} // namespace vantrel
