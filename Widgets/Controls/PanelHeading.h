// Widgets/Controls/PanelHeading.h: a panel's title row with its help icon, help popover and count.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <string_view>

class QAbstractButton;
class QLabel;

namespace vantrel {

class HoverHelp;

/// A row of the help icon (the symbol in the accent, 22 × 22), the title (14, medium) and, when given,
/// the count (12, muted). Pressing the icon toggles a popover with the help text under it; without
/// help text it opens nothing. The row carries the help text as hover help. GUI thread.
class PanelHeading : public QWidget {
    Q_OBJECT

public:
    PanelHeading(std::string_view symbol, const QString& title, std::optional<QString> help,
                 std::optional<int> count, const Palette& palette, const HoverHelp& hoverHelp,
                 QWidget* parent = nullptr);
    ~PanelHeading() override;

    [[nodiscard]] QAbstractButton* helpIcon() const { return m_icon; }
    [[nodiscard]] QLabel* countLabel() const { return m_count; }
    /// The popover while it is shown, else null.
    [[nodiscard]] QWidget* helpPopover() const;
    /// Shows the popover when help text is present and it is hidden; hides it when shown.
    void toggleHelp();
    /// Recolours the row; a popover shown later takes the new palette.
    void setViewPalette(const Palette& palette);

private:
    QAbstractButton* m_icon;
    QLabel* m_title;
    QLabel* m_count = nullptr;
    std::optional<QString> m_help;
    Palette m_palette;
    QWidget* m_popover = nullptr;
};

/// The popover of a panel heading: the help text at 12 in the text colour, at most 280 wide, padded
/// 14, on the surface colour. A `Qt::Popup`, so a click outside it closes it. GUI thread.
class HelpPopover : public QWidget {
    Q_OBJECT

public:
    HelpPopover(const QString& text, const Palette& palette, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette m_palette;
};

} // namespace vantrel
