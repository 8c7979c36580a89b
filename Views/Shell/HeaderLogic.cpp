// Views/Shell/HeaderLogic.cpp: the headers' pure rules.
#include "Views/Shell/HeaderLogic.h"

#include "VantrelCore/Support/Text.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <algorithm>

namespace vantrel {

ThemeToggle themeToggle(std::string_view theme, std::string_view darkTheme, std::string_view lightTheme) {
    if (themeOption(theme).isLight) return {"moon", "Switch to dark theme", std::string(darkTheme)};
    return {"sun.max", "Switch to light theme", std::string(lightTheme)};
}

ReadinessText readinessPill(bool permissionsReady) {
    if (permissionsReady) return {"Vantrel is ready", "Recording and running are allowed.", false};
    return {"Permissions needed", "Allow Accessibility and Input Monitoring in Settings.", true};
}

EditorHeaderControls editorHeaderControls(const EditorHeaderInput& input) {
    EditorHeaderControls controls;
    const bool idle = !input.busy;
    controls.home = idle;
    controls.record = idle;
    controls.undo = idle && input.canUndo;
    controls.redo = idle && input.canRedo;
    controls.workspaceSwitch = idle;
    controls.menu = idle;
    controls.showsStop = input.isRunning;
    controls.run = idle && input.hasSteps;
    return controls;
}

std::optional<std::string> committedName(std::string_view draft, std::string_view storedName) {
    const std::string_view trimmed = trimSpaces(draft);
    if (trimmed.empty() || trimmed == storedName) return std::nullopt;
    return std::string(trimmed);
}

WorkspaceSwitchLook workspaceSwitchLook(bool advanced) {
    if (advanced) return {VantrelMode::lite, "Switch to Lite"};
    return {VantrelMode::pro, "Switch to Advanced"};
}

QRectF workspaceKnobRect(const QRectF& capsule, double progress) {
    constexpr qreal kKnob = 12;
    constexpr qreal kInset = 3;
    const qreal t = std::clamp(progress, 0.0, 1.0);
    const qreal leading = capsule.left() + kInset;
    const qreal trailing = capsule.right() - kInset - kKnob;
    return {leading + (trailing - leading) * t, capsule.center().y() - kKnob / 2, kKnob, kKnob};
}

} // namespace vantrel
