// tests/TestSupport/ViewTestKit.h: a view context over temporary data and settings, and the screenshot
// helpers of the view tests.
#pragma once

#include "TestSupport/TemporaryFolder.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace vantrel {
class AppModel;
class Settings;
class TaskStore;
class ViewContext;
} // namespace vantrel

namespace vantrel::testsupport {

class FakeDesktopServices;
class FakeUiServices;

/// An application model and a `ViewContext` over its task store, in a fresh data folder (the settings'
/// "dataFolder", so the run history lives there too) with settings in a temporary INI file, all
/// removed with the kit. The model's window and desktop services are the recording fakes. GUI thread.
class ViewTestKit {
public:
    ViewTestKit();
    ~ViewTestKit();
    ViewTestKit(const ViewTestKit&) = delete;
    ViewTestKit& operator=(const ViewTestKit&) = delete;

    [[nodiscard]] ViewContext& context() const { return *m_context; }
    [[nodiscard]] Settings& settings() const { return *m_settings; }
    [[nodiscard]] TaskStore& store() const;
    [[nodiscard]] AppModel& model() const { return *m_model; }
    [[nodiscard]] FakeUiServices& ui() const { return *m_ui; }
    [[nodiscard]] FakeDesktopServices& desktop() const { return *m_desktop; }
    /// The data folder.
    [[nodiscard]] const TemporaryFolder& folder() const { return m_folder; }

private:
    TemporaryFolder m_folder;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<FakeUiServices> m_ui;
    std::unique_ptr<FakeDesktopServices> m_desktop;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<ViewContext> m_context;
};

/// Renders the widget with `QWidget::grab()` at device pixel ratio 1 and writes it as
/// "<build>/test-screens/<name>.png" for people to look at; returns the image.
QImage grabScreen(QWidget& widget, std::string_view name);
/// A colour's channels as "#AARRGGBB", for readable failures.
[[nodiscard]] std::string argbText(const QColor& color);
/// Whether two colours differ by at most `tolerance` in every channel.
[[nodiscard]] bool closeColors(const QColor& a, const QColor& b, int tolerance = 2);

} // namespace vantrel::testsupport
