// tests/TestSupport/QuietDriver.h: an automation driver that does nothing, for runners in tests and
// benchmarks.
#pragma once

#include "VantrelCore/Runner/AutomationDriver.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// Gives only the operations every driver must have, each doing nothing; the optional operations
/// (pause, dialogs, element reading...) keep the interface's defaults. For steps that never reach the
/// desktop. Thread: any.
class QuietDriver : public AutomationDriver {
public:
    std::optional<ResolvedTarget> resolve(const ElementSnapshot&, double, std::stop_token) override {
        return std::nullopt;
    }
    bool activate(const std::optional<std::string>&, const std::optional<std::string>&,
                  std::stop_token) override {
        return true;
    }
    void click(Point, MouseButton, bool, std::stop_token) override {}
    void move(Point, std::stop_token) override {}
    void type(std::string_view, double, std::stop_token) override {}
    void press(const KeyChord&, std::stop_token) override {}
    void scroll(Point, std::string_view, double, std::stop_token) override {}
    void openApplication(std::string_view, const std::vector<std::string>&, std::stop_token) override {}
    void closeApplication(const std::optional<std::string>&, const std::optional<std::string>&, bool,
                          std::stop_token) override {}
    bool activateWindow(std::string_view, std::string_view, std::stop_token) override { return false; }
    bool windowExists(std::string_view, std::string_view, std::stop_token) override { return false; }
    void openURL(std::string_view, std::stop_token) override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    void showMessage(std::string_view, std::string_view, std::stop_token) override {}
};

} // namespace vantrel::testsupport
