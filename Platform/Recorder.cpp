// Platform/Recorder.cpp: the recording keys, the lookups of each input and the assembler under the lock.
#include "Platform/Recorder.h"

#include "Platform/Clock.h"
#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Support/MainQueue.h"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

constexpr std::uint16_t kF5KeyCode = 96;
constexpr std::uint16_t kF6KeyCode = 97;
// A continuous scroll keeps the element found for its first event while events come this close.
constexpr double kScrollElementReuse = 0.9;
// A key's text is taken as at most this many UTF-16 units, as the desktop's key events carry it.
constexpr std::size_t kKeyTextUnits = 8;

[[nodiscard]] KeyModifiers modifiersOf(const InputModifiers& modifiers) {
    std::uint32_t raw = 0;
    if (modifiers.control) raw |= KeyModifiers::controlRaw;
    if (modifiers.alt) raw |= KeyModifiers::optionRaw;
    if (modifiers.shift) raw |= KeyModifiers::shiftRaw;
    return KeyModifiers{raw};
}

// The first UTF-16 units of well-formed UTF-8 text, never ending inside a code point.
[[nodiscard]] std::string firstUnits(std::string_view text, std::size_t limit) {
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > limit || at + length > text.size()) break;
        units += width;
        at += length;
    }
    return std::string(text.substr(0, at));
}

} // namespace

Recorder::Recorder(const Desktop& desktop, MainQueue& mainQueue)
    : m_desktop(desktop)
    , m_inspector(desktop)
    , m_mainQueue(mainQueue)
    , m_ownPid(desktop.workspace.ownProcessId()) {}

Recorder::~Recorder() {
    m_tap.reset();
}

void Recorder::setPaused(bool paused) {
    const std::lock_guard lock(m_mutex);
    m_paused = paused;
}

bool Recorder::start() {
    // The earlier listen ends first, so that nothing of it reaches the new recording.
    m_tap.reset();
    {
        const std::lock_guard lock(m_mutex);
        m_assembler = RecordingAssembler();
        m_paused = false;
    }
    m_lastScrollElement.reset();
    auto tap = std::make_unique<EventTap>(
        m_desktop.inputSource,
        std::initializer_list<ObservedInput::Kind>{
            ObservedInput::Kind::mouseDown, ObservedInput::Kind::keyDown, ObservedInput::Kind::scrollWheel},
        [this](const ObservedInput& input) { handle(input); });
    if (!tap->start()) return false;
    m_tap = std::move(tap);
    return true;
}

void Recorder::insert(Activity step) {
    std::size_t count = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_assembler.append(std::move(step));
        count = m_assembler.activities().size();
    }
    queue([count](Recorder& recorder) {
        if (recorder.onChange) recorder.onChange(count);
    });
}

std::vector<Activity> Recorder::stop() {
    // Joins the listening thread: an input it is handling is in the assembler before the steps are taken.
    m_tap.reset();
    const std::lock_guard lock(m_mutex);
    return m_assembler.finish();
}

void Recorder::queue(std::function<void(Recorder&)> call) {
    m_mainQueue.async(m_guard.bind(std::move(call)));
}

void Recorder::handle(const ObservedInput& input) {
    // The event's own time: the lookups of earlier events may have kept it waiting, and double clicks
    // and scroll runs are told by the time between the events themselves.
    const double time = input.time
                            ? *input.time
                            : std::chrono::duration<double>(m_desktop.clock.now().time_since_epoch()).count();
    if (input.kind == ObservedInput::Kind::keyDown) {
        if (input.keyCode == kF6KeyCode) {
            queue([](Recorder& recorder) {
                if (recorder.onStopKey) recorder.onStopKey();
            });
            return;
        }
        if (input.keyCode == kF5KeyCode) {
            queue([](Recorder& recorder) {
                if (recorder.onPauseKey) recorder.onPauseKey();
            });
            return;
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        if (m_paused) return;
    }
    // The lookups run outside the lock: they may take as long as the application takes to answer.
    std::optional<RawInput> raw = rawInput(input, time);
    if (!raw) return;
    std::size_t count = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_assembler.add(*raw);
        count = m_assembler.activities().size();
    }
    queue([count](Recorder& recorder) {
        if (recorder.onChange) recorder.onChange(count);
    });
}

std::optional<RawInput> Recorder::rawInput(const ObservedInput& input, double time) {
    switch (input.kind) {
    case ObservedInput::Kind::mouseDown: {
        std::optional<ElementSnapshot> element = m_inspector.snapshot(input.location);
        // The program's own windows are not recorded.
        if (element && element->pid == m_ownPid) return std::nullopt;
        return MouseDownInput{input.location, input.button, input.clickCount, std::move(element), time};
    }
    case ObservedInput::Kind::keyDown: {
        // Typing into the program's own windows (its entry form) is not recorded.
        if (m_inspector.focusedApplicationPid() == m_ownPid) return std::nullopt;
        std::optional<std::string> characters;
        if (input.characters && !input.characters->empty())
            characters = firstUnits(*input.characters, kKeyTextUnits);
        // The name first: it is known without the application, and the lookup may wait for it.
        std::optional<std::string> identity = m_desktop.accessibility.focusIdentity();
        FocusLookup focus = m_inspector.lookUpFocusedElement();
        KeyDownInput key{input.keyCode, std::move(characters), modifiersOf(input.modifiers),
                         std::move(focus.element), time};
        key.focusUnknown = focus.failed;
        key.focusIdentity = std::move(identity);
        return key;
    }
    case ObservedInput::Kind::scrollWheel: {
        std::optional<ElementSnapshot> element;
        if (m_lastScrollElement && time - m_lastScrollElement->time < kScrollElementReuse) {
            element = m_lastScrollElement->element;
        } else {
            element = m_inspector.snapshot(input.location);
        }
        m_lastScrollElement = ScrollElement{element, time};
        if (element && element->pid == m_ownPid) return std::nullopt;
        return ScrollInput{
            input.location,
            Point{static_cast<double>(input.lineDeltaX), static_cast<double>(input.lineDeltaY)},
            Point{input.pointDeltaX, input.pointDeltaY}, std::move(element), time};
    }
    }
    return std::nullopt;
}

} // namespace vantrel
