// App/GuiLink.cpp: work queued for the target's thread, stopped when the link is cut.
#include "App/GuiLink.h"

#include <QtCore/QMetaObject>

#include <utility>

namespace vantrel {

void GuiLink::post(std::function<void()> work) {
    const std::lock_guard lock(m_mutex);
    if (!m_target) return;
    m_work.push_back(std::move(work));
    // One call is asked for while work waits. It is queued under the lock, so the target cannot be cut
    // and destroyed between the check and the queueing; queueing only adds an event.
    if (m_work.size() == 1) QMetaObject::invokeMethod(m_target, "runLinkedWork", Qt::QueuedConnection);
}

void GuiLink::runPosted() {
    std::deque<std::function<void()>> work;
    {
        const std::lock_guard lock(m_mutex);
        work.swap(m_work);
    }
    for (std::function<void()>& item : work)
        item();
}

void GuiLink::cut() {
    std::deque<std::function<void()>> dropped;
    const std::lock_guard lock(m_mutex);
    m_target = nullptr;
    dropped.swap(m_work);
}

} // namespace vantrel
