// Widgets/Controls/HUDView.h: the content of the floating panel that a run shows.
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace vantrel {

/// A row of a 10 × 10 dot in `tint`, the title over a one-line detail (at most 260 wide) and a Stop
/// button tinted `tint`, on the dark surface at 95 % opacity with the separator border, radius 12.
/// It does not follow the theme. Pressing the button emits `stopRequested`. GUI thread.
class HUDView : public QWidget {
    Q_OBJECT

public:
    HUDView(const QString& title, const QString& detail, const QColor& tint, const QString& stopTitle,
            QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDetail(const QString& detail);
    void setTint(const QColor& tint);
    [[nodiscard]] QPushButton* stopButton() const { return m_stop; }
    /// The rounded body inside the 6 of outer padding.
    [[nodiscard]] QRectF bodyRect() const;

Q_SIGNALS:
    void stopRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTint();

    QLabel* m_title;
    QLabel* m_detail;
    QPushButton* m_stop;
    QColor m_tint;
    QString m_detailText;
};

} // namespace vantrel
