// App/GuiLink.h: how worker threads hand work to the GUI thread while the model that receives it lives.
#pragma once

#include <QtCore/QObject>

#include <functional>
#include <mutex>

namespace vantrel {

/// A link from worker threads to one QObject: `post` queues work to run on that object's thread, with
/// the object as the context of the call, until the owner cuts the link. After `cut` nothing more is
/// queued, and what was queued before dies with the object, so no work reaches an object that is gone.
///
/// Thread: any; `m_mutex` guards `m_target`. Shared by the owner and its workers (`std::shared_ptr`),
/// because a worker that ignores a stop may outlive the owner.
class GuiLink {
public:
    explicit GuiLink(QObject* target)
        : m_target(target) {}
    GuiLink(const GuiLink&) = delete;
    GuiLink& operator=(const GuiLink&) = delete;

    /// Queues the work to run on the target's thread; nothing once the link is cut.
    void post(std::function<void()> work);
    /// Target's thread, before the target goes: no later `post` reaches it.
    void cut();

private:
    std::mutex m_mutex;
    QObject* m_target; // guarded by m_mutex
};

} // namespace vantrel
