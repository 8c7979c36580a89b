// Widgets/Controls/IconButton.h: a square button that shows one symbol.
#pragma once

#include "Widgets/Icons/IconLogic.h"
#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QAbstractButton>

#include <optional>
#include <string_view>

namespace vantrel {

/// A `size` × `size` button with a symbol at `iconSize`, coloured `tint` or the palette's text, on a
/// hover fill of the palette's secondary colour. Its `help` is its tooltip (always shown, not hover
/// help) and its accessible name. GUI thread.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(std::string_view symbol, const QString& help, const Palette& palette, int size = 36,
               int iconSize = 15, std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);

    void setViewPalette(const Palette& palette);
    /// Shows another symbol.
    void setSymbol(std::string_view symbol);
    [[nodiscard]] const IconFile& icon() const { return m_icon; }
    [[nodiscard]] bool isHovering() const { return m_hovering; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    IconFile m_icon;
    Palette m_palette;
    int m_size;
    int m_iconSize;
    std::optional<QColor> m_tint;
    bool m_hovering = false;
};

} // namespace vantrel
