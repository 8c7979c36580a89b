// tests/TestSupport/FakeDesktopServices.h: desktop services with settable permissions that record every
// call in order (header only: only the application's tests include it).
#pragma once

#include "App/DesktopServices.h"

#include <string>
#include <vector>

namespace vantrel::testsupport {

/// Permission checks answer from the public flags; every call, check or request, is appended to
/// `calls` by its name.
class FakeDesktopServices : public DesktopServices {
public:
    bool accessibilityGranted() override { return record("accessibilityGranted", accessibility); }
    bool inputMonitoringGranted() override { return record("inputMonitoringGranted", inputMonitoring); }
    bool screenRecordingGranted() override { return record("screenRecordingGranted", screenRecording); }
    void requestAccessibility() override { calls.emplace_back("requestAccessibility"); }
    void requestInputMonitoring() override { calls.emplace_back("requestInputMonitoring"); }
    void requestScreenRecording() override { calls.emplace_back("requestScreenRecording"); }
    void openAccessibilitySettings() override { calls.emplace_back("openAccessibilitySettings"); }
    void openInputMonitoringSettings() override { calls.emplace_back("openInputMonitoringSettings"); }
    void openScreenRecordingSettings() override { calls.emplace_back("openScreenRecordingSettings"); }

    bool accessibility = false;
    bool inputMonitoring = false;
    bool screenRecording = false;
    std::vector<std::string> calls;

private:
    bool record(const char* name, bool answer) {
        calls.emplace_back(name);
        return answer;
    }
};

} // namespace vantrel::testsupport
