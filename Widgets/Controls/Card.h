// Widgets/Controls/Card.h: the surface that cards and panels sit on.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace vantrel {

/// A rounded surface with a 1-wide border (the accent when highlighted, else the border colour) whose
/// content is padded on all four edges and stretched to the full width. GUI thread.
class Card : public QWidget {
    Q_OBJECT

public:
    explicit Card(const Palette& palette, int padding = 16, qreal radius = 10, bool highlighted = false,
                  QWidget* parent = nullptr);

    /// Puts `content` into the card (the card becomes its parent), below any earlier content.
    void addContent(QWidget* content);
    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setViewPalette(const Palette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette m_palette;
    qreal m_radius;
    bool m_highlighted;
    QVBoxLayout* m_layout;
};

} // namespace vantrel
