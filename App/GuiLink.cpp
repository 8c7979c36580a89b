// App/GuiLink.cpp: queued calls to the target's thread that stop when the link is cut.
#include "App/GuiLink.h"

#include <QtCore/QMetaObject>

#include <utility>

namespace vantrel {

void GuiLink::post(std::function<void()> work) {
    // Queued under the lock, so the target cannot be cut and destroyed between the check and the
    // queueing; queueing only adds an event and never calls back.
    const std::lock_guard lock(m_mutex);
    if (m_target) QMetaObject::invokeMethod(m_target, std::move(work), Qt::QueuedConnection);
}

void GuiLink::cut() {
    const std::lock_guard lock(m_mutex);
    m_target = nullptr;
}

} // namespace vantrel
