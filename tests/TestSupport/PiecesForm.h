// tests/TestSupport/PiecesForm.h: a kept value form that writes a given text in given pieces, and counts.
#pragma once

#include "VantrelCore/Runner/VariableValue.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::testsupport {

/// A kept form whose text is its pieces joined. Counts how often its whole text was written and how many
/// pieces it has handed out, so a test sees what a reader of the value made it do.
/// Thread: any.
class PiecesForm : public VariableValue::Form {
public:
    explicit PiecesForm(std::vector<std::string> pieces)
        : m_pieces(std::move(pieces)) {}
    explicit PiecesForm(std::string text)
        : m_pieces{std::move(text)} {}

    bool write(const VariableValue::PieceSink& sink) const override {
        for (const std::string& piece : m_pieces) {
            ++m_piecesWritten;
            if (!sink(piece)) return false;
        }
        return true;
    }
    [[nodiscard]] std::string text() const override {
        ++m_wholeTexts;
        return Form::text();
    }

    [[nodiscard]] int wholeTexts() const { return m_wholeTexts; }
    [[nodiscard]] int piecesWritten() const { return m_piecesWritten; }

private:
    std::vector<std::string> m_pieces;
    mutable std::atomic<int> m_wholeTexts = 0;
    mutable std::atomic<int> m_piecesWritten = 0;
};

} // namespace vantrel::testsupport
