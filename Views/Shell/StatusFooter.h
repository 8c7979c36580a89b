// Views/Shell/StatusFooter.h: the 24-high footer that shows the model's execution status.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace vantrel {

class AppModel;
class SymbolView;

/// A row of the pulse symbol (with a tooltip saying what the line shows) and the model's execution
/// status at 12 on one line, cut with an ellipsis when too long; 24 high, padded 8 horizontally, on the
/// surface colour with a border rule along its top. It follows the model's run and recording state.
/// GUI thread.
class StatusFooter : public QWidget {
    Q_OBJECT

public:
    StatusFooter(AppModel& model, const Palette& palette, QWidget* parent = nullptr);
    /// The status line as shown (possibly cut).
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QString fullText() const { return m_full; }
    void setViewPalette(const Palette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void elide();

    AppModel& m_model;
    Palette m_palette;
    SymbolView* m_symbol;
    QLabel* m_text;
    QString m_full;
};

} // namespace vantrel
