// Recording/RecordingAssembler.cpp: typing, hotkeys, clicks, double clicks, Dock presses and scrolls
// assembled into recorded steps.
#include "VantrelCore/Recording/RecordingAssembler.h"

#include "VantrelCore/Recording/TextPrefixInternal.h"
#include "VantrelCore/Support/Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <variant>

namespace vantrel {

namespace {

constexpr std::string_view kSecureTypeName = "Type securely (excluded, text not recorded)";

// Keys that make a hotkey step even without a modifier, though most of them produce characters.
constexpr std::array<std::string_view, 25> kSpecialKeys = {
    "enter", "tab", "escape", "backspace", "delete", "up",  "down", "left", "right",
    "home",  "end", "pageup", "pagedown",  "f1",     "f2",  "f3",   "f4",   "f5",
    "f6",    "f7",  "f8",     "f9",        "f10",    "f11", "f12"};

bool isSpecialKey(std::string_view name) {
    return std::find(kSpecialKeys.begin(), kSpecialKeys.end(), name) != kSpecialKeys.end();
}

// What a key press produced, as far as typing cares.
struct CharactersScan {
    bool hasControl = false; // a scalar of category Cc or Cf
    bool wellFormed = true;
};

CharactersScan scan(std::string_view text) {
    CharactersScan result;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(text.size());
    std::int32_t index = 0;
    while (index < size) {
        if (bytes[index] < 0x80) {
            const std::uint8_t c = bytes[index++];
            if (c < 0x20 || c == 0x7F) result.hasControl = true;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(bytes, index, size, c);
        if (c < 0) {
            result.wellFormed = false; // becomes U+FFFD, which is no control character
            continue;
        }
        const auto type = u_charType(c);
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) result.hasControl = true;
    }
    return result;
}

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

// One character break iterator per thread: making one loads rule data.
icu::BreakIterator* graphemeIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return iterator.get();
}

// Removes the last user-perceived character. The iterator finds the boundary before the end from the
// end, without walking the whole text, so a long field edited with backspace stays cheap.
void removeLastGrapheme(std::string& text) {
    const std::size_t size = text.size();
    if (size == 0) return;
    const auto last = static_cast<unsigned char>(text[size - 1]);
    const auto before = size >= 2 ? static_cast<unsigned char>(text[size - 2]) : 0;
    // Two ASCII characters join into one only as CR LF; anything that could join an ASCII character
    // (a prepended mark) is not ASCII.
    if (last < 0x80 && before < 0x80 && !(before == '\r' && last == '\n')) {
        text.pop_back();
        return;
    }
    icu::BreakIterator* iterator = graphemeIterator();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(size), &status));
    if (iterator != nullptr && U_SUCCESS(status)) iterator->setText(utext.get(), status);
    if (iterator == nullptr || U_FAILURE(status)) {
        // Without segmentation data the last code point is the best guess.
        std::int32_t end = static_cast<std::int32_t>(size);
        U8_BACK_1(reinterpret_cast<const std::uint8_t*>(text.data()), 0, end);
        text.resize(static_cast<std::size_t>(end));
        return;
    }
    iterator->last();
    const std::int32_t start = iterator->previous();
    text.resize(start == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(start));
}

// Wipes the bytes before letting them go: they may be the first characters of a password.
void discardSecret(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
    text.shrink_to_fit();
}

// A new step with a fresh id. The properties are moved in rather than handed to the constructor, which
// would copy them: recording makes a step for nearly every input.
Activity makeStep(std::string_view type, std::string_view name, JSONObject properties) {
    Activity step(type, name, JSONObject{});
    step.setProperties(std::move(properties));
    return step;
}

std::string typeStepName(std::string_view text) {
    std::string preview = recording::firstGraphemes(text, RecordingAssembler::kTypePreviewLength);
    if (preview.size() == text.size()) return "Type \u201C" + preview + "\u201D";
    return "Type \u201C" + preview + "\u2026\u201D";
}

std::optional<Point> centreOf(const ElementSnapshot& element) {
    if (!element.frame) return std::nullopt;
    return Point{element.frame->midX(), element.frame->midY()};
}

