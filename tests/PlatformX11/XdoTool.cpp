// tests/PlatformX11/XdoTool.cpp: xdotool as a child process.
#include "XdoTool.h"

#include "FixtureApplication.h"
#include <QtCore/QProcess>
#include <QtGui/QCursor>

namespace vantrel::testsupport {

namespace {
constexpr int kWaitMs = 10000;
}

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString xdotoolOutput(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(kWaitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool movePointer(const QPoint& point) {
    // Not `mousemove --sync`, which waits forever when the pointer is already there.
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())}) &&
           eventually([&] { return QCursor::pos() == point; });
}

bool activateWindow(const QString& title) {
    return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), title,
                    QStringLiteral("windowactivate"), QStringLiteral("--sync")});
}

} // namespace vantrel::testsupport
