// Runner/VariableValue.cpp: a variable's value, its text written once from a kept form, and previews.
#include "VantrelCore/Runner/VariableValue.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <limits>
#include <mutex>
#include <utility>

namespace vantrel {

struct VariableValue::State {
    std::shared_ptr<const Form> form;
    mutable std::mutex mutex; // guards the one write of `text` from `form`
    mutable std::atomic<bool> written = false;
    mutable std::string text; // set before `written` turns true, never changed after
};

namespace {

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

std::string VariableValue::Form::text() const {
    std::string out;
    (void)write([&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

VariableValue::VariableValue(std::shared_ptr<const State> state)
    : m_state(std::move(state)) {}

VariableValue::VariableValue(std::string text) {
    if (text.size() <= kInlineBytes) {
        m_text = std::move(text);
        return;
    }
    auto state = std::make_shared<State>();
    state->text = std::move(text);
    state->written.store(true, std::memory_order_relaxed); // published by the shared_ptr hand-over
    m_state = std::move(state);
}

VariableValue::VariableValue(const char* text)
    : VariableValue(std::string(text)) {}

VariableValue VariableValue::kept(std::shared_ptr<const Form> form) {
    assert(form && "a kept value needs its form");
    auto state = std::make_shared<State>();
    state->form = std::move(form);
    return VariableValue(std::move(state));
}

VariableValue VariableValue::kept(std::shared_ptr<const Form> form, std::string text) {
    assert(form && "a kept value needs its form");
    auto state = std::make_shared<State>();
    state->form = std::move(form);
    state->text = std::move(text);
    state->written.store(true, std::memory_order_relaxed);
    return VariableValue(std::move(state));
}

const std::string& VariableValue::text() const {
    if (!m_state) return m_text;
    const State& state = *m_state;
    if (!state.written.load(std::memory_order_acquire)) {
        std::lock_guard lock(state.mutex);
        if (!state.written.load(std::memory_order_relaxed)) {
            state.text = state.form->text();
            state.written.store(true, std::memory_order_release);
        }
    }
    return state.text;
}

bool VariableValue::hasText() const {
    return !m_state || m_state->written.load(std::memory_order_acquire);
}

bool VariableValue::write(const PieceSink& sink) const {
    if (!m_state) return m_text.empty() || sink(m_text);
    if (m_state->written.load(std::memory_order_acquire)) return sink(m_state->text);
    return m_state->form->write(sink);
}

VariableValue::Preview VariableValue::preview(std::size_t maxBytes) const {
    // One byte beyond the bound tells a text of exactly `maxBytes` from a longer one, and whether the
    // last character kept is whole.
    const std::size_t wanted = maxBytes == std::numeric_limits<std::size_t>::max() ? maxBytes : maxBytes + 1;
    Preview preview;
    (void)write([&](std::string_view piece) {
        preview.text.append(piece.substr(0, wanted - preview.text.size()));
        return preview.text.size() < wanted;
    });
    if (preview.text.size() <= maxBytes) return preview;
    std::size_t end = maxBytes;
    while (end > 0 && isContinuationByte(preview.text[end]))
        --end;
    preview.text.resize(end);
    preview.cut = true;
    return preview;
}

const std::shared_ptr<const VariableValue::Form>& VariableValue::form() const {
    static const std::shared_ptr<const Form> kNone;
    return m_state ? m_state->form : kNone;
}

bool operator==(const VariableValue& a, const VariableValue& b) {
    if (a.m_state && a.m_state == b.m_state) return true;
    return a.text() == b.text();
}

} // namespace vantrel
