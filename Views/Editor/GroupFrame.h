// Views/Editor/GroupFrame.h: a visual group drawn around its steps, with rename, menu and colour grid.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/VisualGroups.h"
#include "Views/Editor/GroupFrameLogic.h"

#include <QtWidgets/QWidget>

#include <vector>

class QLabel;
class QLineEdit;

namespace vantrel {

class IconButton;
class StepListView;
struct StepListShared;

/// The frame of one run of a group in a step list: a header tinted with the group colour holding the
/// title (or, while renaming, the name field) and the menu button, and below it the run's steps in a
/// nested list one level down. A double click on the title starts a rename, one on the body opens the
/// group. The menu (also the context menu) opens, renames, recolours, exports and ungroups it. The
/// group record is a snapshot of the workflow as last shown. Made by the step list. GUI thread.
class GroupFrame : public QWidget {
    Q_OBJECT

public:
    GroupFrame(StepListShared& shared, QWidget* parent);
    ~GroupFrame() override;
    GroupFrame(const GroupFrame&) = delete;
    GroupFrame& operator=(const GroupFrame&) = delete;

    /// Shows the run: the group as the workflow holds it now, whether it continues an earlier run of the
    /// list, and the run's steps.
    void showRun(const VisualGroup& group, bool continued, const std::vector<Activity>& steps);
    /// Re-reads the palette and every card's state below.
    void refreshState();

    [[nodiscard]] const VisualGroup& group() const { return m_group; }
    [[nodiscard]] StepListView& content() const { return *m_content; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool isRenaming() const { return m_rename.renaming; }
    /// The name field; shown only while renaming.
    [[nodiscard]] QLineEdit& nameField() const { return *m_nameField; }
    /// The colour grid popup while it is open, else null.
    [[nodiscard]] QWidget* colorGrid() const { return m_colorGrid; }
    /// The title label, where a double click starts a rename.
    [[nodiscard]] QLabel& titleLabel() const { return *m_title; }

    /// Runs one of the group commands, as its menu entry does.
    void perform(GroupCommand command);
    /// Starts a rename in place; ignored while the model is busy.
    void startRename();
    /// Ends the rename under way: saving the edited name, or (Esc) keeping the old one.
    void finishRename(bool save);
    /// Gives the group the palette colour and closes the grid.
    void pickColor(std::size_t index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPalette();
    void openMenu(const QPoint& globalPosition);
    void showColors();
    [[nodiscard]] QRect frameRect() const;
    [[nodiscard]] QRect headerRect() const;

    StepListShared& m_shared;
    VisualGroup m_group;
    bool m_continued = false;
    GroupRename m_rename;
    QWidget* m_header;
    QLabel* m_title;
    QLineEdit* m_nameField;
    IconButton* m_menuButton;
    StepListView* m_content;
    QWidget* m_colorGrid = nullptr;
};

} // namespace vantrel
