// Views/Shell/HeaderLogic.h: the headers' rules that need no widget: the sun/moon choice, the readiness
// pill, the editor header's enabled controls, the workspace switch and the project-name draft.
#pragma once

#include "App/VantrelMode.h"

#include <QtCore/QRectF>

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// The header's inset on the trailing side: the window manager keeps the title bar, so no room is
/// left for window buttons on the leading side.
inline constexpr int kHomeHeaderTrailingInset = 24;
inline constexpr int kEditorHeaderTrailingInset = 16;
inline constexpr int kHomeHeaderHeight = 64;
inline constexpr int kEditorHeaderHeight = 56;

/// What the sun/moon button shows and which theme pressing it stores.
struct ThemeToggle {
    std::string symbol;
    std::string tooltip;
    std::string nextTheme;
    friend bool operator==(const ThemeToggle&, const ThemeToggle&) = default;
};

/// In a light theme: "moon", "Switch to dark theme", the remembered dark theme; otherwise "sun.max",
/// "Switch to light theme", the remembered light theme.
[[nodiscard]] ThemeToggle themeToggle(std::string_view theme, std::string_view darkTheme,
                                      std::string_view lightTheme);

/// The readiness pill's text and tooltip, and whether pressing it opens Settings.
struct ReadinessText {
    std::string text;
    std::string tooltip;
    bool opensSettings = false;
    friend bool operator==(const ReadinessText&, const ReadinessText&) = default;
};

[[nodiscard]] ReadinessText readinessPill(bool permissionsReady);

/// The editor header's run and recording state as its controls need it.
struct EditorHeaderInput {
    bool busy = false;
    bool isRunning = false;
    bool canUndo = false;
    bool canRedo = false;
    /// The project's workflow has at least one top-level step.
    bool hasSteps = false;
};

/// Which editor-header controls take clicks, and whether Stop stands in Run's place.
struct EditorHeaderControls {
    bool home = false;
    bool record = false;
    bool undo = false;
    bool redo = false;
    bool workspaceSwitch = false;
    bool menu = false;
    /// Stop is shown (always enabled) instead of Run.
    bool showsStop = false;
    /// Run takes clicks (meaningful only when Run is shown).
    bool run = false;
    friend bool operator==(const EditorHeaderControls&, const EditorHeaderControls&) = default;
};

[[nodiscard]] EditorHeaderControls editorHeaderControls(const EditorHeaderInput& input);

/// The name a commit of the project-name field stores: the draft with spaces and tabs trimmed from
/// both ends; nothing when that is empty or equal to the stored name (the field then shows the stored
/// name again).
[[nodiscard]] std::optional<std::string> committedName(std::string_view draft, std::string_view storedName);

/// The workspace switch: what pressing it chooses and what it says to assistive technology.
struct WorkspaceSwitchLook {
    VantrelMode target = VantrelMode::pro;
    std::string accessibleName;
    friend bool operator==(const WorkspaceSwitchLook&, const WorkspaceSwitchLook&) = default;
};

/// Advanced (`pro`) switches to Lite, anything else to Advanced.
[[nodiscard]] WorkspaceSwitchLook workspaceSwitchLook(bool advanced);

/// The switch's knob, 12 × 12, 3 in from the capsule's leading end at `progress` 0 (Lite) and from its
/// trailing end at 1 (Advanced), moving linearly in between; `progress` is clamped to [0, 1].
[[nodiscard]] QRectF workspaceKnobRect(const QRectF& capsule, double progress);

/// The project-name field's text and the project it was typed for. The draft belongs to that project:
/// text typed for one project is never stored as another's name.
struct NameDraft {
    std::string taskId;
    std::string text;
    friend bool operator==(const NameDraft&, const NameDraft&) = default;
};

} // namespace vantrel