// A typed-text step, secure or not: "typingMode" and the target added to its properties.
Activity typeStepOf(std::string_view name, JSONObject properties,
                    const std::optional<ElementSnapshot>& element) {
    properties.set("typingMode", "instant");
    if (element) {
        element->apply(properties, centreOf(*element));
    } else {
        properties.set("platform", "macos");
    }
    return makeStep("type", name, std::move(properties));
}

// A point written as a step's "x" and "y" without an element, rounded as targets round theirs.
void setPoint(JSONObject& properties, Point point) {
    properties.set("x", std::round(point.x));
    properties.set("y", std::round(point.y));
}

std::string scrollName(std::string_view direction, const std::optional<ElementSnapshot>& element) {
    std::string name = "Scroll " + std::string(direction);
    if (element) name += " in " + element->appName.value_or("app");
    return name;
}

double scrollAmount(double lines) {
    return std::max(1.0, std::round(lines));
}

// A number of a step this assembler made; 0 when missing or unreadable.
double numberProperty(const JSONObject& properties, std::string_view key) {
    const JSONValue* value = properties.find(key);
    const std::optional<double> number = value ? value->doubleValue() : std::nullopt;
    return number && std::isfinite(*number) ? *number : 0;
}

bool isStepOfType(const std::vector<Activity>& steps, std::string_view type) {
    return !steps.empty() && steps.back().type() == type;
}

} // namespace

void RecordingAssembler::add(const RawInput& input) {
    std::visit(
        [this](const auto& value) {
            using Input = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Input, KeyDownInput>) {
                addKey(value);
            } else if constexpr (std::is_same_v<Input, MouseDownInput>) {
                addMouseDown(value);
            } else {
                addScroll(value);
            }
        },
        input);
}

void RecordingAssembler::addKey(const KeyDownInput& key) {
    m_lastScroll.reset();
    const std::optional<std::string> name = KeyChord::name(key.keyCode);
    const bool shortcut =
        key.modifiers.contains(KeyModifiers::command()) || key.modifiers.contains(KeyModifiers::control());

    // Backspace edits the pending text for as long as it has key presses to take back; after that it
    // is a key of its own.
    if (!shortcut && name == "backspace" && m_typing && m_typing->count > 0) {
        if (!m_typing->secure && !m_typing->text.empty()) removeLastGrapheme(m_typing->text);
        --m_typing->count;
        return;
    }
    if (shortcut) {
        flushTyping();
        if (!name && !key.characters) return;
        std::string chordKey = name ? *name : lowercased(*key.characters);
        if (!chordKey.empty()) appendHotkey(std::move(chordKey), key.modifiers);
        return;
    }
    if (!key.characters) {
        flushTyping();
        if (name) appendHotkey(*name, key.modifiers);
        return;
    }
    if (!key.characters->empty()) {
        if (name && isSpecialKey(*name)) {
            flushTyping();
            appendHotkey(*name, key.modifiers);
            return;
        }
        if (!scan(*key.characters).hasControl) {
            addTyped(key);
            return;
        }
    }
    flushTyping();
    std::string chordKey = name ? *name : lowercased(*key.characters);
    if (!chordKey.empty()) appendHotkey(std::move(chordKey), key.modifiers);
}

