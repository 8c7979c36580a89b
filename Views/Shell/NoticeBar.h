// Views/Shell/NoticeBar.h: the one-line bar that shows the model's notice or the store's error.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace vantrel {

class IconButton;
class SymbolView;

/// A row of the information or warning symbol, the text at 13 filling the width, and a "Dismiss"
/// button, padded 16 × 6 on a tint of the accent (information) or the danger colour (error) with a
/// border rule along its bottom. Pressing the button emits `closeRequested`; the bar stays until its
/// owner removes or replaces the text. GUI thread.
class NoticeBar : public QWidget {
    Q_OBJECT

public:
    NoticeBar(bool isError, const Palette& palette, QWidget* parent = nullptr);
    /// Replaces the text in place.
    void setText(const QString& text);
    [[nodiscard]] QString text() const;
    [[nodiscard]] bool isError() const { return m_isError; }
    [[nodiscard]] IconButton* closeButton() const { return m_close; }
    void setViewPalette(const Palette& palette);
    /// The background colour the bar paints (its tint over nothing).
    [[nodiscard]] QColor tint() const;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isError;
    Palette m_palette;
    SymbolView* m_symbol;
    QLabel* m_text;
    IconButton* m_close;
};

} // namespace vantrel
