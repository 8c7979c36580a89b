// Platform/Qt/RecordingBarView.h: the recording toolbar shown in the heads-up panel.
#pragma once

#include "Platform/Qt/RecordingBarLogic.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;

namespace vantrel {

class VantrelButton;

/// What the toolbar's buttons do; an unset action does nothing.
struct RecordingBarActions {
    std::function<void()> onPause;
    std::function<void()> onText;
    std::function<void()> onVariable;
    std::function<void()> onWait;
    std::function<void()> onStop;
};

/// The toolbar: the status dot, the status and count lines and the five buttons, in the built-in dark
/// palette whatever theme the window shows. It has no state of its own: a change of pause, count or
/// toast makes a new bar. Thread: GUI thread.
class RecordingBarView : public QWidget {
    Q_OBJECT

public:
    RecordingBarView(bool paused, int count, std::optional<QString> toast, RecordingBarActions actions,
                     QWidget* parent = nullptr);

    [[nodiscard]] QColor statusDotColor() const { return m_dotColor; }
    [[nodiscard]] QString statusLine() const;
    [[nodiscard]] QString countLine() const;
    /// The button of an action.
    [[nodiscard]] VantrelButton* button(RecordingBarAction action) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_dotColor;
    QLabel* m_status;
    QLabel* m_count;
    std::array<VantrelButton*, 5> m_buttons{};
};

} // namespace vantrel
