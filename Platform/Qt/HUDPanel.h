// Platform/Qt/HUDPanel.h: the floating panel at the top right that shows the run display or the
// recording toolbar without taking the keyboard.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class QWidget;

namespace vantrel {

/// Holds at most one floating panel: a frameless utility window kept above others, on every desktop,
/// that never takes the keyboard focus and that the user moves by dragging its background. Its content
/// paints its own rounded body inside 6 of transparent margin, as the run display and the recording bar
/// do; without a compositing manager the panel is cut to that body. The panel is made by the first `show` (at
/// the top right of the work area) and dropped by `hide`; a visible panel stays where the user dragged it and
/// is only clamped. Thread: GUI thread.
class HUDPanel : public QObject {
    Q_OBJECT

public:
    HUDPanel();
    ~HUDPanel() override;
    HUDPanel(const HUDPanel&) = delete;
    HUDPanel& operator=(const HUDPanel&) = delete;

    /// Shows `content` in the panel in place of the content shown before (which is deleted) and brings
    /// the panel to the front. A panel that was not visible goes to the top right corner of its
    /// screen's work area; a visible one keeps its place, clamped to the work area. Once the content
    /// has laid itself out, the panel is clamped once more.
    void show(std::unique_ptr<QWidget> content);
    /// Removes the panel from the screen and forgets it; the next `show` makes a new one.
    void hide();

    /// The panel window, or null when there is none.
    [[nodiscard]] QWidget* panel() const { return m_panel; }
    /// The content shown now, or null.
    [[nodiscard]] QWidget* content() const;

private:
    void place(bool anchorTop);

    QPointer<QWidget> m_panel;
};

} // namespace vantrel
