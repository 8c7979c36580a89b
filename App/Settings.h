// App/Settings.h: the application's stored settings, each with its type and default.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QSettings;
class QVariant;

namespace vantrel {

/// The stored settings.
enum class SettingKey {
    theme,
    darkTheme,
    lightTheme,
    hoverHelp,
    defaultEditor,
    editorView,
    minimumStepGapMs,
    maxGroupDepth,
    showRecordingToolbar,
    favoriteActivities,
    dataFolder,
};

/// The stored settings of the application, each read from the store every time it is used and
/// written to it (and flushed to disk) at once, so another writer of the same key is seen at the next
/// read. A stored value that does not read as the key's type, or an integer outside the key's range,
/// counts as absent: the default is used and nothing is written back.
///
/// Thread: GUI thread (the store is a `QSettings`, which is not shared between threads here).
class Settings {
public:
    /// Settings over the given store (an INI file in production, a temporary file in tests).
    explicit Settings(std::unique_ptr<QSettings> store);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    /// The user's settings file: "$XDG_CONFIG_HOME/Orvo Vantrel/settings.ini", where an unset, empty or
    /// relative XDG_CONFIG_HOME means "~/.config" (the XDG rule Qt's user scope follows too). Worked
    /// out afresh at every call.
    [[nodiscard]] static std::string userFilePath();
    /// An INI store on `userFilePath()`.
    [[nodiscard]] static std::unique_ptr<QSettings> openUserStore();

    /// The name under which the key is stored; the one place that spells each key.
    [[nodiscard]] static std::string_view name(SettingKey key);

    /// "theme", default "dark": the key of the window's colour theme.
    [[nodiscard]] std::string theme() const;
    void setTheme(std::string_view value);
    /// "darkTheme", default "dark": the last dark theme chosen.
    [[nodiscard]] std::string darkTheme() const;
    void setDarkTheme(std::string_view value);
    /// "lightTheme", default "light": the last light theme chosen.
    [[nodiscard]] std::string lightTheme() const;
    void setLightTheme(std::string_view value);
    /// "hoverHelp", default false: hover help is shown.
    [[nodiscard]] bool hoverHelp() const;
    void setHoverHelp(bool value);
    /// "defaultEditor", default "lite": the workspace a project opens in ("lite", "pro" or "last"; any
    /// other stored text is returned as it is and read as "lite" by the model).
    [[nodiscard]] std::string defaultEditor() const;
    void setDefaultEditor(std::string_view value);
    /// "editorView", default "lite": the workspace chosen last.
    [[nodiscard]] std::string editorView() const;
    void setEditorView(std::string_view value);
    /// "minimumStepGapMs", default 100, 0 to 60000: the pause after each desktop step of a run.
    [[nodiscard]] std::int64_t minimumStepGapMs() const;
    /// The stored "minimumStepGapMs" as an integer whatever its range (the run clamps it); nothing
    /// when absent or not an integer.
    [[nodiscard]] std::optional<std::int64_t> storedMinimumStepGapMs() const;
    /// Writes the value as given; the settings sheet validates the range before it saves.
    void setMinimumStepGapMs(std::int64_t value);
    /// "maxGroupDepth", default 3, 1 to 20: the deepest nesting of visual groups.
    [[nodiscard]] std::int64_t maxGroupDepth() const;
    void setMaxGroupDepth(std::int64_t value);
    /// "showRecordingToolbar", default true.
    [[nodiscard]] bool showRecordingToolbar() const;
    void setShowRecordingToolbar(bool value);
    /// "favoriteActivities", default empty: favourite activity types joined by ",".
    [[nodiscard]] std::string favoriteActivities() const;
    void setFavoriteActivities(std::string_view value);
    /// "dataFolder", no default: where the data folder is, when the user has set it by hand. The
    /// application never writes it.
    [[nodiscard]] std::optional<std::string> dataFolder() const;

private:
    [[nodiscard]] std::optional<std::string> text(SettingKey key) const;
    [[nodiscard]] std::optional<std::int64_t> integer(SettingKey key, std::int64_t lowest,
                                                      std::int64_t highest) const;
    [[nodiscard]] std::optional<bool> flag(SettingKey key) const;
    void write(SettingKey key, const QVariant& value);

    std::unique_ptr<QSettings> m_store;
};

} // namespace vantrel
