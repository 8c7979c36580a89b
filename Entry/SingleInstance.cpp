// Entry/SingleInstance.cpp: the lock file and the local server of the one instance.
#include "Entry/SingleInstance.h"

#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/FileDescriptor.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace vantrel {

namespace {

constexpr QByteArrayView kRaise = "raise\n";

void report(const QString& message) {
    const QByteArray text = QStringLiteral("orvo-vantrel: %1\n").arg(message).toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// A folder where no other user can make files, so that none can take the socket's name first:
/// $XDG_RUNTIME_DIR, the user's own by definition, or else "orvo-vantrel-<uid>" in the temporary
/// folder, made with mode 0700 and used only when it is a folder of this user (closed to others again
/// when it was open). Nothing, and `problem` said, when there is no such folder.
std::optional<QString> privateFolder(QString& problem) {
    // A relative value is no runtime folder.
    if (const std::optional<std::string> runtime = getEnvironment("XDG_RUNTIME_DIR");
        runtime && runtime->starts_with('/'))
        return QString::fromStdString(*runtime);
    const QString folder = QDir::tempPath() + QStringLiteral("/orvo-vantrel-%1").arg(::geteuid());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        problem = QStringLiteral("cannot make %1 (%2)").arg(folder, systemError(errno));
        return std::nullopt;
    }
    // Checked through a descriptor opened without following a link: what is checked is the folder used.
    // In the sticky temporary folder no other user can then move it away.
    const FileDescriptor opened(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!opened.valid() || ::fstat(opened.get(), &info) != 0 || info.st_uid != ::geteuid()) {
        problem = QStringLiteral("%1 is not a folder of this user").arg(folder);
        return std::nullopt;
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(opened.get(), 0700) != 0) {
        problem = QStringLiteral("cannot close %1 to other users (%2)").arg(folder, systemError(errno));
        return std::nullopt;
    }
    return folder;
}

/// The socket of the instance that holds the folder: named after the folder, in a private folder. The
/// folder is named by its canonical path, links resolved, as the lock inside it is one file whatever
/// the spelling: every spelling of one folder meets the same server.
std::optional<QString> socketPath(const QString& dataFolder, QString& problem) {
    const std::optional<QString> folder = privateFolder(problem);
    if (!folder) return std::nullopt;
    QString name = QFileInfo(dataFolder).canonicalFilePath();
    if (name.isEmpty()) name = QDir(dataFolder).absolutePath(); // gone meanwhile: no server to meet
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return *folder + QStringLiteral("/orvo-vantrel-") + QString::fromLatin1(hash.toHex().left(24));
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_dataFolder(dataFolder)
    , m_lock(QDir(dataFolder).filePath(QStringLiteral(".orvo-vantrel.lock"))) {
    // Only a lock whose process is gone is taken over, never one merely old.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

std::chrono::milliseconds SingleInstance::startingWait(const QDateTime& lockedAt, const QDateTime& now) {
    // A lock of unknown age, or one the clock has since been set back past, may be brand new.
    const qint64 age = lockedAt.isValid() ? std::max<qint64>(lockedAt.msecsTo(now), 0) : 0;
    return std::chrono::milliseconds(std::max<qint64>(SingleInstance::kStarting.count() - age, 0));
}

bool SingleInstance::claim() {
    if (m_lock.tryLock(0)) {
        listen();
        return true;
    }
    // A folder where no lock can be made (read-only, missing) holds no other instance either; the task
    // store reports its own trouble with the folder.
    if (m_lock.error() != QLockFile::LockFailedError) return true;
    raiseHolder();
    return false;
}

void SingleInstance::listen() {
    QString problem;
    const std::optional<QString> path = socketPath(m_dataFolder, problem);
    if (path) {
        m_serverPath = *path;
        // A server left behind by a process that ended without closing it would refuse the name.
        QLocalServer::removeServer(m_serverPath);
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
        if (m_server->listen(m_serverPath)) return;
        problem = QStringLiteral("cannot listen on %1 (%2)").arg(m_serverPath, m_server->errorString());
        m_server.reset();
    }
    // This instance still holds the folder; only a later start's request to show it is lost.
    report(problem + QStringLiteral("; a later start cannot bring this window forward."));
}

void SingleInstance::raiseHolder() {
    QString problem;
    const std::optional<QString> path = socketPath(m_dataFolder, problem);
    if (path) {
        m_serverPath = *path;
        // The holder may still be starting, its server just behind its lock; once the lock is older, a
        // missing server will not come and waiting for it would only delay the word below.
        m_startingWait =
            startingWait(QFileInfo(m_lock.fileName()).lastModified(), QDateTime::currentDateTime());
        const QDeadlineTimer deadline(m_startingWait);
        for (;;) {
            QLocalSocket socket;
            socket.connectToServer(m_serverPath);
            if (socket.waitForConnected(500)) {
                socket.write(kRaise.data(), kRaise.size());
                socket.waitForBytesWritten(1000);
                socket.disconnectFromServer();
                return;
            }
            problem = socket.errorString();
            if (deadline.hasExpired()) break;
            QThread::msleep(100);
        }
    }
    qint64 pid = 0;
    QString host;
    QString application;
    (void)m_lock.getLockInfo(&pid, &host, &application);
    report(QStringLiteral("another instance (process %1) is using the data folder %2, and it could not be "
                          "asked to show its window (%3).")
               .arg(pid)
               .arg(m_dataFolder, problem));
}

} // namespace vantrel
