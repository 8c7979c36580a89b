// tests/TestSupport/FakeDriver.cpp: the scripted automation driver of the tests.
#include "TestSupport/FakeDriver.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"

#include <condition_variable>
#include <fstream>

namespace vantrel::testsupport {

namespace {

std::string number(double value) {
    return numberText(value);
}
std::string boolean(bool value) {
    return value ? "true" : "false";
}
std::string optionalText(const std::optional<std::string>& text) {
    return text ? *text : "-";
}
std::string point(Point p) {
    return number(p.x) + " " + number(p.y);
}
std::string rect(const Rect& r) {
    return number(r.x) + " " + number(r.y) + " " + number(r.width) + " " + number(r.height);
}
std::string element(const ElementSnapshot& snapshot) {
    return optionalText(snapshot.title);
}

template <typename T> T takeFront(std::deque<T>& answers, T fallback) {
    if (answers.empty()) return fallback;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

std::vector<std::string> FakeDriver::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void FakeDriver::appendCall(std::string line) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(line));
}

std::vector<DialogRequest> FakeDriver::promptRequests() const {
    std::lock_guard lock(m_mutex);
    return m_promptRequests;
}

std::vector<AutomationDriver::VariableList> FakeDriver::pausedVariables() const {
    std::lock_guard lock(m_mutex);
    return m_pausedVariables;
}

void FakeDriver::record(std::string_view operation, std::vector<std::string> arguments,
                        const std::stop_token& stop) {
    std::string line(operation);
    line += '(';
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line += ", ";
        line += arguments[i];
    }
    line += ')';
    appendCall(std::move(line));
    if (onCall) onCall(operation);
    if (const auto failure = failures.find(operation); failure != failures.end())
        throw StepFailure(failure->second);
    if (blockUntilStopped.contains(operation)) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait(lock, stop, [] { return false; });
        throw Cancelled{};
    }
}

std::optional<ResolvedTarget> FakeDriver::resolve(const ElementSnapshot& target, double timeout,
                                                  std::stop_token stop) {
    record("resolve", {element(target), number(timeout)}, stop);
    return takeFront(resolveAnswers, std::optional<ResolvedTarget>());
}

bool FakeDriver::activate(const std::optional<std::string>& bundleId,
                          const std::optional<std::string>& appName, std::stop_token stop) {
    record("activate", {optionalText(bundleId), optionalText(appName)}, stop);
    return takeFront(activateAnswers, activateAnswer);
}

void FakeDriver::click(Point at, MouseButton button, bool doubleClick, std::stop_token stop) {
    record("click", {point(at), std::string(mouseButtonText(button)), boolean(doubleClick)}, stop);
}

void FakeDriver::move(Point to, std::stop_token stop) {
    record("move", {point(to)}, stop);
}

void FakeDriver::type(std::string_view text, double perCharacterDelay, std::stop_token stop) {
    record("type", {std::string(text), number(perCharacterDelay)}, stop);
}

void FakeDriver::press(const KeyChord& chord, std::stop_token stop) {
    record("press", {chord.text()}, stop);
}

void FakeDriver::scroll(Point at, std::string_view direction, double pixels, std::stop_token stop) {
    record("scroll", {point(at), std::string(direction), number(pixels)}, stop);
}

void FakeDriver::openApplication(std::string_view application, const std::vector<std::string>& arguments,
                                 std::stop_token stop) {
    std::vector<std::string> fields{std::string(application)};
    fields.insert(fields.end(), arguments.begin(), arguments.end());
    record("openApplication", std::move(fields), stop);
}

void FakeDriver::closeApplication(const std::optional<std::string>& processName,
                                  const std::optional<std::string>& windowTitle, bool force,
                                  std::stop_token stop) {
    record("closeApplication", {optionalText(processName), optionalText(windowTitle), boolean(force)}, stop);
}

bool FakeDriver::activateWindow(std::string_view title, std::string_view match, std::stop_token stop) {
    record("activateWindow", {std::string(title), std::string(match)}, stop);
    return takeFront(activateWindowAnswers, activateWindowAnswer);
}

