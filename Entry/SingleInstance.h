// Entry/SingleInstance.h: one running application per data folder.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <memory>

class QLocalServer;

namespace vantrel {

/// Keeps a second process from opening the same data folder (both would rewrite the same files): the
/// first holds a lock file in the folder and a local server named after the folder; a later one finds
/// the lock held, asks the server to raise the first one's window and gives up. The server's socket lies
/// in a folder only this user can write in ($XDG_RUNTIME_DIR, else a 0700 folder of our own in the
/// temporary folder), so no other user can take its name. A server that cannot be made, and a first
/// instance that cannot be reached, are said on standard error. Thread: GUI thread.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    /// The lock file ".orvo-vantrel.lock" in `dataFolder`, which must exist.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// True when this process is now the one instance (it holds the lock, and listens unless that failed,
    /// which is reported). False when another process holds the lock; that process has then been asked
    /// to raise its window, or it could not be reached, which is reported. A holder whose lock is a few
    /// seconds old has had the time to make its server, so it is not waited for.
    [[nodiscard]] bool claim();
    /// The socket's path once `claim` has worked it out; empty before, or when there is no private
    /// folder for it.
    [[nodiscard]] const QString& serverPath() const { return m_serverPath; }
    /// How long a refused `claim` was ready to wait for the holder's server to come: a holder may still
    /// be making it until `kStarting` has passed since it took its lock, and none is waited for after
    /// that, so that a later start beside an older lock whose holder has no server answers at once.
    [[nodiscard]] std::chrono::milliseconds startingWait() const { return m_startingWait; }
    /// The wait for the holder's server when its lock was taken at `lockedAt` (invalid when unknown):
    /// what is left of `kStarting` at `now`.
    [[nodiscard]] static std::chrono::milliseconds startingWait(const QDateTime& lockedAt,
                                                                const QDateTime& now);

    /// How long a holder may take from its lock to its server.
    static constexpr std::chrono::milliseconds kStarting{5000};

Q_SIGNALS:
    /// A later launch asked this instance to show its window.
    void raiseRequested();

private:
    void listen();
    void raiseHolder();

    QString m_dataFolder;
    QString m_serverPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::chrono::milliseconds m_startingWait{0};
};

} // namespace vantrel
