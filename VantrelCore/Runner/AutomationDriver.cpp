// Runner/AutomationDriver.cpp: element attributes and the defaults of the optional driver operations.
#include "VantrelCore/Runner/AutomationDriver.h"

#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <string>

namespace vantrel {

std::string ElementInfo::attribute(std::string_view name) const {
    const std::string elementText = value && !value->empty() ? *value : title.value_or("");
    const std::string lower = lowercased(name);
    const auto is = [&](std::initializer_list<std::string_view> names) {
        for (const auto candidate : names) {
            if (lower == candidate) return true;
        }
        return false;
    };
    if (is({"text", "value"})) return elementText;
    if (is({"name", "title"})) return title.value_or("");
    if (is({"automationid", "auto_id", "automation_id", "identifier"})) return identifier.value_or("");
    if (is({"controltype", "control_type", "role"})) return role.value_or("");
    if (is({"classname", "class_name", "subrole"})) return subrole.value_or("");
    if (is({"processid", "process_id"})) return std::to_string(processId);
    if (is({"windowtitle", "window_title"})) return windowTitle.value_or("");
    if (is({"helptext", "help_text", "description"})) return descriptionText.value_or("");
    if (is({"enabled"})) return enabled ? "True" : "False";
    return elementText;
}

std::optional<ElementInfo> AutomationDriver::elementInfo(const ElementSnapshot&, double, std::stop_token) {
    throw StepFailure("Reading elements is not available here.");
}

void AutomationDriver::setValue(const ElementSnapshot&, std::string_view, double, std::stop_token) {
    throw StepFailure("Set Value is not available here.");
}

void AutomationDriver::setChecked(const ElementSnapshot&, bool, double, std::stop_token) {
    throw StepFailure("Set Checked is not available here.");
}

void AutomationDriver::selectItem(const ElementSnapshot&, std::string_view, double, std::stop_token) {
    throw StepFailure("Select Item is not available here.");
}

void AutomationDriver::drag(Point, Point, double, std::stop_token) {
    throw StepFailure("Drag is not available here.");
}

void AutomationDriver::windowAction(std::string_view, std::string_view, const Rect&, std::stop_token) {
    throw StepFailure("Window actions are not available here.");
}

void AutomationDriver::screenshot(const ScreenshotRegion&, const std::string&, std::stop_token) {
    throw StepFailure("Screenshots are not available here.");
}

std::vector<OCRWord> AutomationDriver::recognizeText(const std::string&, std::string_view, std::stop_token) {
    throw StepFailure("Text recognition is not available here.");
}

Credential AutomationDriver::credential(std::string_view, std::stop_token) {
    throw StepFailure("Credentials are not available here.");
}

std::optional<std::string> AutomationDriver::prompt(const DialogRequest&, std::stop_token) {
    throw StepFailure("Dialogs are not available here.");
}

bool AutomationDriver::pause(std::string_view, std::string_view, const VariableList&, std::stop_token) {
    return true;
}

} // namespace vantrel
