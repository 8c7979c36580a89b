// Document/KeyChord.cpp: chord text parsing, canonical and display texts, and the key-code tables.
#include "VantrelCore/Document/KeyChord.h"

#include "VantrelCore/Support/Text.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

struct NamedCode {
    std::string_view name;
    std::uint16_t code;
};

// Virtual key codes of the physical key positions of a US keyboard.
constexpr std::array<NamedCode, 73> kBaseKeyCodes = {{
    {"a", 0},     {"s", 1},        {"d", 2},          {"f", 3},       {"h", 4},        {"g", 5},
    {"z", 6},     {"x", 7},        {"c", 8},          {"v", 9},       {"b", 11},       {"q", 12},
    {"w", 13},    {"e", 14},       {"r", 15},         {"y", 16},      {"t", 17},       {"1", 18},
    {"2", 19},    {"3", 20},       {"4", 21},         {"6", 22},      {"5", 23},       {"=", 24},
    {"9", 25},    {"7", 26},       {"-", 27},         {"8", 28},      {"0", 29},       {"]", 30},
    {"o", 31},    {"u", 32},       {"[", 33},         {"i", 34},      {"p", 35},       {"l", 37},
    {"j", 38},    {"'", 39},       {"k", 40},         {";", 41},      {"\\", 42},      {",", 43},
    {"/", 44},    {"n", 45},       {"m", 46},         {".", 47},      {"`", 50},       {"enter", 36},
    {"tab", 48},  {"space", 49},   {"backspace", 51}, {"escape", 53}, {"delete", 117}, {"home", 115},
    {"end", 119}, {"pageup", 116}, {"pagedown", 121}, {"left", 123},  {"right", 124},  {"down", 125},
    {"up", 126},  {"f1", 122},     {"f2", 120},       {"f3", 99},     {"f4", 118},     {"f5", 96},
    {"f6", 97},   {"f7", 98},      {"f8", 100},       {"f9", 101},    {"f10", 109},    {"f11", 103},
    {"f12", 111},
}};

struct ModifierWord {
    std::string_view word;
    std::uint32_t flag;
};

constexpr std::array<ModifierWord, 18> kModifierWords = {{
    {"cmd", KeyModifiers::commandRaw},
    {"command", KeyModifiers::commandRaw},
    {"meta", KeyModifiers::commandRaw},
    {"super", KeyModifiers::commandRaw},
    {"⌘", KeyModifiers::commandRaw},
    {"win", KeyModifiers::commandRaw},
    {"windows", KeyModifiers::commandRaw},
    {"ctrl", KeyModifiers::controlRaw},
    {"control", KeyModifiers::controlRaw},
    {"ctl", KeyModifiers::controlRaw},
    {"⌃", KeyModifiers::controlRaw},
    {"alt", KeyModifiers::optionRaw},
    {"option", KeyModifiers::optionRaw},
    {"opt", KeyModifiers::optionRaw},
    {"⌥", KeyModifiers::optionRaw},
    {"shift", KeyModifiers::shiftRaw},
    {"⇧", KeyModifiers::shiftRaw},
    {"fn", KeyModifiers::functionRaw},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kAliases = {{
    {"return", "enter"},
    {"ret", "enter"},
    {"esc", "escape"},
    {"back", "backspace"},
    {"bksp", "backspace"},
    {"bs", "backspace"},
    {"del", "delete"},
    {"forwarddelete", "delete"},
    {"pgdn", "pagedown"},
    {"spacebar", "space"},
    {" ", "space"},
    {"arrowup", "up"},
    {"arrowdown", "down"},
    {"arrowleft", "left"},
    {"arrowright", "right"},
    {"pgup", "pageup"},
    {"page_up", "pageup"},
    {"page_down", "pagedown"},
}};

// The names this desktop gives the keys that have no character of their own (X's and the toolkits'),
// and the signs of the two keys that the chord text spells as words.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kKeyNames = {{
    {"enter", "Return"},
    {"tab", "Tab"},
    {"escape", "Escape"},
    {"backspace", "Backspace"},
    {"delete", "Delete"},
    {"space", "Space"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page Up"},
    {"pagedown", "Page Down"},
    {"plus", "+"},
    {"minus", "-"},
}};

std::optional<std::uint32_t> modifierFlag(std::string_view word) {
    for (const auto& entry : kModifierWords) {
        if (entry.word == word) return entry.flag;
    }
    return std::nullopt;
}

std::string_view aliasTarget(std::string_view key) {
    for (const auto& [alias, target] : kAliases) {
        if (alias == key) return target;
    }
    return key;
}

void splitAtPlus(std::string_view text, bool trimPieces, std::vector<std::string_view>& pieces) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t plus = text.find('+', start);
        const std::size_t end = plus == std::string_view::npos ? text.size() : plus;
        std::string_view piece = text.substr(start, end - start);
        if (trimPieces) piece = trimSpaces(piece);
        if (!piece.empty()) pieces.push_back(piece);
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
}

} // namespace

