// fuzz/KeyChordFuzz.cpp: key chord text; a parsed chord's canonical text reads back as the same chord, and
// the key-code tables agree with each other.
#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Support/Text.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text(data, size);
    const std::optional<KeyChord> chord = KeyChord::parse(text);
    if (!chord) return 0;
    fuzz::check(!chord->key.empty(), "a parsed chord names a key", text);
    (void)chord->displayText();

    if (const auto code = chord->keyCode()) {
        const std::optional<std::string> name = KeyChord::name(*code);
        fuzz::check(name.has_value(), "every key code has a name", chord->key);
        // "plus" and "minus" name the keys of "=" and "-".
        if (chord->key != "plus" && chord->key != "minus")
            fuzz::check(*name == chord->key, "a key's code names that key", chord->key, *name);
    }

    // The canonical text spells every key the parser can give, except one that reading would trim or
    // unwrap: a key that begins or ends with white space or a line break, or a key in braces alone.
    const std::string& key = chord->key;
    const bool braced = key.size() >= 2 && key.front() == '{' && key.back() == '}';
    const bool spellable = trimWhitespace(key) == key && !(braced && chord->modifiers.empty());
    if (!spellable) return 0;
    const std::string canonical = chord->text();
    const std::optional<KeyChord> again = KeyChord::parse(canonical);
    fuzz::check(again.has_value(), "canonical text parses", canonical);
    fuzz::check(*again == *chord, "canonical text reads back as the same chord", canonical, again->text());
    return 0;
}
