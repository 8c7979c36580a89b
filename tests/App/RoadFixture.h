// tests/App/RoadFixture.h: the application model with a real Qt event loop and hand-moved timers, for the
// recording and run roads.
#pragma once

#include "TestSupport/FakeScheduler.h"

#include "AppModelFixture.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <functional>
#include <string>

namespace vantrel::apptest {

/// One event loop for the whole test program: the run road delivers its events through it.
inline void ensureEventLoop() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "AppTests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

class RoadFixture : public AppModelFixture {
protected:
    RoadFixture() { ensureEventLoop(); }

    /// The model with the fake scheduler for its toast and entry waits.
    AppModel& makeRoadModel() {
        AppModel& m = makeModel();
        m.setTimerScheduler(timers.function());
        return m;
    }

    /// Runs the event loop until `done` holds; false when it did not within a generous bound (a
    /// fault, never a measured time).
    bool processUntil(const std::function<bool()>& done) {
        QTimer wakeUp; // the loop's wait never outlasts one tick, whatever arrives
        wakeUp.start(20);
        const QDeadlineTimer bound(60000);
        while (!done()) {
            if (bound.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    /// Runs the event loop until the run under way has ended.
    bool finishRun() {
        return processUntil([this] { return !model->isRunning(); });
    }

    testsupport::FakeScheduler timers;
};

} // namespace vantrel::apptest