void RecordingAssembler::addTyped(const KeyDownInput& key) {
    const std::optional<ElementSnapshot>& focused = key.focused;
    // The focus has stayed on the field being typed into: a snapshot read while the application
    // updates may differ from the first one (or fail), but the keys still go into the same field.
    const bool sameField = m_typing && key.focusIdentity && m_typing->identity == key.focusIdentity;
    // ...and when the names differ, it has moved, whatever the snapshots say: what was typed before
    // belongs to the field it was typed into.
    const bool movedField = m_typing && key.focusIdentity && m_typing->identity && !sameField;
    // Secure typing ends only where typing ends (a click, a special key, a shortcut). Lookups trail
    // the keys on a busy desktop: a later key of a password can be read after the focus has gone on
    // to the next control, and must not start a step in the clear.
    const bool staysSecure = m_typing && m_typing->secure;
    if (!staysSecure && (movedField || (!sameField && m_typing && m_typing->element && focused &&
                                        !m_typing->element->sameTarget(*focused))))
        flushTyping();
    // A key whose focus lookup failed may have gone into a password field: it counts as secure,
    // unless it is known to have gone into the field of the typing under way.
    const bool secure = staysSecure || (focused && focused->isSecure) || (key.focusUnknown && !sameField);
    // Keys that arrived before the focus could be read (or while the same field was not yet known to
    // be secure) belong to the secure field now: their text must not be recorded either.
    if (m_typing && !m_typing->secure && secure) {
        m_typing->secure = true;
        discardSecret(m_typing->text);
    }
    if (!m_typing) m_typing = Typing{{}, focused, secure, 0, key.focusIdentity};
    if (!m_typing->secure) {
        const std::string& characters = *key.characters;
        if (scan(characters).wellFormed) {
            m_typing->text += characters;
        } else {
            m_typing->text += decodeUTF8Lossy(characters);
        }
    }
    ++m_typing->count;
}

void RecordingAssembler::appendHotkey(std::string key, KeyModifiers modifiers) {
    const KeyChord chord(KeyModifiers{modifiers.rawValue & ~KeyModifiers::functionRaw}, std::move(key));
    m_activities.push_back(makeStep("hotkey", "Press " + chord.displayText(),
                                    JSONObject{{"keys", chord.text()}, {"platform", "macos"}}));
}

void RecordingAssembler::addMouseDown(const MouseDownInput& press) {
    flushTyping();
    m_lastScroll.reset();

    const auto isQuickRepeat = [&] {
        return m_lastClick && press.time - m_lastClick->time < kDoubleClickWindow;
    };
    if (press.clickCount >= 2 && press.button == MouseButton::left && isStepOfType(m_activities, "click") &&
        isQuickRepeat() && std::abs(press.point.x - m_lastClick->point.x) < kDoubleClickDistance &&
        std::abs(press.point.y - m_lastClick->point.y) < kDoubleClickDistance) {
        Activity& click = m_activities.back();
        click.setProperty("clickType", JSONValue("double"));
        click.setName("Double-click " + (press.element ? press.element->label() : std::string("point")));
        // A third quick press starts a new click rather than rewriting this one again.
        m_lastClick.reset();
        return;
    }

    if (press.button == MouseButton::left && press.element && press.element->isDockApplication()) {
        const std::string& title = *press.element->title;
        if (isStepOfType(m_activities, "open_application") && isQuickRepeat()) {
            const JSONValue* path = m_activities.back().property("path");
            // The Dock sees the second press of a double click as another launch of the same application.
            if (path != nullptr && path->stringValue() == title) return;
        }
        m_activities.push_back(openAppStep(title));
        m_lastClick = LastClick{press.point, press.time};
        return;
    }

    std::string name = press.button == MouseButton::right ? "Right-click " : "Click ";
    name += press.element ? describe(*press.element) : std::string("point");
    JSONObject properties{{"clickType", mouseButtonText(press.button)}, {"timeout", kClickTimeoutMs}};
    if (press.element) {
        press.element->apply(properties, press.point);
    } else {
        properties.set("platform", "macos");
        properties.set("selectorEngine", "coordinates");
        setPoint(properties, press.point);
    }
    Activity step = makeStep("click", name, std::move(properties));
    // Shown where the person clicked, but never run as it stands: by its point alone it would act on
    // whatever lies there then (another row of a scrolled list) and the run would still succeed.
    if (!press.element && press.elementUnknown) step.setEnabled(false);
    m_activities.push_back(std::move(step));
    m_lastClick = LastClick{press.point, press.time};
}

