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
/// the lock held, asks the server to raise the first one's window and gives up. Thread: GUI thread.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    /// The lock file ".orvo-vantrel.lock" in `dataFolder`, which must exist.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// True when this process is now the one instance (it holds the lock and listens). False when
    /// another process holds the lock; that process has then been asked to raise its window, when it
    /// could be reached within a few seconds.
    [[nodiscard]] bool claim();

Q_SIGNALS:
    /// A later launch asked this instance to show its window.
    void raiseRequested();

private:
    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace vantrel
