// Views/Shell/ViewContext.h: what every editor and shell view is given when it is made.
#pragma once

#include "Widgets/Controls/HoverHelp.h"
#include "Widgets/Theme/Palette.h"

#include <QtCore/QObject>

#include <string>
#include <string_view>

namespace vantrel {

class Settings;
class TaskStore;

/// The services a view reads and edits through, handed to its constructor: the settings, the task
/// store, the current palette and the hover-help switch. Settings has no change signals of its own, so
/// the view layer changes the theme, hover help and favourite activities through this object, which
/// writes the setting and tells the views. The model joins it when it exists. The settings and the store
/// outlive the context.
///
/// Thread: GUI thread.
class ViewContext : public QObject {
    Q_OBJECT

public:
    /// A context whose palette and hover help start from the stored `theme` and `hoverHelp`.
    ViewContext(Settings& settings, TaskStore& store, QObject* parent = nullptr);
    ViewContext(const ViewContext&) = delete;
    ViewContext& operator=(const ViewContext&) = delete;

    [[nodiscard]] Settings& settings() const { return m_settings; }
    [[nodiscard]] TaskStore& store() const { return m_store; }
    /// The stored theme key the palette was drawn from.
    [[nodiscard]] const std::string& theme() const { return m_theme; }
    /// The palette of the current theme.
    [[nodiscard]] const Palette& palette() const { return m_palette; }
    /// The switch every hover-help tooltip follows.
    [[nodiscard]] const HoverHelp& hoverHelp() const { return m_hoverHelp; }

    /// Stores the theme key; emits `themeChanged` when the key changes and then `paletteChanged` when
    /// the palette does.
    void setTheme(std::string_view key);
    /// Stores the hover-help setting and switches every hover-help tooltip at once.
    void setHoverHelp(bool on);
    /// Reads both settings again (another writer may have changed them) and tells the views.
    void reloadSettings();
    /// Stores the favourite activities (setting "favoriteActivities") and tells every picker on screen.
    void setFavoriteActivities(std::string_view stored);

Q_SIGNALS:
    void themeChanged();
    void paletteChanged();
    /// The setting "favoriteActivities" was written through this context.
    void favoritesChanged();

private:
    Settings& m_settings;
    TaskStore& m_store;
    std::string m_theme;
    Palette m_palette;
    HoverHelp m_hoverHelp;
};

} // namespace vantrel