std::optional<KeyChord> KeyChord::parse(std::string_view text) {
    text = trimWhitespace(text);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
    if (text.empty()) return std::nullopt;

    std::vector<std::string_view> pieces;
    if (text == "+") {
        pieces.push_back("+");
    } else if (text.size() >= 2 && text.substr(text.size() - 2) == "++") {
        // "cmd++" means the plus key itself; the pieces before it are taken as written.
        splitAtPlus(text.substr(0, text.size() - 2), false, pieces);
        pieces.push_back("+");
    } else {
        splitAtPlus(text, true, pieces);
    }

    KeyModifiers modifiers;
    std::optional<std::string> key;
    for (const std::string_view piece : pieces) {
        if (piece.empty()) continue;
        const std::string lower = lowercased(piece);
        if (const auto flag = modifierFlag(lower)) {
            modifiers |= KeyModifiers{*flag};
        } else {
            key = std::string(aliasTarget(lower));
        }
    }
    if (!key) return std::nullopt;
    return KeyChord(modifiers, std::move(*key));
}

const std::map<std::string, std::uint16_t, std::less<>>& KeyChord::baseKeyCodes() {
    static const auto table = [] {
        std::map<std::string, std::uint16_t, std::less<>> codes;
        for (const auto& entry : kBaseKeyCodes)
            codes.emplace(entry.name, entry.code);
        return codes;
    }();
    return table;
}

const std::map<std::string, std::uint16_t, std::less<>>& KeyChord::keyCodes() {
    static const auto table = [] {
        auto codes = baseKeyCodes();
        codes.emplace("plus", 24);
        codes.emplace("minus", 27);
        return codes;
    }();
    return table;
}

const std::map<std::uint16_t, std::string>& KeyChord::namesByCode() {
    static const auto table = [] {
        std::map<std::uint16_t, std::string> names;
        for (const auto& entry : kBaseKeyCodes)
            names.emplace(entry.code, entry.name);
        return names;
    }();
    return table;
}

std::optional<std::uint16_t> KeyChord::keyCode() const {
    const auto& codes = keyCodes();
    const auto found = codes.find(key);
    if (found == codes.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> KeyChord::name(std::uint16_t keyCode) {
    const auto& names = namesByCode();
    const auto found = names.find(keyCode);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

std::string KeyChord::text() const {
    std::string out;
    const auto add = [&](KeyModifiers flag, std::string_view word) {
        if (modifiers.contains(flag)) {
            out += word;
            out += '+';
        }
    };
    add(KeyModifiers::control(), "ctrl");
    add(KeyModifiers::option(), "alt");
    add(KeyModifiers::shift(), "shift");
    add(KeyModifiers::command(), "cmd");
    add(KeyModifiers::function(), "fn");
    out += key;
    return out;
}

std::string KeyChord::displayText() const {
    // The keys pressed here: Command is posted as Control (as the driver posts it), so a chord with both
    // holds one Control; the function flag posts nothing.
    std::string out;
    if (modifiers.contains(KeyModifiers::command()) || modifiers.contains(KeyModifiers::control()))
        out += "Ctrl+";
    if (modifiers.contains(KeyModifiers::option())) out += "Alt+";
    if (modifiers.contains(KeyModifiers::shift())) out += "Shift+";
    for (const auto& [name, shown] : kKeyNames) {
        if (name == key) return out += shown;
    }
    return out += uppercased(key);
}

std::size_t KeyChord::hash() const {
    return std::hash<std::string>{}(key)*31 + modifiers.rawValue;
}

} // namespace vantrel
