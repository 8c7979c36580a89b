// Platform/X11/ATSPIWorker.cpp: the accessibility thread and its main loop.
#include "Platform/X11/ATSPIWorker.h"

#include "Platform/X11/MalformedReferenceFilter.h"

#include <atspi/atspi.h>
#include <glib.h>

#include <latch>
#include <utility>

namespace vantrel {

namespace {

// The abandoned flag of the call whose work runs now; null between calls. The worker only.
thread_local const std::atomic<bool>* t_abandoned = nullptr;

gboolean runWork(gpointer data) {
    // An exception must not unwind through GLib's frames: that ends the program.
    try {
        (*static_cast<std::function<void()>*>(data))();
    } catch (...) {
    }
    return G_SOURCE_REMOVE;
}

void deleteWork(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

std::shared_ptr<ATSPIWorker> ATSPIWorker::shared() {
    // Shared: element references keep the worker alive so that their last release can still hand the
    // object back to it.
    static const std::shared_ptr<ATSPIWorker> worker(new ATSPIWorker());
    return worker;
}

ATSPIWorker::ATSPIWorker()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE)) {
    std::latch ready(1);
    m_thread = std::thread([this, &ready] {
        g_main_context_push_thread_default(m_context);
        // Ahead of libatspi's own filter, which atspi_init puts on the same connection: libatspi reads the
        // objects named in every application's accessibility events and cache signals by itself.
        if (DBusConnection* bus = atspi_get_a11y_bus()) filterMalformedReferences(bus);
        atspi_init();
        atspi_set_main_context(m_context);
        // AT-SPI has no separate time-out for the desktop's own requests, so both are the same.
        atspi_set_timeout(kRequestTimeoutMs, kRequestTimeoutMs);
        ready.count_down();
        runLoop();
        g_main_context_pop_thread_default(m_context);
    });
    ready.wait();
}

ATSPIWorker::~ATSPIWorker() {
    g_main_loop_quit(m_loop);
    g_main_context_wakeup(m_context);
    if (m_thread.joinable()) m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void ATSPIWorker::runLoop() {
    g_main_loop_run(m_loop);
}

bool ATSPIWorker::abandoned() {
    return t_abandoned != nullptr && t_abandoned->load();
}

ATSPIWorker::Running::Running(const std::atomic<bool>& abandoned)
    : m_outer(std::exchange(t_abandoned, &abandoned)) {}

ATSPIWorker::Running::~Running() {
    t_abandoned = m_outer;
}

void ATSPIWorker::post(std::function<void()> work, Order order) {
    // Below the idle priority of libatspi's hand-over of the events received.
    const int priority = order == Order::next ? G_PRIORITY_DEFAULT : G_PRIORITY_LOW;
    g_main_context_invoke_full(m_context, priority, runWork, new std::function<void()>(std::move(work)),
                               deleteWork);
}

} // namespace vantrel
