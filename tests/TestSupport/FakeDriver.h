// tests/TestSupport/FakeDriver.h: a scripted automation driver that records every call in order.
#pragma once

#include "VantrelCore/Runner/AutomationDriver.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// Records each call as one line, "name(arg, arg, ...)", and answers from its script. Extend the
/// script members as new steps need them. Thread: any; `m_mutex` guards `calls`.
class FakeDriver : public AutomationDriver {
public:
    /// Operation name -> message of the StepFailure that the operation throws (after recording). A
    /// failing "recognizeText" fails after a capture has been written, a failing "screenshot" before.
    std::map<std::string, std::string, std::less<>> failures;
    /// Operations that wait until the run's stop token is stopped and then throw Cancelled.
    std::set<std::string, std::less<>> blockUntilStopped;
    /// Called with the operation's name after the call is recorded, before failing or blocking.
    std::function<void(std::string_view operation)> onCall;

    /// Answers used in order; once they run out: pause true, resolve/elementInfo absent, prompt "",
    /// activate/activateWindow/windowExists the single answer below.
    std::deque<bool> pauseAnswers;
    std::deque<std::optional<ResolvedTarget>> resolveAnswers;
    std::deque<std::optional<ElementInfo>> elementInfoAnswers;
    std::deque<std::optional<std::string>> promptAnswers;
    std::deque<bool> activateAnswers;
    std::deque<bool> activateWindowAnswers;
    std::deque<bool> windowExistsAnswers;
    bool activateAnswer = true;
    bool activateWindowAnswer = true;
    bool windowExistsAnswer = true;
    std::string clipboard;
    std::map<std::string, Credential, std::less<>> credentials;
    std::vector<OCRWord> recognizedWords;

    /// The bytes `screenshot` writes at the path it is given: the start of a PNG file.
    static constexpr std::string_view kScreenshotBytes = "\x89PNG\r\n\x1a\n";

    /// The calls so far, in order.
    [[nodiscard]] std::vector<std::string> calls() const;
    /// Adds a line to the calls as if it were one, so that waits and other happenings show in order
    /// among the driver calls (TestClock adds "sleep(N)").
    void appendCall(std::string line);
    /// The request of each prompt, in order.
    [[nodiscard]] std::vector<DialogRequest> promptRequests() const;
    /// The variables shown by each pause, in order.
    [[nodiscard]] std::vector<VariableList> pausedVariables() const;

    std::optional<ResolvedTarget> resolve(const ElementSnapshot& element, double timeout,
                                          std::stop_token stop) override;
    bool activate(const std::optional<std::string>& bundleId, const std::optional<std::string>& appName,
                  std::stop_token stop) override;
    void click(Point at, MouseButton button, bool doubleClick, std::stop_token stop) override;
    void move(Point to, std::stop_token stop) override;
    void type(std::string_view text, double perCharacterDelay, std::stop_token stop) override;
    void press(const KeyChord& chord, std::stop_token stop) override;
    void scroll(Point at, std::string_view direction, double pixels, std::stop_token stop) override;
    void openApplication(std::string_view application, const std::vector<std::string>& arguments,
                         std::stop_token stop) override;
    void closeApplication(const std::optional<std::string>& processName,
                          const std::optional<std::string>& windowTitle, bool force,
                          std::stop_token stop) override;
    bool activateWindow(std::string_view title, std::string_view match, std::stop_token stop) override;
    bool windowExists(std::string_view title, std::string_view match, std::stop_token stop) override;
    void openURL(std::string_view url, std::stop_token stop) override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view text) override;
    void showMessage(std::string_view title, std::string_view message, std::stop_token stop) override;
    std::optional<ElementInfo> elementInfo(const ElementSnapshot& element, double timeout,
                                           std::stop_token stop) override;
    void setValue(const ElementSnapshot& element, std::string_view value, double timeout,
                  std::stop_token stop) override;
    void setChecked(const ElementSnapshot& element, bool checked, double timeout,
                    std::stop_token stop) override;
    void selectItem(const ElementSnapshot& element, std::string_view item, double timeout,
                    std::stop_token stop) override;
    void drag(Point from, Point to, double duration, std::stop_token stop) override;
    void windowAction(std::string_view title, std::string_view action, const Rect& frame,
                      std::stop_token stop) override;
    void screenshot(const ScreenshotRegion& region, const std::string& path, std::stop_token stop) override;
    std::vector<OCRWord> recognizeText(const std::string& imagePath, std::string_view language,
                                       std::stop_token stop) override;
    Credential credential(std::string_view name, std::stop_token stop) override;
    std::optional<std::string> prompt(const DialogRequest& request, std::stop_token stop) override;
    bool pause(std::string_view stepName, std::string_view prompt, const VariableList& variables,
               std::stop_token stop) override;

private:
    /// Records the call, runs `onCall`, then fails or blocks as scripted.
    void record(std::string_view operation, std::vector<std::string> arguments, const std::stop_token& stop);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;            // guarded by m_mutex
    std::vector<VariableList> m_pausedVariables; // guarded by m_mutex
    std::vector<DialogRequest> m_promptRequests; // guarded by m_mutex
};

} // namespace vantrel::testsupport
