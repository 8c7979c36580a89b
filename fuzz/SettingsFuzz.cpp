// fuzz/SettingsFuzz.cpp: the settings file as the application reads it. Whatever the file holds, every
// setting reads as a value of its type inside its range (the default otherwise), and that value,
// stored, reads back as itself, both at once and from the file written.
#include "App/Settings.h"

#include "FuzzCheck.h"
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

using namespace vantrel;

namespace {

// One file per fuzzing process, so that parallel workers keep to their own.
const QString& filePath() {
    static const QString path =
        QString::fromStdString("/dev/shm/vantrel-fuzz-settings-" + std::to_string(::getpid()) + ".ini");
    return path;
}

std::unique_ptr<Settings> open() {
    return std::make_unique<Settings>(std::make_unique<QSettings>(filePath(), QSettings::IniFormat));
}

struct Values {
    std::string theme, darkTheme, lightTheme, defaultEditor, editorView, favoriteActivities;
    bool hoverHelp = false, showRecordingToolbar = false;
    std::int64_t minimumStepGapMs = 0, maxGroupDepth = 0;
    std::optional<std::int64_t> storedMinimumStepGapMs;
    std::optional<std::string> dataFolder;
};

Values read(const Settings& settings) {
    return {settings.theme(),
            settings.darkTheme(),
            settings.lightTheme(),
            settings.defaultEditor(),
            settings.editorView(),
            settings.favoriteActivities(),
            settings.hoverHelp(),
            settings.showRecordingToolbar(),
            settings.minimumStepGapMs(),
            settings.maxGroupDepth(),
            settings.storedMinimumStepGapMs(),
            settings.dataFolder()};
}

void checkRanges(const Values& values) {
    fuzz::check(values.minimumStepGapMs >= 0 && values.minimumStepGapMs <= 60000,
                "the step gap is within 0 to 60000");
    fuzz::check(values.maxGroupDepth >= 1 && values.maxGroupDepth <= 20, "the group depth is within 1 to 20");
    if (values.storedMinimumStepGapMs && *values.storedMinimumStepGapMs >= 0 &&
        *values.storedMinimumStepGapMs <= 60000) {
        fuzz::check(*values.storedMinimumStepGapMs == values.minimumStepGapMs,
                    "a stored step gap in range is the step gap");
    }
    for (const std::string* text : {&values.theme, &values.darkTheme, &values.lightTheme,
                                    &values.defaultEditor, &values.editorView, &values.favoriteActivities})
        fuzz::check(isValidUTF8(*text), "a text setting is valid UTF-8", *text);
    if (values.dataFolder) fuzz::check(isValidUTF8(*values.dataFolder), "the data folder is valid UTF-8");
}

void store(Settings& settings, const Values& values) {
    settings.setTheme(values.theme);
    settings.setDarkTheme(values.darkTheme);
    settings.setLightTheme(values.lightTheme);
    settings.setDefaultEditor(values.defaultEditor);
    settings.setEditorView(values.editorView);
    settings.setFavoriteActivities(values.favoriteActivities);
    settings.setHoverHelp(values.hoverHelp);
    settings.setShowRecordingToolbar(values.showRecordingToolbar);
    settings.setMinimumStepGapMs(values.minimumStepGapMs);
    settings.setMaxGroupDepth(values.maxGroupDepth);
}

void checkSame(const Values& expected, const Values& actual, std::string_view what) {
    const auto same = [&](const std::string& a, const std::string& b, std::string_view name) {
        fuzz::check(a == b, name, a, b);
    };
    same(expected.theme, actual.theme, "a stored theme reads back as itself");
    same(expected.darkTheme, actual.darkTheme, "a stored dark theme reads back as itself");
    same(expected.lightTheme, actual.lightTheme, "a stored light theme reads back as itself");
    same(expected.defaultEditor, actual.defaultEditor, "a stored default editor reads back as itself");
    same(expected.editorView, actual.editorView, "a stored editor view reads back as itself");
    same(expected.favoriteActivities, actual.favoriteActivities, "stored favourites read back as themselves");
    fuzz::check(expected.hoverHelp == actual.hoverHelp &&
                    expected.showRecordingToolbar == actual.showRecordingToolbar,
                "stored switches read back as themselves", what);
    fuzz::check(expected.minimumStepGapMs == actual.minimumStepGapMs &&
                    expected.maxGroupDepth == actual.maxGroupDepth,
                "stored numbers read back as themselves", what);
    fuzz::check(expected.dataFolder == actual.dataFolder, "the data folder is left as it was",
                expected.dataFolder.value_or(""), actual.dataFolder.value_or(""));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = filePath().toStdString();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        fuzz::check(false, "the settings file can be written", path);
    }

    std::unique_ptr<Settings> settings = open();
    const Values values = read(*settings);
    checkRanges(values);

    store(*settings, values);
    checkSame(values, read(*settings), "in the same store");
    settings.reset();
    checkSame(values, read(*open()), "from the file written");
    std::remove(path.c_str());
    return 0;
}
