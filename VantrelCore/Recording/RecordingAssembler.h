// Recording/RecordingAssembler.h: turns recorded input into the steps a person would have written.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/Geometry.h"
#include "VantrelCore/Recording/RawInput.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// Assembles a stream of raw input into workflow steps: key presses into one "type" step per text
/// field, shortcut chords and special keys into "hotkey" steps, a quick second click into a double
/// click, a run of scroll events into one "scroll" step, and a click on a Dock application into an
/// "open_application" step. The step forms it makes are the forms of every recorded step in a document.
///
/// A plain value without any platform call. Thread: not safe for concurrent use; the owner serialises
/// every call (the recorder holds its lock around each one).
class RecordingAssembler {
public:
    /// Typed text not yet turned into a step.
    struct Typing {
        std::string text;
        std::optional<ElementSnapshot> element;
        bool secure = false;
        /// Key presses taken in (not characters); a backspace edit takes one back.
        std::int64_t count = 0;
        /// The focus name of the key that began it (`KeyDownInput::focusIdentity`).
        std::optional<std::string> identity = std::nullopt;
        bool operator==(const Typing&) const = default;
    };
    /// The last scroll that made or extended a step.
    struct LastScroll {
        std::string direction;
        double time = 0;
        std::optional<std::string> bundle;
        bool operator==(const LastScroll&) const = default;
    };
    /// The last recorded click or Dock press.
    struct LastClick {
        Point point;
        double time = 0;
        bool operator==(const LastClick&) const = default;
    };

    /// Scroll events at most this many seconds after the last one extend its step.
    static constexpr double scrollGroupWindow = 0.9;
    /// A second press less than this many seconds after the last click may make a double click, and a
    /// Dock press a repeat.
    static constexpr double kDoubleClickWindow = 0.6;
    /// ...when it is also less than this many points from it on each axis.
    static constexpr double kDoubleClickDistance = 6;
    /// Longer typed text is cut to this many characters (graphemes) and "…" in the step's name.
    static constexpr std::size_t kTypePreviewLength = 40;
    /// The "timeout" property (milliseconds) of recorded clicks.
    static constexpr int kClickTimeoutMs = 5000;

    RecordingAssembler() = default;

    /// The steps made so far, in order.
    [[nodiscard]] const std::vector<Activity>& activities() const { return m_activities; }
    [[nodiscard]] const std::optional<Typing>& typing() const { return m_typing; }
    [[nodiscard]] const std::optional<LastScroll>& lastScroll() const { return m_lastScroll; }
    [[nodiscard]] const std::optional<LastClick>& lastClick() const { return m_lastClick; }

    /// Takes in one input. A key press continues, edits or ends the pending typing; a mouse press and
    /// a scroll end it first. Never fails.
    void add(const RawInput& input);
    /// Turns pending typing into a step when it makes one (at least one key press taken in, and some
    /// text or a secure field), and clears it.
    void flushTyping();
    /// Flushes typing, forgets the last scroll and the last click, then appends the step: for steps
    /// the user adds while recording (entered text, waits).
    void append(Activity step);
    /// Flushes typing and gives all steps, moving them out: the assembler holds none afterwards.
    [[nodiscard]] std::vector<Activity> finish();

    /// The typed-text step for the text (also empty): named "Type “preview”" unless a name is given,
    /// "typingMode" "instant", and the element's target with the centre of its frame (no point without
    /// a frame), or "platform" "macos" without an element.
    [[nodiscard]] static Activity typeStep(std::string_view text, const std::optional<std::string>& name,
                                           const std::optional<ElementSnapshot>& element);
    /// Points the step at a picked element: its target with the centre of its frame; a "click" or
    /// "hover" step whose name is empty or exactly "Click" / "Hover" is renamed after the element.
    static void setTarget(const ElementSnapshot& element, Activity& step);
    /// The step that opens an application: "Open <name>", "path" the name, "platform" "macos".
    [[nodiscard]] static Activity openAppStep(std::string_view name);
    /// The element's label, then " in " and its application name when it has one.
    [[nodiscard]] static std::string describe(const ElementSnapshot& element);

private:
    void addKey(const KeyDownInput& key);
    void addMouseDown(const MouseDownInput& press);
    void addScroll(const ScrollInput& scroll);
    void addTyped(const KeyDownInput& key);
    void appendHotkey(std::string key, KeyModifiers modifiers);

    std::vector<Activity> m_activities;
    std::optional<Typing> m_typing;
    std::optional<LastScroll> m_lastScroll;
    std::optional<LastClick> m_lastClick;
};

} // namespace vantrel
