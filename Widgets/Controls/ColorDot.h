// Widgets/Controls/ColorDot.h: a small filled circle that shows a state by its colour.
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace vantrel {

/// A circle `diameter` across, filled with the colour, antialiased, with no outline; its size is fixed
/// to the circle. GUI thread.
class ColorDot : public QWidget {
    Q_OBJECT

public:
    ColorDot(const QColor& color, int diameter, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_diameter;
};

} // namespace vantrel
