// Views/Editor/StepCard.h: one step of the step list: header, step editor, failure and branches.
#pragma once

#include "App/VantrelMode.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/StepTypes.h"
#include "Views/Editor/StepCardLogic.h"
#include "Widgets/Icons/IconLogic.h"
#include "Widgets/Theme/Palette.h"

#include <QtCore/QPoint>
#include <QtWidgets/QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTimer;

namespace vantrel {

class ActivityPicker;
class StepEditor;
class StepListView;
struct StepListShared;

/// The card of one step. Its header row is painted from `layoutStepCard`: drag handle, expand button,
/// breakpoint dot, glyph, title and summary, the Windows badge, the first finding, the run-state icon
/// (only on the running project's cards) and the more button. Below it: the step editor while the card
/// is expanded, the failure message of the current run, and for container steps one nested step list
/// per kept branch with "Add step here". A click selects the step with the keyboard modifiers held; the
/// more button and the context menu offer the step commands. The whole card is a drag source (its step
/// id as plain text) and a drop target of its list. In the Lite workspace steps that Lite does not edit
/// are drawn reduced. Made by the step list; every edit goes through the model's update. GUI thread.
class StepCard : public QWidget {
    Q_OBJECT

public:
    StepCard(StepListShared& shared, StepListView& list, const Activity& step, QWidget* parent);
    ~StepCard() override;
    StepCard(const StepCard&) = delete;
    StepCard& operator=(const StepCard&) = delete;

    [[nodiscard]] const Activity& step() const { return m_step; }
    /// Shows the step as the workflow holds it now; nothing happens when it is unchanged.
    void setStep(const Activity& step);
    /// Re-reads selection, run state, mode, busy, expansion and palette.
    void refreshState();

    /// What the card shows, worked out from the step and the model. A plain value.
    struct Look {
        std::string title;
        std::optional<std::string> summary;
        bool liteAdvanced = false;
        bool breakpoint = false;
        bool enabled = true;
        bool selected = false;
        bool expanded = false;
        bool busy = false;
        std::optional<RunIssue> finding;
        std::optional<StepRunState> state;
        std::optional<std::string> windowsReason;
        std::vector<StepBranch> branches;
        friend bool operator==(const Look&, const Look&) = default;
    };
    [[nodiscard]] const Look& look() const { return m_look; }
    /// The header layout at the card's current width.
    [[nodiscard]] StepCardLayout headerLayout() const;

    /// The tooltip at a point of the card: the platform's tooltips of the handle, expand button,
    /// breakpoint dot, badge and finding, and the glyph's help while hover help is on; empty elsewhere.
    [[nodiscard]] QString tooltipAt(const QPointF& position) const;

    /// Runs one of the step commands, as its menu entry does.
    void perform(StepCommand command);
    /// Opens or closes the step editor, as the expand button does.
    void toggleExpanded();
    /// Opens the activity picker of the branch in a popup above its "Add step here" button, as the button
    /// does; ignored while busy.
    void openPicker(const std::string& branchKey);
    /// The branch whose picker is open, if any.
    [[nodiscard]] const std::optional<std::string>& pickerBranch() const { return m_showCatalog; }
    /// Picking a type in the branch's picker: closes it, appends a new step of the type at the end of the
    /// branch and selects it.
    void pickActivity(const std::string& branchKey, std::string_view type);

    /// The nested list of the branch, or null when the card does not draw it.
    [[nodiscard]] StepListView* branchList(std::string_view key) const;
    /// The card of a step inside the card's branches, at any depth; null when not shown.
    [[nodiscard]] StepCard* nestedCardOf(const std::string& stepId) const;
    /// The step editor, shown while expanded; null before the card was first expanded.
    [[nodiscard]] StepEditor* editor() const { return m_editor; }
    /// The activity picker of the open "Add step here" popup, or null.
    [[nodiscard]] ActivityPicker* picker() const;
    /// The failure message, shown while the step failed in the current run; null before the first.
    [[nodiscard]] QLabel* failureLabel() const { return m_failure; }
    /// The "Add step here" button of the branch, or null.
    [[nodiscard]] QWidget* addButton(std::string_view key) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct BranchView;
    enum class Part { none, expand, more, card };

    [[nodiscard]] Look computeLook() const;
    void applyLook(Look look);
    void updateBody();
    void ensureBody();
    void openMenu(const QPoint& globalPosition);
    void startDrag();
    [[nodiscard]] Part partAt(const QPointF& position) const;

    StepListShared& m_shared;
    StepListView& m_list;
    Activity m_step;
    std::string m_id;
    GlyphLook m_glyph;
    std::string m_glyphHelp;
    Look m_look;
    /// The workspace the step-derived part of `m_look` was worked out for; none once the step changed.
    std::optional<VantrelMode> m_contentMode;
    bool m_painted = false;
    Palette m_paintedPalette;
    std::optional<std::string> m_showCatalog;
    qreal m_headerBottom = 0;

    QWidget* m_body = nullptr;
    StepEditor* m_editor = nullptr;
    QWidget* m_editorHolder = nullptr;
    Palette m_editorPalette;
    QWidget* m_picker = nullptr;
    QLabel* m_failure = nullptr;
    std::vector<BranchView*> m_branches;
    QTimer* m_spinner = nullptr;
    int m_spinAngle = 0;

    Part m_pressedPart = Part::none;
    QPoint m_pressPosition;
};

} // namespace vantrel
