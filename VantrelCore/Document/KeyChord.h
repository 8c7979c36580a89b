// Document/KeyChord.h: one key press with its modifiers, as written in hotkey steps and shown in the editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

/// A set of modifier flags over a raw value; flags combine with `|`.
struct KeyModifiers {
    std::uint32_t rawValue = 0;

    static constexpr std::uint32_t commandRaw = 1;
    static constexpr std::uint32_t controlRaw = 2;
    static constexpr std::uint32_t optionRaw = 4;
    static constexpr std::uint32_t shiftRaw = 8;
    static constexpr std::uint32_t functionRaw = 16;

    [[nodiscard]] static constexpr KeyModifiers command() { return {commandRaw}; }
    [[nodiscard]] static constexpr KeyModifiers control() { return {controlRaw}; }
    [[nodiscard]] static constexpr KeyModifiers option() { return {optionRaw}; }
    [[nodiscard]] static constexpr KeyModifiers shift() { return {shiftRaw}; }
    [[nodiscard]] static constexpr KeyModifiers function() { return {functionRaw}; }

    /// True when every flag of `other` is set here.
    [[nodiscard]] constexpr bool contains(KeyModifiers other) const {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    [[nodiscard]] constexpr bool empty() const { return rawValue == 0; }
    constexpr KeyModifiers operator|(KeyModifiers other) const { return {rawValue | other.rawValue}; }
    constexpr KeyModifiers& operator|=(KeyModifiers other) {
        rawValue |= other.rawValue;
        return *this;
    }
    constexpr bool operator==(const KeyModifiers&) const = default;
};

/// One key with the modifiers held while it is pressed. The parser stores the key lower-cased with
/// aliases resolved; the memberwise constructor stores what it is given. Thread: any (the tables are
/// built once, on first use, and only read afterwards).
struct KeyChord {
    KeyModifiers modifiers;
    std::string key;

    KeyChord() = default;
    KeyChord(KeyModifiers modifiers, std::string key)
        : modifiers(modifiers)
        , key(std::move(key)) {}

    /// Reads hand-written chord text such as "cmd+s", "ctrl + alt + delete" or "{enter}"; nothing when
    /// the text names no key. Unknown key names are accepted (they have no key code).
    [[nodiscard]] static std::optional<KeyChord> parse(std::string_view text);

    /// The virtual key code of `key` exactly as stored (with "plus" and "minus"); nothing for others.
    [[nodiscard]] std::optional<std::uint16_t> keyCode() const;
    /// The canonical text: ctrl, alt, shift, cmd, fn (those set) and the key, joined with "+".
    [[nodiscard]] std::string text() const;
    /// The chord as people here press it, the keys posted on this desktop joined with "+": "Ctrl" for
    /// Command or Control (once when both are set), "Alt" for Option, "Shift", then the key's name here
    /// ("Return", "Page Up", "+" for plus) or the key upper-cased: "Ctrl+S", "Ctrl+Shift+R", "Alt+F4".
    /// The function flag posts no key and is not shown.
    [[nodiscard]] std::string displayText() const;
    /// The key name of a virtual key code; nothing for codes outside the table.
    [[nodiscard]] static std::optional<std::string> name(std::uint16_t keyCode);

    /// The 73 key names with their codes.
    [[nodiscard]] static const std::map<std::string, std::uint16_t, std::less<>>& baseKeyCodes();
    /// `baseKeyCodes` plus "plus" (24) and "minus" (27).
    [[nodiscard]] static const std::map<std::string, std::uint16_t, std::less<>>& keyCodes();
    /// The inverse of `baseKeyCodes`.
    [[nodiscard]] static const std::map<std::uint16_t, std::string>& namesByCode();

    /// Hash over both fields, agreeing with equality.
    [[nodiscard]] std::size_t hash() const;
    bool operator==(const KeyChord&) const = default;
};

} // namespace vantrel
