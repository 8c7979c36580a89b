// Widgets/Controls/SymbolView.h: one symbol painted in one colour at a fixed size.
#pragma once

#include "Widgets/Icons/IconLogic.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace vantrel {

/// A square symbol (an icon of the icon table) painted in one colour, such as the notice bar's and the
/// status footer's. GUI thread only.
class SymbolView : public QWidget {
public:
    SymbolView(IconFile icon, QColor color, int size, QWidget* parent = nullptr);

    /// Paints the symbol in `color` from now on.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconFile m_icon;
    QColor m_color;
};

} // namespace vantrel
