// Platform/Dialogs.h: modal alerts and the program's own visibility, served by the thread that owns the UI.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vantrel {

/// How an alert presents itself (its icon).
enum class AlertStyle { informational, warning, critical };

/// The one input field an alert may hold, below its texts.
struct AlertField {
    enum class Kind { text, secure, popUp };
    Kind kind = Kind::text;
    double width = 300;
    double height = 24;
    std::string text;                    // text and secure fields: the initial content
    std::string placeholder;             // text fields
    std::vector<std::string> items;      // pop-up: its items in order
    std::optional<std::string> selected; // pop-up: the item selected first (none when no item has it)
    bool operator==(const AlertField&) const = default;
};

/// A modal alert: a title, an informative message, buttons from left to right in reading order (the
/// first is the default), and an optional field that takes the keyboard.
struct Alert {
    std::string title;
    std::string message;
    AlertStyle style = AlertStyle::informational;
    std::vector<std::string> buttons;
    std::optional<AlertField> field;
    /// Above normal windows of every application.
    bool floating = false;
    bool operator==(const Alert&) const = default;
};

/// How an alert ended: the pressed button's index (-1 when it was closed another way) and the field's
/// content (the text, or the pop-up's selected title, empty when none is selected).
struct AlertAnswer {
    int button = -1;
    std::string value;
    bool operator==(const AlertAnswer&) const = default;
};

/// The program's alerts and its shown or hidden state. Thread: any; a backend runs everything on the
/// thread that owns the program's windows and blocks the caller meanwhile.
class Dialogs {
public:
    Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    virtual ~Dialogs() = default;

    /// Whether the program's windows are hidden (as during a run with desktop steps).
    [[nodiscard]] virtual bool isProgramHidden() = 0;
    /// Brings the program to the front so that its alert takes the keyboard.
    virtual void activateProgram() = 0;
    /// Hides the program's windows again.
    virtual void hideProgram() = 0;
    /// Shows the alert and waits until the user dismisses it. When the token is stopped first, the
    /// alert is closed and `Cancelled` thrown.
    virtual AlertAnswer runAlert(const Alert& alert, std::stop_token stop) = 0;
};

} // namespace vantrel
