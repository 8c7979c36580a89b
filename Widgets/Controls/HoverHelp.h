// Widgets/Controls/HoverHelp.h: hover help, the tooltips shown only while the user has them switched on.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

namespace vantrel {

/// The one "hover help on" switch that every hover-help tooltip follows. The view layer feeds it from
/// the `hoverHelp` setting; controls only observe it. GUI thread.
class HoverHelp : public QObject {
    Q_OBJECT

public:
    explicit HoverHelp(bool on = false, QObject* parent = nullptr);

    [[nodiscard]] bool isOn() const { return m_on; }
    /// Switches hover help; emits `switched` when the state changes.
    void setOn(bool on);

Q_SIGNALS:
    void switched(bool on);

private:
    bool m_on;
};

/// Gives the widget `text` as its tooltip while hover help is on and no tooltip while it is off,
/// following the switch live for the widget's life. Calling it again replaces the text. Empty text
/// gives no tooltip either way.
void setHoverHelp(QWidget& widget, const QString& text, const HoverHelp& help);

} // namespace vantrel
