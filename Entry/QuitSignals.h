// Entry/QuitSignals.h: SIGINT and SIGTERM turned into a quit on the GUI thread.
#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

namespace vantrel {

/// Catches SIGINT and SIGTERM for the whole process. The handler only writes one byte to a pipe (all
/// it may safely do); the GUI thread reads it and emits `quitRequested`, so the quit runs as any other
/// quit does, with the model's clean-up. Only one may exist at a time; the default handling comes back
/// when it is destroyed. Thread: GUI thread.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

Q_SIGNALS:
    /// A SIGINT or SIGTERM arrived (once per signal).
    void quitRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vantrel
