// Widgets/Controls/VantrelButton.h: the application's text button in its four kinds and three sizes.
#pragma once

#include "Widgets/Controls/ButtonStyleLogic.h"
#include "Widgets/Icons/IconLogic.h"
#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QAbstractButton>

#include <optional>
#include <string_view>

class QPainter;

namespace vantrel {

/// Paints a button's body, its fill and its border, in the layout's frame: what every button of the
/// application shares, whether it is a widget of its own or drawn inside another.
void paintButtonBody(QPainter& painter, const ButtonLayout& layout, const ButtonColors& colors);

/// A one-line text button drawn by kind and size from the palette, with hover, press and disabled
/// opacity, and optionally a symbol before its label in the label's colour. Clicking emits `clicked`.
/// GUI thread.
class VantrelButton : public QAbstractButton {
    Q_OBJECT

public:
    VantrelButton(const QString& text, const Palette& palette, ButtonKind kind = ButtonKind::outline,
                  ButtonSize size = ButtonSize::regular, QWidget* parent = nullptr);

    [[nodiscard]] ButtonKind kind() const { return m_kind; }
    [[nodiscard]] ButtonSize buttonSize() const { return m_size; }
    [[nodiscard]] bool isHovering() const { return m_hovering; }
    void setViewPalette(const Palette& palette);
    /// Shows the symbol's icon before the label (nothing for a symbol outside the icon table).
    void setSymbol(std::string_view symbol);
    [[nodiscard]] const std::optional<IconFile>& icon() const { return m_icon; }
    /// Draws the whole label (symbol and title) in `color` instead of the kind's label colour; none
    /// goes back to the kind's colour.
    void setLabelColor(std::optional<QColor> color);
    /// The colour the label paints with now.
    [[nodiscard]] QColor labelColor() const;
    /// The opacity the button paints with now.
    [[nodiscard]] double currentOpacity() const;
    /// The layout the button paints from at its current width.
    [[nodiscard]] ButtonLayout currentLayout() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    Palette m_palette;
    ButtonKind m_kind;
    ButtonSize m_size;
    bool m_hovering = false;
    std::optional<IconFile> m_icon;
    std::optional<QColor> m_labelColor;
};

} // namespace vantrel
