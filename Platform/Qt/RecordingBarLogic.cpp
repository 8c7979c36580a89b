// Platform/Qt/RecordingBarLogic.cpp: the toolbar's texts and buttons.
#include "Platform/Qt/RecordingBarLogic.h"

#include "Widgets/Theme/ThemeLogic.h"

namespace vantrel {

QString stepCountLine(int count) {
    if (count == 1) return QStringLiteral("1 step");
    return QString::number(count) + QStringLiteral(" steps");
}

QString recordingStatusLine(bool paused, const std::optional<QString>& toast) {
    if (toast) return *toast;
    return paused ? QStringLiteral("Recording paused") : QStringLiteral("Recording");
}

QColor recordingDotColor(bool paused) {
    // The desktop has no system red of its own; this is the red the platform's status dots use.
    return paused ? attentionColor() : QColor(0xFF, 0x3B, 0x30);
}

std::array<RecordingBarButton, 5> recordingBarButtons(bool paused) {
    const bool editable = !paused;
    return {{
        {RecordingBarAction::pause, paused ? QStringLiteral("Resume (F5)") : QStringLiteral("Pause (F5)"),
         QString(), ButtonKind::outline, true, QString()},
        {RecordingBarAction::text, QStringLiteral("Enter text"), QStringLiteral("character.cursor.ibeam"),
         ButtonKind::outline, editable,
         QStringLiteral("Type a text into the field you were working in, recorded as one Type step.")},
        {RecordingBarAction::variable, QStringLiteral("Variable"), QStringLiteral("x.squareroot"),
         ButtonKind::outline, editable,
         QStringLiteral("Type a variable into the field you were working in. The step saves {{name}}, so "
                        "each run can use a different value.")},
        {RecordingBarAction::wait, QStringLiteral("Wait"), QStringLiteral("timer"), ButtonKind::outline,
         editable, QStringLiteral("Add a 1 second wait. Change the time later in the step.")},
        {RecordingBarAction::stop, QStringLiteral("Stop (F6)"), QStringLiteral("stop.fill"),
         ButtonKind::primary, true, QString()},
    }};
}

} // namespace vantrel
