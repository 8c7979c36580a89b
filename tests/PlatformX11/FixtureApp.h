// tests/PlatformX11/FixtureApp.h: the Qt fixture application started for a test, its output, where its
// controls are (through the accessibility bus), and the X input of the test session (xdotool).
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QStringList>

#include <optional>
#include <string>

namespace vantrel::x11test {

/// The Qt fixture application, started in the test session and ended with the object. Thread: GUI.
class FixtureApp {
public:
    FixtureApp();
    ~FixtureApp();
    FixtureApp(const FixtureApp&) = delete;
    FixtureApp& operator=(const FixtureApp&) = delete;

    /// Started and printed "ready".
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }
    /// Every line printed so far, after the events waiting now are handled.
    [[nodiscard]] QStringList lines();
    /// Waits (handling events) until the line has been printed; false after 10 s.
    bool waitForLine(const QString& line);
    /// The screen frame of its control with the accessibility role name ("push button", "text") and
    /// name, waiting until the accessibility bus knows it; nothing after 10 s.
    [[nodiscard]] std::optional<QRect> frameOf(const std::string& role, const std::string& name);
    /// Its window, activated by the window manager; false when that fails.
    bool activate();

private:
    void readLines();

    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
    bool m_ready = false;
};

/// Runs xdotool with the arguments and waits for it; true when it succeeded.
bool xdotool(const QStringList& arguments);
/// The output of xdotool with the arguments, trimmed.
QString xdotoolOutput(const QStringList& arguments);

} // namespace vantrel::x11test
