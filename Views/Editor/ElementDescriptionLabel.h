// Views/Editor/ElementDescriptionLabel.h: the description of a step's recorded element, cut to two lines.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

namespace vantrel {

/// Plain text at 13 in the palette's text colour, wrapped at word boundaries and shown on at most two
/// lines; text beyond them is cut, the second line ending in "…". GUI thread.
class ElementDescriptionLabel : public QWidget {
    Q_OBJECT

public:
    ElementDescriptionLabel(const Palette& palette, QWidget* parent = nullptr);

    [[nodiscard]] const QString& description() const { return m_text; }
    /// Replaces the text; the same text changes nothing.
    void setDescription(const QString& text);
    /// Repaints the text in the palette's text colour.
    void setViewPalette(const Palette& palette);
    /// The lines shown at the given width: at most two, the second elided when text is left over.
    [[nodiscard]] QStringList shownLines(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette m_palette;
    QString m_text;
};

} // namespace vantrel
