// Views/Shell/HeaderControls.h: the global controls both headers carry: the readiness pill, the
// sun/moon theme button and the hover-help button.
#pragma once

#include "Widgets/Controls/IconButton.h"

#include <QtWidgets/QAbstractButton>

namespace vantrel {

class AppModel;
class ViewContext;

/// A dot (ready green or attention amber) and "Vantrel is ready" or "Permissions needed" at 12, with
/// 16 of room after it. Pressing it opens Settings only while permissions are missing. Follows the
/// model's permission flags. GUI thread.
class ReadinessPill : public QAbstractButton {
    Q_OBJECT

public:
    ReadinessPill(AppModel& model, const ViewContext& context, QWidget* parent = nullptr);
    [[nodiscard]] QColor dotColor() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    const ViewContext& m_context;
};

/// The sun/moon button: in a light theme "moon" (to the remembered dark theme), else "sun.max" (to the
/// remembered light theme); pressing it stores that theme through the view context. GUI thread.
class ThemeButton : public IconButton {
    Q_OBJECT

public:
    explicit ThemeButton(ViewContext& context, QWidget* parent = nullptr);

private:
    void refresh();

    ViewContext& m_context;
};

/// The "?" square that switches hover help: filled with the accent while on, the surface while off,
/// with a border inside it; 5 of room after it. GUI thread.
class HoverHelpButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit HoverHelpButton(ViewContext& context, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    /// The fill it paints now.
    [[nodiscard]] QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewContext& m_context;
};

} // namespace vantrel
