// Platform/Fake/FakeDesktopInput.cpp: the fake desktop's input sink, its listeners and the log as text.
#include "Platform/Fake/FakeDesktop.h"
#include "VantrelCore/Support/Numbers.h"

#include <algorithm>
#include <cstdlib>

namespace vantrel {

namespace {

[[nodiscard]] std::string pointText(Point point) {
    return numberText(point.x) + "," + numberText(point.y);
}

[[nodiscard]] std::string buttonName(MouseButton button) {
    switch (button) {
    case MouseButton::left:
        return "left";
    case MouseButton::right:
        return "right";
    case MouseButton::middle:
        return "middle";
    }
    return "left";
}

[[nodiscard]] std::string durationText(Clock::Duration duration) {
    if (duration % std::chrono::milliseconds(1) == Clock::Duration::zero()) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + "ms";
    }
    return shortestNumberText(std::chrono::duration<double, std::milli>(duration).count()) + "ms";
}

} // namespace

namespace {
// The line that a scroll step assumes, as the X11 sink turns pixels into wheel clicks.
constexpr int kPixelsPerWheelClick = 40;
} // namespace

PostResult FakeDesktop::post(const InputEvent& event) {
    const PostResult result = m_displayLost ? PostResult::lost
                              : postResult  ? postResult(event)
                                            : PostResult::posted;
    if (result == PostResult::lost) m_displayLost = true;
    if (result != PostResult::posted) return result;

    std::optional<ObservedInput> seen;
    const auto observed = [&](ObservedInput::Kind kind) {
        ObservedInput input;
        input.kind = kind;
        input.location = m_pointer;
        input.marker = vantrelEventMarker;
        return input;
    };
    if (const auto* move = std::get_if<MouseMoveEvent>(&event)) {
        m_pointer = move->location;
    } else if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
        m_pointer = button->location;
        std::erase(m_heldButtons, button->button);
        if (button->down) {
            m_heldButtons.push_back(button->button);
            seen = observed(ObservedInput::Kind::mouseDown);
            seen->button = button->button;
            seen->clickCount = button->clickState;
        }
    } else if (const auto* drag = std::get_if<MouseDragEvent>(&event)) {
        m_pointer = drag->location;
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        std::erase(m_heldKeys, key->keyCode);
        if (key->down) {
            m_heldKeys.push_back(key->keyCode);
            seen = observed(ObservedInput::Kind::keyDown);
            seen->keyCode = key->keyCode;
            seen->modifiers = key->modifiers;
        }
    } else if (const auto* text = std::get_if<TextEvent>(&event)) {
        std::erase(m_heldTexts, text->text);
        if (text->down) {
            m_heldTexts.push_back(text->text);
            seen = observed(ObservedInput::Kind::keyDown);
            seen->characters = text->text;
        }
    } else if (const auto* scroll = std::get_if<ScrollEvent>(&event)) {
        seen = observed(ObservedInput::Kind::scrollWheel);
        seen->pointDeltaX = scroll->horizontal;
        seen->pointDeltaY = scroll->vertical;
    }

    FakeLogEntry entry;
    entry.kind = FakeLogEntry::Kind::input;
    entry.at = m_elapsed;
    entry.event = event;
    addLog(std::move(entry));
    if (const auto* scroll = std::get_if<ScrollEvent>(&event)) turnWheel(*scroll);
    if (seen) deliver(*seen);
    return PostResult::posted;
}

void FakeDesktop::turnWheel(const ScrollEvent& scroll) {
    if (scroll.vertical == 0) return;
    FakeElement* window = windowAt(m_pointer);
    if (window == nullptr) return;
    for (FakeElement* under = deepestIn(*window, m_pointer); under != nullptr; under = under->m_parent) {
        if (!under->m_wheelEffect) continue;
        // A copy: the effect may script this element anew.
        const auto effect = under->m_wheelEffect;
        const int clicks = std::max(1, std::abs(scroll.vertical) / kPixelsPerWheelClick);
        for (int click = 0; click < clicks; ++click)
            effect(*under, scroll.vertical > 0 ? 1 : -1);
        return;
    }
}

