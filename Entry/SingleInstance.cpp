// Entry/SingleInstance.cpp: the lock file and the local server of the one instance.
#include "Entry/SingleInstance.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr QByteArrayView kRaise = "raise\n";

/// A server name of the user and the folder, short enough for a socket path.
QString serverName(const QString& dataFolder) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("orvo-vantrel-%1-%2")
        .arg(::getuid())
        .arg(QString::fromLatin1(hash.toHex().left(24)));
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_serverName(serverName(dataFolder))
    , m_lock(QDir(dataFolder).filePath(QStringLiteral(".orvo-vantrel.lock"))) {
    // Only a lock whose process is gone is taken over, never one merely old.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    if (m_lock.tryLock(0)) {
        // A server left behind by a process that ended without closing it would refuse the name.
        QLocalServer::removeServer(m_serverName);
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (socket->readAll().contains(kRaise)) Q_EMIT raiseRequested();
                });
            }
        });
        (void)m_server->listen(m_serverName);
        return true;
    }
    // A folder where no lock can be made (read-only, missing) holds no other instance either; the task
    // store reports its own trouble with the folder.
    if (m_lock.error() != QLockFile::LockFailedError) return true;
    // The first instance may still be starting: its server comes up just after its lock.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(500)) {
            socket.write(kRaise.data(), kRaise.size());
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return false;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace vantrel
