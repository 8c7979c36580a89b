// Entry/ApplicationStart.h: the application's start-up: the model, its services and the main window.
#pragma once

#include "App/DesktopServices.h"

#include <functional>
#include <memory>

class QMainWindow;

namespace vantrel {

class AppModel;
class QtUiServices;
class Settings;
class ViewContext;

/// Everything the running application is made of, in the order it is made: the settings, the window
/// system's and the desktop's services, the one `AppModel` (its stores load the data folder and copy
/// the examples in when no project loads), the view context and the main window titled "Orvo
/// Vantrel", at least 980 × 600 and first 1400 × 900 cut to the screen's available area, with its menu
/// bar. Closing the window quits through `quit`. Thread: GUI thread, with a `QApplication`.
class ApplicationSession {
public:
    /// Makes everything and shows the window. `desktop` stands in for the real desktop platform
    /// (benchmarks, tests); none: the X11 desktop of `DISPLAY`. `endEventLoop` ends the application
    /// once the quit has cleaned up; none: `QCoreApplication::exit(0)`.
    explicit ApplicationSession(std::unique_ptr<DesktopServices> desktop = nullptr,
                                std::function<void()> endEventLoop = {});
    ~ApplicationSession();
    ApplicationSession(const ApplicationSession&) = delete;
    ApplicationSession& operator=(const ApplicationSession&) = delete;

    [[nodiscard]] AppModel& model() { return *m_model; }
    [[nodiscard]] QMainWindow& window() { return *m_window; }

    /// Shows the window (restored when minimised), raises it and asks for the focus.
    void raiseWindow();
    /// Quits once: a recording is stopped and its steps saved, a run is stopped and its record
    /// written, then the event loop ends (with 0). Later calls do nothing.
    void quit();

private:
    class CloseWatch;

    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<QtUiServices> m_ui;
    std::unique_ptr<DesktopServices> m_desktop;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<ViewContext> m_context;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<CloseWatch> m_closeWatch;
    std::function<void()> m_endEventLoop;
    bool m_quitting = false;
};

/// The process-wide set-up every start of the application makes before its `QApplication`: the
/// core's process settings, and the working folder moved to the user's home folder, so relative paths
/// in steps never depend on where the application was started.
void prepareApplicationProcess();

} // namespace vantrel
