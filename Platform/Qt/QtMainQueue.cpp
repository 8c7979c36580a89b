// Platform/Qt/QtMainQueue.cpp: queued calls through a context object of the GUI thread.
#include "Platform/Qt/QtMainQueue.h"

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace vantrel {

QtMainQueue::QtMainQueue()
    : m_context(std::make_unique<QObject>()) {}

QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::async(std::function<void()> work) {
    // Queued also on the GUI thread itself: the caller's work never runs inside this call.
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

} // namespace vantrel
