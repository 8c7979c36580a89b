// App/Settings.cpp: typed reads and immediate writes of the stored settings in a QSettings INI file.
#include "App/Settings.h"

#include "App/VantrelPaths.h"
#include "VantrelCore/Support/Numbers.h"

#include <QtCore/QMetaType>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <array>
#include <cassert>
#include <limits>
#include <utility>

namespace vantrel {

namespace {

struct KeyName {
    SettingKey key;
    std::string_view name;
};

// The one place that spells each key.
constexpr std::array kKeyNames = {
    KeyName{SettingKey::theme, "theme"},
    KeyName{SettingKey::darkTheme, "darkTheme"},
    KeyName{SettingKey::lightTheme, "lightTheme"},
    KeyName{SettingKey::hoverHelp, "hoverHelp"},
    KeyName{SettingKey::defaultEditor, "defaultEditor"},
    KeyName{SettingKey::editorView, "editorView"},
    KeyName{SettingKey::minimumStepGapMs, "minimumStepGapMs"},
    KeyName{SettingKey::maxGroupDepth, "maxGroupDepth"},
    KeyName{SettingKey::showRecordingToolbar, "showRecordingToolbar"},
    KeyName{SettingKey::favoriteActivities, "favoriteActivities"},
    KeyName{SettingKey::dataFolder, "dataFolder"},
};

constexpr std::int64_t kLongestStepGapMs = 60000;
constexpr std::int64_t kDeepestGroupNesting = 20;

QString qtName(SettingKey key) {
    const std::string_view name = Settings::name(key);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

Settings::Settings(std::unique_ptr<QSettings> store)
    : m_store(std::move(store)) {
    assert(m_store && "settings need a store");
}

Settings::~Settings() = default;

std::string Settings::userFilePath() {
    return VantrelPaths::xdgFolder("XDG_CONFIG_HOME", ".config") + "/Orvo Vantrel/settings.ini";
}

std::unique_ptr<QSettings> Settings::openUserStore() {
    return std::make_unique<QSettings>(QString::fromStdString(userFilePath()), QSettings::IniFormat);
}

std::string_view Settings::name(SettingKey key) {
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key) return entry.name;
    }
    assert(false && "every key has a name");
    return {};
}

std::optional<std::string> Settings::text(SettingKey key) const {
    const QVariant value = m_store->value(qtName(key));
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QStringList:
        // The INI reader splits a hand-written value with unquoted commas ("click,type") into a list;
        // joined again it is the text that was meant.
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> Settings::integer(SettingKey key, std::int64_t lowest,
                                              std::int64_t highest) const {
    const QVariant value = m_store->value(qtName(key));
    std::optional<std::int64_t> number;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        number = value.toLongLong();
        break;
    case QMetaType::QString:
        // Whole decimal digits only: "abc", "", "2.5" and "1e3" are not integers here.
        number = decimalInteger(value.toString().trimmed().toStdString());
        break;
    default:
        break;
    }
    if (!number || *number < lowest || *number > highest) return std::nullopt;
    return number;
}

std::optional<bool> Settings::flag(SettingKey key) const {
    const QVariant value = m_store->value(qtName(key));
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString word = value.toString().trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("1")) return true;
    if (word == QLatin1String("false") || word == QLatin1String("0")) return false;
    return std::nullopt;
}

void Settings::write(SettingKey key, const QVariant& value) {
    m_store->setValue(qtName(key), value);
    m_store->sync();
}

std::string Settings::theme() const {
    return text(SettingKey::theme).value_or("dark");
}
void Settings::setTheme(std::string_view value) {
    write(SettingKey::theme, qtText(value));
}

std::string Settings::darkTheme() const {
    return text(SettingKey::darkTheme).value_or("dark");
}
void Settings::setDarkTheme(std::string_view value) {
    write(SettingKey::darkTheme, qtText(value));
}

std::string Settings::lightTheme() const {
    return text(SettingKey::lightTheme).value_or("light");
}
void Settings::setLightTheme(std::string_view value) {
    write(SettingKey::lightTheme, qtText(value));
}

bool Settings::hoverHelp() const {
    return flag(SettingKey::hoverHelp).value_or(false);
}
void Settings::setHoverHelp(bool value) {
    write(SettingKey::hoverHelp, value);
}

std::string Settings::defaultEditor() const {
    return text(SettingKey::defaultEditor).value_or("lite");
}
void Settings::setDefaultEditor(std::string_view value) {
    write(SettingKey::defaultEditor, qtText(value));
}

std::string Settings::editorView() const {
    return text(SettingKey::editorView).value_or("lite");
}
void Settings::setEditorView(std::string_view value) {
    write(SettingKey::editorView, qtText(value));
}

std::int64_t Settings::minimumStepGapMs() const {
    return integer(SettingKey::minimumStepGapMs, 0, kLongestStepGapMs).value_or(100);
}

std::optional<std::int64_t> Settings::storedMinimumStepGapMs() const {
    return integer(SettingKey::minimumStepGapMs, std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max());
}
void Settings::setMinimumStepGapMs(std::int64_t value) {
    write(SettingKey::minimumStepGapMs, QVariant::fromValue<qlonglong>(value));
}

std::int64_t Settings::maxGroupDepth() const {
    return integer(SettingKey::maxGroupDepth, 1, kDeepestGroupNesting).value_or(3);
}
void Settings::setMaxGroupDepth(std::int64_t value) {
    write(SettingKey::maxGroupDepth, QVariant::fromValue<qlonglong>(value));
}

bool Settings::showRecordingToolbar() const {
    return flag(SettingKey::showRecordingToolbar).value_or(true);
}
void Settings::setShowRecordingToolbar(bool value) {
    write(SettingKey::showRecordingToolbar, value);
}

std::string Settings::favoriteActivities() const {
    return text(SettingKey::favoriteActivities).value_or("");
}
void Settings::setFavoriteActivities(std::string_view value) {
    write(SettingKey::favoriteActivities, qtText(value));
}

std::optional<std::string> Settings::dataFolder() const {
    return text(SettingKey::dataFolder);
}

} // namespace vantrel