void RecordingAssembler::addScroll(const ScrollInput& scroll) {
    flushTyping();
    const bool vertical = std::abs(scroll.pixels.y) >= std::abs(scroll.pixels.x);
    const double amount = vertical ? scroll.pixels.y : scroll.pixels.x;
    // A document cannot hold a NaN or an infinity, so such an event is as good as none.
    if (amount == 0 || !std::isfinite(amount)) return;
    const std::string_view direction =
        vertical ? (amount > 0 ? "up" : "down") : (amount > 0 ? "left" : "right");
    const double pixels = std::abs(amount);
    const double lineValue = std::abs(vertical ? scroll.lines.y : scroll.lines.x);
    const double lines = std::isfinite(lineValue) ? lineValue : 0;
    std::optional<std::string> bundle = scroll.element ? scroll.element->bundleId : std::nullopt;

    if (m_lastScroll && m_lastScroll->direction == direction &&
        scroll.time - m_lastScroll->time <= scrollGroupWindow && m_lastScroll->bundle == bundle &&
        isStepOfType(m_activities, "scroll")) {
        // The step keeps the target of its first event; only the totals and the name change.
        Activity& step = m_activities.back();
        JSONObject properties = step.properties();
        const double lineTotal = numberProperty(properties, "macLineDelta") + lines;
        properties.set("macPixelDelta", numberProperty(properties, "macPixelDelta") + pixels);
        properties.set("macLineDelta", lineTotal);
        properties.set("amount", scrollAmount(lineTotal));
        step.setProperties(std::move(properties));
        step.setName(scrollName(direction, scroll.element));
    } else {
        JSONObject properties{{"direction", direction},
                              {"macPixelDelta", pixels},
                              {"macLineDelta", lines},
                              {"amount", scrollAmount(lines)}};
        if (scroll.element) {
            scroll.element->apply(properties, scroll.point);
        } else {
            properties.set("platform", "macos");
            setPoint(properties, scroll.point);
        }
        m_activities.push_back(
            makeStep("scroll", scrollName(direction, scroll.element), std::move(properties)));
    }
    m_lastScroll = LastScroll{std::string(direction), scroll.time, std::move(bundle)};
}

void RecordingAssembler::flushTyping() {
    if (!m_typing) return;
    Typing typing = std::move(*m_typing);
    m_typing.reset();
    if (typing.count <= 0) return;
    if (typing.secure) {
        Activity step =
            typeStepOf(kSecureTypeName, JSONObject{{"sensitive", true}, {"text", ""}}, typing.element);
        step.setEnabled(false);
        m_activities.push_back(std::move(step));
        return;
    }
    if (typing.text.empty()) return;
    const std::string name = typeStepName(typing.text);
    JSONObject properties;
    properties.set("text", std::move(typing.text));
    m_activities.push_back(typeStepOf(name, std::move(properties), typing.element));
}

void RecordingAssembler::append(Activity step) {
    flushTyping();
    m_lastScroll.reset();
    m_lastClick.reset();
    m_activities.push_back(std::move(step));
}

std::vector<Activity> RecordingAssembler::finish() {
    flushTyping();
    return std::exchange(m_activities, {});
}

Activity RecordingAssembler::typeStep(std::string_view text, const std::optional<std::string>& name,
                                      const std::optional<ElementSnapshot>& element) {
    JSONObject properties;
    properties.set("text", text);
    return typeStepOf(name ? *name : typeStepName(text), std::move(properties), element);
}

void RecordingAssembler::setTarget(const ElementSnapshot& element, Activity& step) {
    element.apply(step, centreOf(element));
    const std::string type = step.type();
    const std::string name = step.name();
    if (type == "click" && (name.empty() || name == "Click")) step.setName("Click " + describe(element));
    if (type == "hover" && (name.empty() || name == "Hover")) step.setName("Hover " + describe(element));
}

Activity RecordingAssembler::openAppStep(std::string_view name) {
    return makeStep("open_application", "Open " + std::string(name),
                    JSONObject{{"path", name}, {"platform", "macos"}});
}

std::string RecordingAssembler::describe(const ElementSnapshot& element) {
    std::string text = element.label();
    if (element.appName) text += " in " + *element.appName;
    return text;
}

} // namespace vantrel
