// Platform/Qt/QtMainQueue.h: the main queue as queued calls to Qt's GUI thread.
#pragma once

#include "Platform/MainQueue.h"

#include <memory>

class QObject;

namespace vantrel {

/// Queues work to the thread of the running `QCoreApplication` (the GUI thread); made on that thread.
/// Work still queued when the queue is destroyed is dropped. Thread: any.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;

    void async(std::function<void()> work) override;

private:
    std::unique_ptr<QObject> m_context; // lives on the GUI thread; the queued calls go through it
};

} // namespace vantrel
