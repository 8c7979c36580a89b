// App/GuiLink.h: the main queue over Qt: work handed from any thread to the GUI thread, in order.
#pragma once

#include "VantrelCore/Support/MainQueue.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace vantrel {

/// The program's main queue: `async` queues work, in order, and asks the GUI thread once to run what
/// waits. The work itself passes through this object under its own mutex, never inside a Qt event, so
/// every hand-over is ordered by a lock the sanitizers see. After `cut` nothing more is queued and work
/// still waiting is dropped. Made on the GUI thread.
///
/// Thread: any; `cut` on the GUI thread, before the last owner lets go (the destructor cuts too, for an
/// owner on the GUI thread); `m_mutex` guards `m_context` and `m_work`. An owner whose workers may
/// outlive it shares the link with them (`std::shared_ptr`) and cuts it as it goes.
class GuiLink final : public MainQueue {
public:
    GuiLink();
    ~GuiLink() override;

    /// Queues the work to run on the GUI thread; nothing once the link is cut.
    void async(std::function<void()> work) override;
    /// GUI thread: no later `async` reaches the GUI thread, and what waits is dropped.
    void cut();

private:
    void runPosted();

    std::mutex m_mutex;
    std::unique_ptr<QObject> m_context;       // lives on the GUI thread; guarded by m_mutex
    std::deque<std::function<void()>> m_work; // guarded by m_mutex
};

} // namespace vantrel
