// App/GuiLink.cpp: work queued for the GUI thread through a context object of that thread.
#include "App/GuiLink.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <utility>

namespace vantrel {

GuiLink::GuiLink()
    : m_context(std::make_unique<QObject>()) {}

GuiLink::~GuiLink() {
    cut();
}

void GuiLink::async(std::function<void()> work) {
    const std::lock_guard lock(m_mutex);
    if (!m_context) return;
    m_work.push_back(std::move(work));
    // One call is asked for while work waits. It is queued under the lock, so the context cannot be cut
    // and destroyed between the check and the queueing; queueing only adds an event, which goes with the
    // context, so the call never reaches a link that is gone.
    if (m_work.size() == 1)
        QMetaObject::invokeMethod(
            m_context.get(), [this] { runPosted(); }, Qt::QueuedConnection);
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
    std::unique_ptr<QObject> context;
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(m_mutex);
        context.swap(m_context);
        dropped.swap(m_work);
    }
    // Destroyed outside the lock: the dropped work may hold what posts here, and the context takes its
    // queued call with it.
}

} // namespace vantrel
