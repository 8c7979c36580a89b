// Views/Settings/SettingsLogic.h: the settings dialog's drafts, the validation of Save and the version
// line, free of widgets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel {

class Settings;

/// What the settings dialog edits, as the user left it; the two numbers are text until Save reads them.
struct SettingsDrafts {
    std::string theme = "dark";
    std::string editor = "lite";
    std::string gap = "100";
    bool toolbar = true;
    std::string depth = "3";
    friend bool operator==(const SettingsDrafts&, const SettingsDrafts&) = default;
};

/// The values a valid Save stores.
struct ValidatedSettings {
    std::int64_t maxGroupDepth = 3;
    std::int64_t minimumStepGapMs = 100;
    bool showRecordingToolbar = true;
    std::string defaultEditor;
    std::string theme;
    friend bool operator==(const ValidatedSettings&, const ValidatedSettings&) = default;
};

/// Save's refusal, worded for the user.
struct SettingsError {
    std::string message;
    friend bool operator==(const SettingsError&, const SettingsError&) = default;
};

/// One choice of the default editing screen: its title and stored value.
struct EditorChoice {
    std::string title;
    std::string value;
};

/// "Lite" (lite), "Advanced" (pro), "Last used" (last), in that order.
[[nodiscard]] const std::vector<EditorChoice>& editorChoices();

/// The stored values as drafts: the numbers written in decimal.
[[nodiscard]] SettingsDrafts draftsFromSettings(const Settings& settings);

/// Reads the drafts as Save does. The gap first: trimmed of spaces and tabs (not line breaks), read
/// as a decimal integer with an optional sign, from 0 to 60000, else "Minimum gap must be from 0 to
/// 60000 ms."; then the depth the same way, from 1 to 20, else "Group depth must be from 1 to 20.".
/// So with both wrong only the gap's message is given.
[[nodiscard]] std::variant<ValidatedSettings, SettingsError> validateDrafts(const SettingsDrafts& drafts);

/// Stores the values in Save's order: depth, gap, toolbar, editor, theme.
void storeSettings(Settings& settings, const ValidatedSettings& values);

/// Whether the "0 ms" warning shows: the trimmed gap is exactly "0" ("00" and "+0" save as 0 without it).
[[nodiscard]] bool showsZeroGapWarning(std::string_view gap);

/// "Orvo Vantrel " + version + " (" + build + ")" + " · Local workspace", where an empty version reads
/// "0.1.0" and an empty build "1".
[[nodiscard]] std::string versionLine(std::string_view version, std::string_view build);

/// The theme grid's columns in `width`: as many of at least 130 with 8 between them as fit, at least one.
[[nodiscard]] int themeGridColumns(int width);

/// The settings dialog's height on a screen whose work area is `workArea` high, below a window frame
/// `frame` high: 640, or the height of its content (the form and the buttons under it) when that is
/// more, but no more than the work area leaves below the frame, so that Save and Cancel show without
/// scrolling (the form scrolls instead); never less than `minimum`.
[[nodiscard]] int settingsDialogHeight(int content, int workArea, int frame, int minimum);

/// The version line of this program, from the version and build number compiled in.
[[nodiscard]] std::string applicationVersionLine();

} // namespace vantrel
