// Views/Shell/WorkspaceSwitch.h: the Lite/Advanced switch of the editor header.
#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QLabel;
class QVariantAnimation;

namespace vantrel {

class AppModel;
class ViewContext;

/// The capsule between "Lite" and "Advanced": accent with its knob at the trailing end in Advanced,
/// secondary with the knob at the leading end otherwise; the knob slides and recolours over 0.15 s
/// (ease-out) when the mode changes. Pressing it switches the workspace through the model. GUI thread.
class WorkspaceToggle : public QAbstractButton {
    Q_OBJECT

public:
    WorkspaceToggle(AppModel& model, const ViewContext& context, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    /// 0 at Lite, 1 at Advanced, in between while the knob slides.
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] QVariantAnimation& animation() const { return *m_animation; }
    [[nodiscard]] bool isAdvanced() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppModel& m_model;
    const ViewContext& m_context;
    QVariantAnimation* m_animation;
    double m_progress;
};

/// "Lite", the toggle and "Advanced" at 11, never compressed, disabled while the model is busy.
class WorkspaceSwitch : public QWidget {
    Q_OBJECT

public:
    WorkspaceSwitch(AppModel& model, const ViewContext& context, QWidget* parent = nullptr);
    [[nodiscard]] WorkspaceToggle* toggle() const { return m_toggle; }

private:
    WorkspaceToggle* m_toggle;
};

} // namespace vantrel
