// Platform/Qt/RecordEntryView.h: the form in which the user records a typed text or a variable.
#pragma once

#include "Platform/Qt/RecordEntryLogic.h"
#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;

namespace vantrel {

class VantrelButton;
class VantrelTextField;

/// The entry form: a Text/Variable switch, the mode's title, note and fields, and the submit and
/// Cancel buttons, 460 wide in the built-in dark palette. Return submits while submitting is possible
/// (Shift+Return starts a new line in the text); Esc cancels. `onDone` gets the result of a submit, or
/// nothing for a cancel, once: after its answer the form reports nothing more. Every form starts empty.
/// Thread: GUI thread.
class RecordEntryView : public QWidget {
    Q_OBJECT

public:
    using Done = std::function<void(std::optional<RecordEntryResult>)>;

    RecordEntryView(bool variableMode, std::vector<std::string> knownVariables, Done onDone,
                    QWidget* parent = nullptr);

    /// What the form holds now.
    [[nodiscard]] const RecordEntryForm& form() const { return m_form; }
    /// Switches the mode as the Text/Variable switch does.
    void setVariableMode(bool variableMode);
    /// Reports the form's result when it can submit; nothing happens otherwise.
    void submit();
    /// Reports nothing: the user cancelled.
    void cancel();
    /// Whether the form has given its answer.
    [[nodiscard]] bool hasAnswered() const { return !m_onDone; }

    [[nodiscard]] VantrelButton* submitButton() const { return m_submit; }
    [[nodiscard]] VantrelButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] VantrelTextField* textField() const { return m_textField; }
    [[nodiscard]] VantrelTextField* nameField() const { return m_nameField; }
    [[nodiscard]] VantrelTextField* valueField() const { return m_valueField; }
    /// The quick-choice buttons, in order.
    [[nodiscard]] const std::vector<VantrelButton*>& quickChoiceButtons() const { return m_choices; }
    [[nodiscard]] QLabel* nameWarning() const { return m_warning; }
    /// The title of the mode shown.
    [[nodiscard]] QString title() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void focusField();
    /// Return and Esc wherever the focus is in the form; true when the key was one of them.
    bool handleKey(const QKeyEvent& key);
    void report(std::optional<RecordEntryResult> result);
    void refresh();

    Palette m_palette;
    Done m_onDone;
    RecordEntryForm m_form;
    QAbstractButton* m_textMode = nullptr;
    QAbstractButton* m_variableMode = nullptr;
    QWidget* m_textPage = nullptr;
    QWidget* m_variablePage = nullptr;
    QLabel* m_textTitle = nullptr;
    QLabel* m_variableTitle = nullptr;
    VantrelTextField* m_textField = nullptr;
    VantrelTextField* m_nameField = nullptr;
    VantrelTextField* m_valueField = nullptr;
    std::vector<VantrelButton*> m_choices;
    QLabel* m_warning = nullptr;
    VantrelButton* m_submit = nullptr;
    VantrelButton* m_cancel = nullptr;
};

} // namespace vantrel
