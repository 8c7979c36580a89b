// Views/Settings/SettingsLogic.cpp: drafts, Save's validation and the version line.
#include "Views/Settings/SettingsLogic.h"

#include "App/Settings.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <optional>

#ifndef VANTREL_VERSION
#define VANTREL_VERSION ""
#endif
#ifndef VANTREL_BUILD_NUMBER
#define VANTREL_BUILD_NUMBER ""
#endif

namespace vantrel {
namespace {

std::optional<std::int64_t> integerWithin(std::string_view draft, std::int64_t lowest, std::int64_t highest) {
    const std::optional<std::int64_t> value = decimalInteger(trimSpaces(draft));
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return value;
}

} // namespace

const std::vector<EditorChoice>& editorChoices() {
    static const std::vector<EditorChoice> choices{
        {"Lite", "lite"}, {"Advanced", "pro"}, {"Last used", "last"}};
    return choices;
}

SettingsDrafts draftsFromSettings(const Settings& settings) {
    SettingsDrafts drafts;
    drafts.theme = settings.theme();
    drafts.editor = settings.defaultEditor();
    drafts.gap = std::to_string(settings.minimumStepGapMs());
    drafts.toolbar = settings.showRecordingToolbar();
    drafts.depth = std::to_string(settings.maxGroupDepth());
    return drafts;
}

std::variant<ValidatedSettings, SettingsError> validateDrafts(const SettingsDrafts& drafts) {
    const std::optional<std::int64_t> gap = integerWithin(drafts.gap, 0, 60000);
    if (!gap) return SettingsError{"Minimum gap must be from 0 to 60000 ms."};
    const std::optional<std::int64_t> depth = integerWithin(drafts.depth, 1, 20);
    if (!depth) return SettingsError{"Group depth must be from 1 to 20."};
    return ValidatedSettings{*depth, *gap, drafts.toolbar, drafts.editor, drafts.theme};
}

void storeSettings(Settings& settings, const ValidatedSettings& values) {
    settings.setMaxGroupDepth(values.maxGroupDepth);
    settings.setMinimumStepGapMs(values.minimumStepGapMs);
    settings.setShowRecordingToolbar(values.showRecordingToolbar);
    settings.setDefaultEditor(values.defaultEditor);
    settings.setTheme(values.theme);
}

bool showsZeroGapWarning(std::string_view gap) {
    return trimSpaces(gap) == "0";
}

std::string versionLine(std::string_view version, std::string_view build) {
    return "Orvo Vantrel " + std::string(version.empty() ? "0.1.0" : version) + " (" +
           std::string(build.empty() ? "1" : build) + ")" + " \u00B7 Local workspace";
}

int themeGridColumns(int width) {
    constexpr int kColumn = 130;
    constexpr int kSpacing = 8;
    return std::max(1, (width + kSpacing) / (kColumn + kSpacing));
}

int settingsDialogHeight(int content, int workArea, int frame, int minimum) {
    constexpr int kHeight = 640;
    return std::max(minimum, std::min(std::max(kHeight, content), workArea - frame));
}

std::string applicationVersionLine() {
    return versionLine(VANTREL_VERSION, VANTREL_BUILD_NUMBER);
}

} // namespace vantrel
