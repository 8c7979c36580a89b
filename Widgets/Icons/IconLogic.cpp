// Widgets/Icons/IconLogic.cpp: the icon-name table, the views' symbol table and the glyph's look.
#include "Widgets/Icons/IconLogic.h"

#include "Widgets/Theme/ThemeLogic.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vantrel {
namespace {

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The catalog's icon names (Lucide names in PascalCase). Several of them once shared one symbol; each
// now draws its own Lucide file.
const std::vector<std::string_view> kIconNames = {
    "MousePointer2",
    "MousePointerClick",
    "ArrowUpDown",
    "Move",
    "Keyboard",
    "Command",
    "Timer",
    "PauseCircle",
    "Code",
    "GitBranch",
    "Repeat",
    "Shield",
    "StopCircle",
    "SkipForward",
    "Eye",
    "Clock",
    "AppWindow",
    "Globe",
    "Globe2",
    "XCircle",
    "Maximize2",
    "Square",
    "Link",
    "Chrome",
    "Crosshair",
    "FileInput",
    "FileOutput",
    "Files",
    "FolderOpen",
    "Sheet",
    "Table2",
    "Table",
    "TableProperties",
    "TableRowsSplit",
    "TableCellsMerge",
    "FileSpreadsheet",
    "Braces",
    "FileJson",
    "Send",
    "Mail",
    "Database",
    "Clipboard",
    "Type",
    "Regex",
    "Variable",
    "Calculator",
    "ListPlus",
    "ListMinus",
    "ListTree",
    "Hash",
    "ListX",
    "ListFilter",
    "Filter",
    "Rows3",
    "KeyRound",
    "Key",
    "KeySquare",
    "List",
    "Search",
    "CalendarDays",
    "CalendarRange",
    "CalendarPlus",
    "CalendarClock",
    "Terminal",
    "Settings",
    "MessageSquare",
    "TextCursorInput",
    "Camera",
    "ScanText",
    "FileText",
    "StickyNote",
    "Bot",
    "Sun",
    "Moon",
    "Plus",
    "Pencil",
    "Play",
    "Pause",
    "Import",
    "Download",
    "Trash2",
    "Workflow",
    "Home",
    "CircleDot",
    "Undo2",
    "Redo2",
    "Menu",
    "Star",
    "Zap",
    "Info",
    "Bookmark",
    "Activity",
    "History",
};

// The symbols the views name directly, each with the Lucide file that draws it.
const std::vector<std::pair<std::string_view, IconFile>> kViewSymbols = {
    {"plus", {"plus.svg"}},
    {"ellipsis", {"ellipsis-vertical.svg"}},
    {"xmark.octagon.fill", {"octagon-x.svg"}},
    {"stop.fill", {"square.svg"}},
    {"point.3.connected.trianglepath.dotted", {"workflow.svg"}},
    {"play.fill", {"play.svg"}},
    {"gearshape", {"settings.svg"}},
    {"chevron.down", {"chevron-down.svg"}},
    {"chevron.up", {"chevron-up.svg"}},
    {"chevron.right", {"chevron-right.svg"}},
    {"checkmark.circle.fill", {"circle-check.svg"}},
    {"xmark.circle.fill", {"circle-x.svg"}},
    {"xmark", {"x.svg"}},
    {"x.squareroot", {"variable.svg"}},
    {"waveform.path.ecg", {"activity.svg"}},
    {"trash", {"trash-2.svg"}},
    {"terminal", {"terminal.svg"}},
    {"star", {"star.svg"}},
    {"star.fill", {"star.svg", true}},
    {"square.and.arrow.down", {"import.svg"}},
    {"scope", {"crosshair.svg"}},
    {"record.circle", {"circle-dot.svg"}},
    {"minus.circle", {"circle-minus.svg"}},
    {"line.3.horizontal", {"menu.svg"}},
    {"house", {"house.svg"}},
    {"hand.raised", {"hand.svg"}},
    {"folder", {"folder.svg"}},
    {"exclamationmark.triangle.fill", {"triangle-alert.svg"}},
    {"clock.arrow.circlepath", {"history.svg"}},
    {"bolt", {"zap.svg"}},
    {"arrow.left", {"arrow-left.svg"}},
    {"arrow.uturn.backward", {"undo-2.svg"}},
    {"arrow.uturn.forward", {"redo-2.svg"}},
    {"info.circle.fill", {"info.svg"}},
    {"sun.max", {"sun.svg"}},
    {"moon", {"moon.svg"}},
    {"circle", {"circle.svg"}},
    {"character.cursor.ibeam", {"text-cursor-input.svg"}},
    {"timer", {"timer.svg"}},
};

constexpr std::string_view kUnknownIconFile = "puzzle.svg";

} // namespace

std::string kebabCase(std::string_view name) {
    std::string result;
    result.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i > 0) {
            const char before = name[i - 1];
            const bool wordAfterLower = isUpper(c) && (isLower(before) || isDigit(before));
            const bool wordAfterCapital =
                isUpper(c) && isUpper(before) && i + 1 < name.size() && isLower(name[i + 1]);
            const bool numberAfterLetter = isDigit(c) && (isLower(before) || isUpper(before));
            if (wordAfterLower || wordAfterCapital || numberAfterLetter) result += '-';
        }
        result += isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return result;
}

const std::vector<std::string_view>& iconTableNames() {
    return kIconNames;
}

std::string iconFileForName(std::string_view name) {
    if (std::find(kIconNames.begin(), kIconNames.end(), name) == kIconNames.end()) {
        return std::string(kUnknownIconFile);
    }
    // Lucide has no browser brand marks; the compass stands in for the browser.
    if (name == "Chrome") return "compass.svg";
    return kebabCase(name) + ".svg";
}

std::optional<IconFile> iconForSymbol(std::string_view symbol) {
    for (const auto& [name, icon] : kViewSymbols) {
        if (name == symbol) return icon;
    }
    return std::nullopt;
}

const std::vector<std::string_view>& viewSymbolNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> result;
        for (const auto& row : kViewSymbols)
            result.push_back(row.first);
        return result;
    }();
    return names;
}

std::vector<std::string> allIconFiles() {
    std::vector<std::string> files{std::string(kUnknownIconFile)};
    for (const std::string_view name : kIconNames)
        files.push_back(iconFileForName(name));
    for (const auto& row : kViewSymbols)
        files.push_back(row.second.file);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

GlyphLook glyphLook(std::optional<std::string_view> iconName, std::optional<std::string_view> colorText) {
    return GlyphLook{IconFile{iconFileForName(iconName.value_or("Code"))},
                     colorFromHexString(colorText.value_or("#ad5cd6"))};
}

GlyphLayout layoutGlyph(qreal size) {
    const qreal symbolSize = size * 0.55;
    const qreal inset = (size - symbolSize) / 2;
    return GlyphLayout{QRectF(0, 0, size, size), QRectF(inset, inset, symbolSize, symbolSize), 5};
}

} // namespace vantrel
