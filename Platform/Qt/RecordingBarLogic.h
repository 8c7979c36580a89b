// Platform/Qt/RecordingBarLogic.h: what the recording toolbar shows: its status and count lines, the
// dot's colour and its five buttons with their enablement.
#pragma once

#include "Widgets/Controls/ButtonStyleLogic.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <optional>

namespace vantrel {

/// "1 step" for one, otherwise the count and " steps" ("0 steps", "12 steps").
[[nodiscard]] QString stepCountLine(int count);
/// The toast when there is one; else "Recording paused" while paused, or "Recording".
[[nodiscard]] QString recordingStatusLine(bool paused, const std::optional<QString>& toast);
/// The status dot: the fixed attention amber while paused, else the system red.
[[nodiscard]] QColor recordingDotColor(bool paused);

/// The toolbar's actions, in the order of its buttons.
enum class RecordingBarAction { pause, text, variable, wait, stop };

/// One toolbar button as shown.
struct RecordingBarButton {
    RecordingBarAction action = RecordingBarAction::pause;
    QString label;
    /// The symbol the button names ("timer"); empty when it has none.
    QString symbol;
    ButtonKind kind = ButtonKind::outline;
    bool enabled = true;
    /// Empty when the button has no tooltip.
    QString tooltip;
    bool operator==(const RecordingBarButton&) const = default;
};

/// The five buttons in order: pause (its label "Resume (F5)" while paused), text, variable, wait and
/// stop, all small. Text, variable and wait are disabled while paused; pause and stop never are.
[[nodiscard]] std::array<RecordingBarButton, 5> recordingBarButtons(bool paused);

} // namespace vantrel
