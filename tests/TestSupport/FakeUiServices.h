// tests/TestSupport/FakeUiServices.h: window-system services that answer from a script and record every
// call in order (header only: only the application's tests, which link Qt, include it).
#pragma once

#include "App/UiServices.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel::testsupport {

/// Each panel and alert takes the next answer of its queue; an empty queue answers as a cancel.
/// `calls` lists every request in order, so a test checks what was asked and in which order.
class FakeUiServices : public UiServices {
public:
    struct HideWindow {
        friend bool operator==(const HideWindow&, const HideWindow&) = default;
    };
    struct ShowWindow {
        friend bool operator==(const ShowWindow&, const ShowWindow&) = default;
    };
    using Call = std::variant<OpenPanelRequest, SavePanelRequest, AlertRequest, HideWindow, ShowWindow>;

    std::vector<std::string> chooseFilesToOpen(const OpenPanelRequest& request) override {
        calls.emplace_back(request);
        whileShown();
        return next(openAnswers, std::vector<std::string>{});
    }
    std::optional<std::string> chooseFileToSave(const SavePanelRequest& request) override {
        calls.emplace_back(request);
        whileShown();
        return next(saveAnswers, std::optional<std::string>{});
    }
    std::optional<std::size_t> showAlert(const AlertRequest& request) override {
        calls.emplace_back(request);
        whileShown();
        return next(alertAnswers, std::optional<std::size_t>{});
    }
    void hideMainWindow() override { calls.emplace_back(HideWindow{}); }
    void showMainWindow() override { calls.emplace_back(ShowWindow{}); }

    /// Announces that the application became active, as the window system would.
    void becomeActive() { Q_EMIT applicationBecameActive(); }

    std::deque<std::vector<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<std::optional<std::size_t>> alertAnswers;
    std::vector<Call> calls;
    /// Runs while the next panel or alert is shown (once), as other work of the event loop would.
    std::function<void()> duringNextModal;

private:
    void whileShown() {
        if (!duringNextModal) return;
        const std::function<void()> work = std::move(duringNextModal);
        duringNextModal = nullptr;
        work();
    }

    template <typename T> static T next(std::deque<T>& answers, T cancel) {
        if (answers.empty()) return cancel;
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

} // namespace vantrel::testsupport
