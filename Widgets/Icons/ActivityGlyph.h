// Widgets/Icons/ActivityGlyph.h: the small tile that stands for an activity type.
#pragma once

#include "Widgets/Icons/IconLogic.h"

#include <QtWidgets/QWidget>

namespace vantrel {

/// A `size` × `size` tile: the activity's symbol in its colour on a 0.12 tint of the same colour. The
/// caller gives the look (from the catalog, `glyphLook`). GUI thread.
class ActivityGlyph : public QWidget {
    Q_OBJECT

public:
    explicit ActivityGlyph(GlyphLook look, qreal size = kGlyphDefaultSize, QWidget* parent = nullptr);

    [[nodiscard]] const GlyphLook& look() const { return m_look; }
    void setLook(GlyphLook look);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlyphLook m_look;
    qreal m_size;
};

} // namespace vantrel