bool FakeDriver::windowExists(std::string_view title, std::string_view match, std::stop_token stop) {
    record("windowExists", {std::string(title), std::string(match)}, stop);
    return takeFront(windowExistsAnswers, windowExistsAnswer);
}

void FakeDriver::openURL(std::string_view url, std::stop_token stop) {
    record("openURL", {std::string(url)}, stop);
}

std::string FakeDriver::clipboardText() {
    record("clipboardText", {}, {});
    return clipboard;
}

void FakeDriver::setClipboardText(std::string_view text) {
    record("setClipboardText", {std::string(text)}, {});
    clipboard = std::string(text);
}

void FakeDriver::showMessage(std::string_view title, std::string_view message, std::stop_token stop) {
    record("showMessage", {std::string(title), std::string(message)}, stop);
}

std::optional<ElementInfo> FakeDriver::elementInfo(const ElementSnapshot& target, double timeout,
                                                   std::stop_token stop) {
    record("elementInfo", {element(target), number(timeout)}, stop);
    return takeFront(elementInfoAnswers, std::optional<ElementInfo>());
}

void FakeDriver::setValue(const ElementSnapshot& target, std::string_view value, double timeout,
                          std::stop_token stop) {
    record("setValue", {element(target), std::string(value), number(timeout)}, stop);
}

void FakeDriver::setChecked(const ElementSnapshot& target, bool checked, double timeout,
                            std::stop_token stop) {
    record("setChecked", {element(target), boolean(checked), number(timeout)}, stop);
}

void FakeDriver::selectItem(const ElementSnapshot& target, std::string_view item, double timeout,
                            std::stop_token stop) {
    record("selectItem", {element(target), std::string(item), number(timeout)}, stop);
}

void FakeDriver::drag(Point from, Point to, double duration, std::stop_token stop) {
    record("drag", {point(from), point(to), number(duration)}, stop);
}

void FakeDriver::windowAction(std::string_view title, std::string_view action, const Rect& frame,
                              std::stop_token stop) {
    record("windowAction", {std::string(title), std::string(action), rect(frame)}, stop);
}

void FakeDriver::screenshot(const ScreenshotRegion& region, const std::string& path, std::stop_token stop) {
    std::string where = region.kind == ScreenshotRegion::Kind::rect         ? "rect " + rect(region.area)
                        : region.kind == ScreenshotRegion::Kind::fullscreen ? "fullscreen"
                                                                            : "activeWindow";
    record("screenshot", {std::move(where), path}, stop);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << kScreenshotBytes;
    file.close();
    if (!file) throw StepFailure("The fake screenshot could not be written to " + path + ".");
}

std::vector<OCRWord> FakeDriver::recognizeText(const std::string& imagePath, std::string_view language,
                                               std::stop_token stop) {
    record("recognizeText", {imagePath, std::string(language)}, stop);
    return recognizedWords;
}

Credential FakeDriver::credential(std::string_view name, std::stop_token stop) {
    record("credential", {std::string(name)}, stop);
    const auto found = credentials.find(name);
    if (found == credentials.end())
        throw StepFailure("Credential '" + std::string(name) + "' was not found.");
    return found->second;
}

std::optional<std::string> FakeDriver::prompt(const DialogRequest& request, std::stop_token stop) {
    {
        std::lock_guard lock(m_mutex);
        m_promptRequests.push_back(request);
    }
    record("prompt", {request.title, request.kind}, stop);
    return takeFront(promptAnswers, std::optional<std::string>(""));
}

bool FakeDriver::pause(std::string_view stepName, std::string_view prompt, const VariableList& variables,
                       std::stop_token stop) {
    {
        std::lock_guard lock(m_mutex);
        m_pausedVariables.push_back(variables);
    }
    record("pause", {std::string(stepName), std::string(prompt)}, stop);
    return takeFront(pauseAnswers, true);
}

} // namespace vantrel::testsupport
