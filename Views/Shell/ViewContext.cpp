// Views/Shell/ViewContext.cpp: the palette and hover help fed from the settings.
#include "Views/Shell/ViewContext.h"

#include "App/Settings.h"
#include "App/TaskStore.h"
#include "Widgets/Theme/ThemeLogic.h"

namespace vantrel {

ViewContext::ViewContext(Settings& settings, TaskStore& store, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_store(store)
    , m_theme(settings.theme())
    , m_palette(paletteNamed(m_theme))
    , m_hoverHelp(settings.hoverHelp()) {}

void ViewContext::setTheme(std::string_view key) {
    m_settings.setTheme(key);
    reloadSettings();
}

void ViewContext::setHoverHelp(bool on) {
    m_settings.setHoverHelp(on);
    m_hoverHelp.setOn(on);
}

void ViewContext::reloadSettings() {
    m_hoverHelp.setOn(m_settings.hoverHelp());
    std::string theme = m_settings.theme();
    if (theme != m_theme) {
        m_theme = std::move(theme);
        Q_EMIT themeChanged();
    }
    const Palette palette = paletteNamed(m_theme);
    if (palette == m_palette) return;
    m_palette = palette;
    Q_EMIT paletteChanged();
}

void ViewContext::setFavoriteActivities(std::string_view stored) {
    m_settings.setFavoriteActivities(stored);
    Q_EMIT favoritesChanged();
}

} // namespace vantrel