void FakeDesktop::releaseAll() {
    if (m_displayLost) return;
    if (m_heldButtons.empty() && m_heldKeys.empty() && m_heldTexts.empty()) return;
    m_heldButtons.clear();
    m_heldKeys.clear();
    m_heldTexts.clear();
    FakeLogEntry entry;
    entry.kind = FakeLogEntry::Kind::release;
    entry.at = m_elapsed;
    addLog(std::move(entry));
}

bool FakeDesktop::awaitTaken() {
    if (m_displayLost || !m_tellsInputTaken) return false;
    logDesktop("input taken");
    return true;
}

std::vector<std::string> FakeDesktop::heldInput() const {
    std::vector<std::string> held;
    for (const MouseButton button : m_heldButtons)
        held.push_back(buttonName(button) + " button");
    for (const std::uint16_t key : m_heldKeys)
        held.push_back("key " + std::to_string(key));
    for (const std::string& text : m_heldTexts)
        held.push_back("text " + text);
    return held;
}

void FakeDesktop::userInput(const ObservedInput& input) {
    const std::lock_guard held(m_serviceMutex);
    ObservedInput fromUser = input;
    fromUser.marker = 0;
    deliver(fromUser);
}

void FakeDesktop::together(const std::function<void()>& changes) {
    const std::lock_guard held(m_serviceMutex);
    changes();
}

void FakeDesktop::deliver(const ObservedInput& input) {
    // A copy: a handler may stop listening.
    const auto listeners = m_listeners;
    for (const auto& [id, handler] : listeners)
        handler(input);
}

std::string FakeDesktop::describe(const InputEvent& event) {
    struct Visitor {
        std::string operator()(const MouseMoveEvent& move) const {
            return "move " + pointText(move.location);
        }
        std::string operator()(const MouseButtonEvent& button) const {
            return buttonName(button.button) + (button.down ? " down " : " up ") +
                   pointText(button.location) + " click " + std::to_string(button.clickState);
        }
        std::string operator()(const MouseDragEvent& drag) const {
            return buttonName(drag.button) + " drag " + pointText(drag.location);
        }
        std::string operator()(const KeyEvent& key) const {
            std::string text =
                std::string("key ") + (key.down ? "down " : "up ") + std::to_string(key.keyCode);
            std::string modifiers;
            if (key.modifiers.control) modifiers += "+ctrl";
            if (key.modifiers.alt) modifiers += "+alt";
            if (key.modifiers.shift) modifiers += "+shift";
            if (!modifiers.empty()) text += " " + modifiers.substr(1);
            return text;
        }
        std::string operator()(const TextEvent& text) const {
            return std::string("text ") + (text.down ? "down " : "up ") + text.text;
        }
        std::string operator()(const ScrollEvent& scroll) const {
            return "scroll v" + std::to_string(scroll.vertical) + " h" + std::to_string(scroll.horizontal);
        }
    };
    return std::visit(Visitor{}, event);
}

std::string FakeDesktop::line(const FakeLogEntry& entry) {
    switch (entry.kind) {
    case FakeLogEntry::Kind::input:
        return describe(entry.event);
    case FakeLogEntry::Kind::wait:
        return "wait " + durationText(entry.duration);
    case FakeLogEntry::Kind::release:
        return "release all";
    case FakeLogEntry::Kind::desktop:
        break;
    }
    return entry.text;
}

std::vector<std::string> FakeDesktop::logLines() const {
    std::vector<std::string> lines;
    lines.reserve(m_log.size());
    for (const FakeLogEntry& entry : m_log)
        lines.push_back(line(entry));
    return lines;
}

std::vector<std::string> FakeDesktop::logLines(FakeLogEntry::Kind kind) const {
    std::vector<std::string> lines;
    for (const FakeLogEntry& entry : m_log) {
        if (entry.kind == kind) lines.push_back(line(entry));
    }
    return lines;
}

} // namespace vantrel
