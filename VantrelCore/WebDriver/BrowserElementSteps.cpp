// WebDriver/BrowserElementSteps.cpp: one try of an element step: the lookup, the readiness tests and every
// element step but the two list extractions.
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/WebDriver/BrowserStepsInternal.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

namespace vantrel {

namespace {

using Element = WebDriverSession::Element;
using Readers = WebDriverSession::StepReaders;
using Result = std::optional<std::string>;

constexpr std::string_view kDone = "done";
constexpr std::string_view kReady = "ready";
constexpr std::string_view kNullKey = "\uE000";
constexpr std::string_view kEscapeKey = "\uE00C";

std::string elementPath(const Element& element, std::string_view command) {
    return "/element/" + WebDriverSession::pathSegment(element.id) + "/" + std::string(command);
}

bool isTrue(std::string_view text) {
    return lowercased(text) == "true";
}

JSONValue pointerAction(std::string_view type, int button) {
    return JSONValue(JSONObject{{"type", type}, {"button", button}});
}

Result waitElement(WebDriverSession& session, const Element* element, const Readers& read) {
    const std::string state = read.text("state", read.text("waitFor", "visible"));
    if (state == "hidden") {
        if (element == nullptr || !session.displayed(*element, read.stop)) return std::string(kReady);
    } else if (state == "exists") {
        if (element != nullptr) return std::string(kReady);
    } else if (state == "enabled") {
        if (element != nullptr && session.enabled(*element, read.stop)) return std::string(kReady);
    } else if (state == "visible") {
        if (element != nullptr && session.displayed(*element, read.stop)) return std::string(kReady);
    } else {
        throw StepFailure("Unknown browser wait state.");
    }
    return std::nullopt;
}

Result uploadFile(WebDriverSession& session, const Element* element, const Readers& read) {
    if (element == nullptr) return std::nullopt;
    const std::string path = resolvedPath(read.text("filePath", ""));
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw StepFailure("Upload file does not exist.");
    // A hidden file input is the usual case behind a styled button, so neither shown nor enabled is asked.
    if (session.tag(*element, read.stop) != "input" ||
        session.attribute(*element, "type", read.stop) != "file")
        throw StepFailure("Upload requires one file input element.");
    session.sendKeys(*element, path, read.stop);
    return std::string(kDone);
}

void clearElement(WebDriverSession& session, const Element& element, std::stop_token stop) {
    (void)session.call("POST", elementPath(element, "clear"), std::nullopt, stop);
}

Result setValue(WebDriverSession& session, const Element& element, const Readers& read) {
    if (!session.enabled(element, read.stop)) return std::nullopt;
    clearElement(session, element, read.stop);
    session.sendKeys(element, read.text("value", ""), read.stop);
    return std::string(kDone);
}

Result setChecked(WebDriverSession& session, const Element& element, const Readers& read) {
    if (!session.enabled(element, read.stop)) return std::nullopt;
    if (session.tag(element, read.stop) != "input" ||
        session.attribute(element, "type", read.stop) != "checkbox")
        throw StepFailure("Browser Set Checked requires a checkbox input.");
    const bool wanted = isTrue(read.text("checked", "true"));
    if (session.selected(element, read.stop) != wanted) session.clickElement(element, read.stop);
    if (session.selected(element, read.stop) != wanted) throw StepFailure("Checkbox state did not change.");
    return std::string(kDone);
}

Result selectItem(WebDriverSession& session, const Element& element, const Readers& read) {
    if (session.tag(element, read.stop) != "select")
        throw StepFailure("Browser Select Item requires a select element.");
    const std::vector<Element> options = WebDriverSession::elements(
        session.call("POST", elementPath(element, "elements"),
                     JSONValue(JSONObject{{"using", "css selector"}, {"value", "option"}}), read.stop));
    const std::string wanted = read.text("value", "");
    const Element* match = nullptr;
    bool several = false;
    for (const Element& option : options) {
        std::optional<std::string> key;
        if (read.text("matchBy", "text") == "value") {
            key = session.call("GET", elementPath(option, "attribute/value"), std::nullopt, read.stop)
                      .stringValue();
        } else {
            key = session.text(option, read.stop);
        }
        if (key != wanted) continue;
        // A second match already decides the refusal; the remaining options need not be read.
        if (match != nullptr) {
            several = true;
            break;
        }
        match = &option;
    }
    if (match == nullptr || several) throw StepFailure("Selection must match exactly one option.");
    session.clickElement(*match, read.stop);
    if (!session.selected(*match, read.stop)) throw StepFailure("Option was not selected.");
    return std::string(kDone);
}

Result click(WebDriverSession& session, const Element& element, const Readers& read) {
    if (!session.enabled(element, read.stop)) return std::nullopt;
    const std::int64_t offsetX = read.number("offsetX", 0);
    const std::int64_t offsetY = read.number("offsetY", 0);
    const std::string button = read.text("button", read.text("clickType", "left"));
    std::vector<JSONValue> actions;
    if (button == "left" || button == "double") {
        for (int count = button == "double" ? 2 : 1; count > 0; --count) {
            actions.push_back(pointerAction("pointerDown", 0));
            actions.push_back(pointerAction("pointerUp", 0));
        }
    } else if (button == "right") {
        actions = {pointerAction("pointerDown", 2), pointerAction("pointerUp", 2)};
    } else {
        throw StepFailure("Browser clicks support left, double and right buttons.");
    }
    session.pointer(element, Point{static_cast<double>(offsetX), static_cast<double>(offsetY)}, actions,
                    read.stop);
    return std::string(kDone);
}

// The pieces of a "hotkeyAfter" text: split at every "+", "," and space, empty pieces dropped.
std::vector<std::string> hotkeyNames(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("+, ", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

Result typeText(WebDriverSession& session, const Activity& step, const Element& element,
                const Readers& read) {
    if (!session.enabled(element, read.stop)) return std::nullopt;
    // The mode is a word of the step's own, never a variable's.
    const std::string mode = WorkflowRunner::raw(step, "typingMode").value_or("instant");
    if (mode == "clipboard")
        throw StepFailure("Paste needs a focused desktop field. For Browser DOM use Type.");
    for (const std::string_view key : {"clearBefore", "clearBeforeType", "emptyField"}) {
        if (isTrue(read.text(key, "false"))) {
            clearElement(session, element, read.stop);
            break;
        }
    }
    const std::string text = read.text("text", read.text("value", read.text("keys", "")));
    if (mode == "type" || mode == "slow") {
        // Milliseconds throughout: the sleep saturates, so no delay overflows.
        const std::chrono::milliseconds delay(
            std::max<std::int64_t>(read.number("keyDelay", mode == "type" ? 20 : 200), 0));
        const std::string characters = decodeUTF8Lossy(text);
        const std::vector<std::size_t> boundaries = graphemeBoundaries(characters);
        for (std::size_t index = 0; index + 1 < boundaries.size(); ++index) {
            throwIfStopped(read.stop);
            if (index > 0) read.sleep(delay);
            session.sendKeys(element,
                             std::string_view(characters)
                                 .substr(boundaries[index], boundaries[index + 1] - boundaries[index]),
                             read.stop);
        }
    } else {
        session.sendKeys(element, text, read.stop);
    }
    if (const std::vector<std::string> names = hotkeyNames(read.text("hotkeyAfter", "")); !names.empty())
        session.sendKeys(element, WebDriverSession::chord(names) + std::string(kNullKey), read.stop);
    if (isTrue(read.text("deselectAfter", "false"))) session.keyActions(kEscapeKey, read.stop);
    return std::string(kDone);
}

Result readElement(WebDriverSession& session, const Element& element, const Readers& read) {
    const std::string attribute = read.text("attribute", "text");
    std::string output;
    if (attribute == "text") {
        output = session.text(element, read.stop);
    } else if (attribute == "value") {
        // A password read into a variable is marked sensitive before it is stored, so that neither its
        // variable event nor the logs show it.
        if (session.attribute(element, "type", read.stop) == "password") read.maskOutput();
        output = session.property(element, "value", read.stop).value_or("");
    } else if (attribute == "enabled") {
        output = session.enabled(element, read.stop) ? "true" : "false";
    } else {
        output = session.attribute(element, attribute, read.stop).value_or("");
    }
    return "value:" + output;
}

// The one element the selector matched, or null; a selector that matches more can never succeed.
const Element* singleMatch(const std::vector<Element>& found) {
    if (found.size() > 1) throw StepFailure("Browser selector is ambiguous. No element was chosen.");
    return found.empty() ? nullptr : &found.front();
}

// The steps that act on the one element matched: not yet while it is missing or not shown.
template <Result (*operation)(WebDriverSession&, const Activity&, const Element&, const Readers&)>
Result onShownElement(WebDriverSession& session, const Activity& step, const std::vector<Element>& found,
                      const Readers& read) {
    const Element* element = singleMatch(found);
    if (element == nullptr || !session.displayed(*element, read.stop)) return std::nullopt;
    return operation(session, step, *element, read);
}

template <Result (*operation)(WebDriverSession&, const Element&, const Readers&)>
Result withoutStep(WebDriverSession& session, const Activity&, const Element& element, const Readers& read) {
    return operation(session, element, read);
}

Result hover(WebDriverSession& session, const Element& element, const Readers& read) {
    session.pointer(element, Point{0, 0}, {}, read.stop);
    return std::string(kDone);
}

Result tableValue(WebDriverSession& session, const Element& element, const Readers& read) {
    return "value:" + browsersteps::extractTable(session, element, read);
}

Result notConnected(WebDriverSession&, const Element&, const Readers&) {
    throw StepFailure("Activity is not connected to the browser channel.");
}

Result listMatches(WebDriverSession& session, const Activity&, const std::vector<Element>& found,
                   const Readers& read) {
    return "value:" + browsersteps::listElements(session, found, read.stop);
}

// wait_element and upload_file take the one match or none.
template <Result (*operation)(WebDriverSession&, const Element*, const Readers&)>
Result onMatchOrNone(WebDriverSession& session, const Activity&, const std::vector<Element>& found,
                     const Readers& read) {
    return operation(session, singleMatch(found), read);
}

// An element step: its tries, each handing the matches to the type's part.
template <WebDriverSession::ElementTry elementTry>
Result elementStep(WebDriverSession& session, WorkflowRunner& runner, const Activity& step,
                   const RunScope& scope) {
    return browsersteps::runElementStep(session, runner, step, scope, elementTry);
}

constexpr browsersteps::SessionType kElementTypes[] = {
    {"find_elements", elementStep<listMatches>},
    {"wait_element", elementStep<onMatchOrNone<waitElement>>},
    {"upload_file", elementStep<onMatchOrNone<uploadFile>>},
    {"set_value", elementStep<onShownElement<withoutStep<setValue>>>},
    {"set_checked", elementStep<onShownElement<withoutStep<setChecked>>>},
    {"select_item", elementStep<onShownElement<withoutStep<selectItem>>>},
    {"extract_table", elementStep<onShownElement<withoutStep<tableValue>>>},
    {"click", elementStep<onShownElement<withoutStep<click>>>},
    {"type", elementStep<onShownElement<typeText>>},
    {"hover", elementStep<onShownElement<withoutStep<hover>>>},
    {"get_element", elementStep<onShownElement<withoutStep<readElement>>>},
    {"read_text", elementStep<onShownElement<withoutStep<readElement>>>},
};

} // namespace

std::optional<std::string> WebDriverSession::attempt(ElementTry operation, const Activity& step,
                                                     std::string_view selector, const StepReaders& readers) {
    return operation(*this, step, find(selector, readers.stop), readers);
}

std::span<const browsersteps::SessionType> browsersteps::elementTypes() {
    return kElementTypes;
}

const WebDriverSession::SessionStep browsersteps::unconnectedElementStep =
    elementStep<onShownElement<withoutStep<notConnected>>>;

} // namespace vantrel
