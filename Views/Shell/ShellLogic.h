// Views/Shell/ShellLogic.h: the window shell's choices that need no widget: which header and workspace
// show, the notice bars in order, and which remembered theme a theme key updates.
#pragma once

#include "App/Settings.h"
#include "App/VantrelMode.h"

#include <QtCore/QMargins>
#include <QtCore/QSize>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The window's title, kept by the window manager's title bar.
inline constexpr std::string_view kWindowTitle = "Orvo Vantrel";
/// The status footer's fixed height.
inline constexpr int kStatusFooterHeight = 24;

/// The main window's size when it opens: 1400 × 900, each side cut so that the window in its frame (the
/// window manager's title bar and borders, `frame`) fits the screen's available size (its work area).
[[nodiscard]] QSize defaultWindowSize(QSize available, QMargins frame = {});
/// The smallest size of the main window: 980 × 600, each side cut to the screen's available size.
[[nodiscard]] QSize minimumWindowSize(QSize available);

/// Whether the window shows the editor (its header and its workspace) rather than Home: only in a
/// workspace mode with a selected project that exists. A mode of `lite` or `pro` without one shows
/// Home while the mode stays as it is.
[[nodiscard]] bool showsEditor(VantrelMode mode, bool hasSelectedTask);

/// One notice bar: its text and whether it reports an error.
struct NoticeBarContent {
    std::string text;
    bool isError = false;
    friend bool operator==(const NoticeBarContent&, const NoticeBarContent&) = default;
};

/// The notice bars, top to bottom: the model's notice (information) above the store's error.
[[nodiscard]] std::vector<NoticeBarContent> noticeBars(const std::optional<std::string>& notice,
                                                       const std::optional<std::string>& storeError);

/// The setting that remembers `theme` as the last one of its lightness: `lightTheme` for a light
/// theme, else `darkTheme` (also for a key no theme has, which draws the dark palette).
[[nodiscard]] SettingKey rememberedThemeSetting(std::string_view theme);

/// Writes `theme`, unchanged, to the setting `rememberedThemeSetting` names. Called when the window
/// first shows and at every change of the theme.
void rememberTheme(Settings& settings, std::string_view theme);

} // namespace vantrel
