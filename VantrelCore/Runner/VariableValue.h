// Runner/VariableValue.h: the value of a run variable: a text, or a parsed form kept in its place that
// writes the text when something first reads it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel {

/// The value of a run variable, shared by the variable store and every variable event that reports it.
/// Either a text, or a parsed form kept in place of the text (a data table, say): a later step reads the
/// form without parsing, and the text is written from it the first time something reads the text, then
/// kept. Values can be whole tables of many megabytes, so copies share one immutable state: a copy costs
/// one reference count, whatever the size. A short text (the most common value: a count, an index, a
/// flag) is held in the value itself instead, where copying it costs no allocation either.
/// Thread: any; the const functions may be called on one value, and on its copies, from several threads
/// at once. The text of a kept form is written at most once; the mutex of the shared state guards that
/// one write.
class VariableValue {
public:
    /// Takes the next piece of a text; gives false to stop the writing early.
    using PieceSink = std::function<bool(std::string_view piece)>;

    /// A parsed form kept in place of a value's text. Never changes once made.
    /// Thread: any; its functions may be called from several threads at once.
    class Form {
    public:
        Form() = default;
        Form(const Form&) = delete;
        Form& operator=(const Form&) = delete;
        virtual ~Form() = default;
        /// Hands the form's text to `sink`, in order, in pieces that each hold whole UTF-8 characters,
        /// until the sink asks to stop. Gives false when it stopped early.
        virtual bool write(const PieceSink& sink) const = 0;
        /// The whole text: by default the pieces of `write`, joined.
        [[nodiscard]] virtual std::string text() const;
    };

    /// The start of a value, for showing it without writing the rest.
    struct Preview {
        std::string text; // the first bytes of the value, cut between two UTF-8 characters
        bool cut = false; // the value holds more than `text`
        bool operator==(const Preview&) const = default;
    };

    /// The empty text.
    VariableValue() = default;
    VariableValue(std::string text);
    VariableValue(const char* text);
    /// A value kept as `form` (not null); its text is written when first read.
    [[nodiscard]] static VariableValue kept(std::shared_ptr<const Form> form);
    /// A value kept as `form` (not null) whose text, written already, is `text`: exactly what the form
    /// writes.
    [[nodiscard]] static VariableValue kept(std::shared_ptr<const Form> form, std::string text);

    /// The text; for a kept form written on the first call (by whichever thread comes first) and kept.
    /// The reference lives as long as this value does (and, when the text is shared, as any copy).
    [[nodiscard]] const std::string& text() const;
    /// Hands the text to `sink` in pieces that each hold whole UTF-8 characters: the kept text in one
    /// piece once it is written, else straight from the form without keeping the whole text. Gives false
    /// when the sink stopped early.
    bool write(const PieceSink& sink) const;
    /// At most the first `maxBytes` bytes of the text, cut back to the start of a UTF-8 character that
    /// would not fit whole. A kept form writes only as much of its text as the preview needs.
    [[nodiscard]] Preview preview(std::size_t maxBytes) const;

    /// Whether the text is there to read without writing it: a plain text, or a kept form read already.
    [[nodiscard]] bool hasText() const;

    /// The kept form, null for a plain text.
    [[nodiscard]] const std::shared_ptr<const Form>& form() const;
    /// The kept form when it is a `T`, else null.
    template <typename T> [[nodiscard]] std::shared_ptr<const T> formAs() const {
        return std::dynamic_pointer_cast<const T>(form());
    }

    /// Equal texts (two copies of one value are equal without writing the text).
    friend bool operator==(const VariableValue& a, const VariableValue& b);

private:
    struct State;
    explicit VariableValue(std::shared_ptr<const State> state);

    // Texts up to this size fit the standard library's short-string buffer: copying them allocates nothing.
    static constexpr std::size_t kInlineBytes = 15;

    std::string m_text;                   // the text when there is no shared state
    std::shared_ptr<const State> m_state; // a longer text or a kept form, shared by every copy
};

} // namespace vantrel
