// tests/PlatformX11/FixtureApp.cpp: starting the fixture, reading its lines, finding its controls on
// the accessibility bus, and xdotool.
#include "FixtureApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <atspi/atspi.h>

#include <functional>

namespace vantrel::x11test {

namespace {

constexpr int kWaitMs = 10000;

// Depth-first search below `node` for the role and name; the node's frame on the screen.
std::optional<QRect> findFrame(AtspiAccessible* node, const std::string& role, const std::string& name,
                               int depth) {
    if (depth > 30) return std::nullopt;
    gchar* roleName = atspi_accessible_get_role_name(node, nullptr);
    gchar* nodeName = atspi_accessible_get_name(node, nullptr);
    const bool matches = roleName != nullptr && nodeName != nullptr && role == roleName && name == nodeName;
    g_free(roleName);
    g_free(nodeName);
    if (matches) {
        AtspiComponent* component = atspi_accessible_get_component_iface(node);
        if (component == nullptr) return std::nullopt;
        AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
        g_object_unref(component);
        if (extents == nullptr) return std::nullopt;
        const QRect frame(extents->x, extents->y, extents->width, extents->height);
        g_free(extents);
        return frame;
    }
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (child == nullptr) continue;
        auto found = findFrame(child, role, name, depth + 1);
        g_object_unref(child);
        if (found) return found;
    }
    return std::nullopt;
}

std::optional<QRect> frameInProcess(qint64 pid, const std::string& role, const std::string& name) {
    static const bool started = atspi_init() >= 0;
    (void)started;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr) return std::nullopt;
    std::optional<QRect> found;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application == nullptr) continue;
        // Only the fixture is asked: a request to this very process would wait on its own GUI thread.
        if (atspi_accessible_get_process_id(application, nullptr) == static_cast<guint>(pid))
            found = findFrame(application, role, name, 0);
        g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

} // namespace

FixtureApp::FixtureApp() {
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(VANTREL_QT_FIXTURE), {});
    m_ready = m_process.waitForStarted(kWaitMs) && waitForLine(QStringLiteral("ready"));
}

FixtureApp::~FixtureApp() {
    m_process.kill();
    m_process.waitForFinished(kWaitMs);
}

void FixtureApp::readLines() {
    m_partial += m_process.readAllStandardOutput();
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n')) {
        m_lines.push_back(QString::fromUtf8(m_partial.left(end)));
        m_partial.remove(0, end + 1);
    }
}

QStringList FixtureApp::lines() {
    QCoreApplication::processEvents();
    readLines();
    return m_lines;
}

bool FixtureApp::waitForLine(const QString& line) {
    return QTest::qWaitFor(
        [&] {
            readLines();
            return m_lines.contains(line);
        },
        kWaitMs);
}

std::optional<QRect> FixtureApp::frameOf(const std::string& role, const std::string& name) {
    std::optional<QRect> frame;
    (void)QTest::qWaitFor([&] { return (frame = frameInProcess(pid(), role, name)).has_value(); }, kWaitMs);
    return frame;
}

bool FixtureApp::activate() {
    return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                    QStringLiteral("Vantrel Qt Fixture"), QStringLiteral("windowactivate"),
                    QStringLiteral("--sync")});
}

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Waiting handles no events of this program: xdotool never needs an answer from it.
    return process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString xdotoolOutput(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(kWaitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace vantrel::x11test
