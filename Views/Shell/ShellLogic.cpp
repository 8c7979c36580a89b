// Views/Shell/ShellLogic.cpp: the shell's pure choices.
#include "Views/Shell/ShellLogic.h"

#include "Widgets/Theme/ThemeLogic.h"

namespace vantrel {

namespace {

// What the frame leaves of the available size for the window itself.
QSize roomInside(QSize available, QMargins frame) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return room.expandedTo(QSize(0, 0));
}

} // namespace

QSize defaultWindowSize(QSize available, QMargins frame) {
    return QSize(1400, 900).boundedTo(roomInside(available, frame));
}

QSize minimumWindowSize(QSize available) {
    return QSize(980, 600).boundedTo(available);
}

bool showsEditor(VantrelMode mode, bool hasSelectedTask) {
    return mode != VantrelMode::home && hasSelectedTask;
}

std::vector<NoticeBarContent> noticeBars(const std::optional<std::string>& notice,
                                         const std::optional<std::string>& storeError) {
    std::vector<NoticeBarContent> bars;
    if (notice) bars.push_back({*notice, false});
    if (storeError) bars.push_back({*storeError, true});
    return bars;
}

SettingKey rememberedThemeSetting(std::string_view theme) {
    return themeOption(theme).isLight ? SettingKey::lightTheme : SettingKey::darkTheme;
}

void rememberTheme(Settings& settings, std::string_view theme) {
    if (rememberedThemeSetting(theme) == SettingKey::lightTheme)
        settings.setLightTheme(theme);
    else
        settings.setDarkTheme(theme);
}

} // namespace vantrel
