// Widgets/Controls/DashedEmptyState.h: the dashed panel that stands where a list has nothing to show.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

#include <string_view>

class QLabel;

namespace vantrel {

/// The dashed border's look for a plain or a circled empty state.
struct DashedBorderStyle {
    qreal radius;
    qreal lineWidth;
    qreal dash; ///< on and off lengths alike
};

/// Radius 16, width 1, dash 4/4 plain; radius 8, width 2, dash 3/3 circled.
[[nodiscard]] DashedBorderStyle dashedBorderStyle(bool circled);

/// A centred stack of icon, title and detail (at most 260 wide) over a dashed border, at least
/// `minHeight` high and as wide as it is given. GUI thread.
class DashedEmptyState : public QWidget {
    Q_OBJECT

public:
    DashedEmptyState(std::string_view symbol, const QString& title, const QString& detail,
                     const Palette& palette, int minHeight = 216, bool circled = false,
                     QWidget* parent = nullptr);

    /// Recolours the icon, texts and border.
    void setViewPalette(const Palette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette m_palette;
    bool m_circled;
    QWidget* m_icon;
    QLabel* m_title;
    QLabel* m_detail;
};

} // namespace vantrel
