// App/GuiLink.h: how worker threads hand work to the GUI thread while the model that receives it lives.
#pragma once

#include <QtCore/QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace vantrel {

/// A link from worker threads to one QObject on the GUI thread: `post` queues work, in order, and asks
/// the target once to call its invokable `runLinkedWork()`, which calls `runPosted`. After `cut`
/// nothing more is queued and work still waiting is dropped, so no work reaches a target that is gone.
/// The work itself passes through this object under its own mutex, never inside a Qt event, so every
/// hand-over is ordered by a lock the sanitizers see.
///
/// Thread: any; `m_mutex` guards `m_target` and `m_work`. Shared by the owner and its workers
/// (`std::shared_ptr`), because a worker that ignores a stop may outlive the owner.
class GuiLink {
public:
    explicit GuiLink(QObject* target)
        : m_target(target) {}
    GuiLink(const GuiLink&) = delete;
    GuiLink& operator=(const GuiLink&) = delete;

    /// Queues the work to run on the target's thread; nothing once the link is cut.
    void post(std::function<void()> work);
    /// Target's thread: runs the work queued so far, in order.
    void runPosted();
    /// Target's thread, before the target goes: no later `post` reaches it.
    void cut();

private:
    std::mutex m_mutex;
    QObject* m_target;                        // guarded by m_mutex
    std::deque<std::function<void()>> m_work; // guarded by m_mutex
};

} // namespace vantrel
