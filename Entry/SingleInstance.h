// Entry/SingleInstance.h: one running application per data folder.
#pragma once

#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QString>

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
};

} // namespace vantrel
