// Platform/MacDriverDialogs.cpp: dialogs of the dialog steps, the breakpoint pause and their modal alerts.
#include "Platform/MacDriver.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"

#include <cmath>
#include <cstddef>

namespace vantrel {

namespace {

constexpr std::size_t kPauseVariableLimit = 20;
constexpr std::size_t kPauseValueLimit = 80;

[[nodiscard]] AlertStyle alertStyle(std::string_view icon) {
    if (icon == "error") return AlertStyle::critical;
    if (icon == "warning") return AlertStyle::warning;
    return AlertStyle::informational;
}

// Each word's first character upper-cased and the rest lower-cased, words separated by white space.
[[nodiscard]] std::string capitalizedWords(std::string_view text) {
    std::string result;
    bool atWordStart = true;
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view character = text.substr(bounds[i], bounds[i + 1] - bounds[i]);
        const bool isSpace = isBlank(character);
        if (isSpace) {
            result += character;
        } else {
            result += atWordStart ? uppercased(character) : lowercased(character);
        }
        atWordStart = isSpace;
    }
    return result;
}

[[nodiscard]] std::string buttonTitle(const std::string& value) {
    if (value == "ok") return "OK";
    if (value == "cancel") return "Cancel";
    if (value == "yes") return "Yes";
    if (value == "no") return "No";
    return capitalizedWords(value);
}

[[nodiscard]] AlertField inputField(const DialogRequest& request) {
    AlertField field;
    if (request.kind == "password") {
        field.kind = AlertField::Kind::secure;
        field.text = request.defaultValue;
    } else if (request.kind == "dropdown") {
        field.kind = AlertField::Kind::popUp;
        field.height = 26;
        field.items = request.options;
        // The first item of that title is the one selected, as a pop-up selects by title.
        for (const std::string& option : request.options) {
            if (option == request.defaultValue) {
                field.selected = option;
                break;
            }
        }
    } else {
        field.text = request.defaultValue;
        if (request.kind == "number") field.placeholder = "Number";
    }
    return field;
}

} // namespace

AlertAnswer MacDriver::presentModal(Alert alert, std::stop_token stop) {
    Dialogs& dialogs = m_desktop.dialogs;
    const bool wasHidden = dialogs.isProgramHidden();
    dialogs.activateProgram();
    alert.floating = true;
    // The steps after the dialog act on other applications, so the program goes back into hiding
    // however the alert ended.
    struct HideAgain {
        Dialogs& dialogs;
        bool wasHidden;
        ~HideAgain() {
            if (wasHidden) dialogs.hideProgram();
        }
    } hideAgain{dialogs, wasHidden};
    return dialogs.runAlert(alert, stop);
}

std::optional<std::string> MacDriver::prompt(const DialogRequest& request, std::stop_token stop) {
    Alert alert;
    alert.title = request.title;
    alert.message = request.message;
    alert.style = alertStyle(request.icon);
    if (request.kind == "message") {
        for (const std::string& value : request.buttons)
            alert.buttons.push_back(buttonTitle(value));
        const AlertAnswer answer = presentModal(alert, stop);
        if (request.buttons.empty()) return std::nullopt;
        if (answer.button >= 0 && static_cast<std::size_t>(answer.button) < request.buttons.size())
            return request.buttons[static_cast<std::size_t>(answer.button)];
        return request.buttons.back();
    }
    alert.field = inputField(request);
    alert.buttons = {"Submit", "Stop run"};
    while (true) {
        const AlertAnswer answer = presentModal(alert, stop);
        if (answer.button != 0) return std::nullopt;
        if (request.kind != "number") return answer.value;
        const auto number = numberFromUntrimmedText(answer.value);
        if (number && std::isfinite(*number)) return answer.value;
        // Built from the request's own message each time, so the hint is never repeated.
        alert.message = request.message + "\n\nEnter a number.";
        alert.field->text = answer.value;
    }
}

bool MacDriver::pause(std::string_view stepName, std::string_view prompt, const VariableList& variables,
                      std::stop_token stop) {
    Alert alert;
    alert.title = "Paused: " + std::string(stepName);
    alert.message = std::string(prompt);
    if (!variables.empty()) {
        alert.message += "\n\nVariables:";
        for (std::size_t i = 0; i < variables.size() && i < kPauseVariableLimit; ++i) {
            const auto& [name, value] = variables[i];
            std::string shown = value;
            if (graphemeCount(value) > kPauseValueLimit)
                shown = graphemeSlice(value, 0, kPauseValueLimit) + "\u2026";
            alert.message += "\n" + name + " = " + shown;
        }
    }
    alert.buttons = {"Continue", "Stop run"};
    return presentModal(alert, stop).button == 0;
}

} // namespace vantrel
