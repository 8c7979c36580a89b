// App/RunWorker.cpp: the run's worker thread and its bounded event queue.
#include "App/RunWorker.h"

#include "VantrelCore/Runner/AutomationDriver.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace vantrel {

RunWorker::RunWorker(Check check, StepHandlers handlers, RunSource source, RunSettings settings,
                     std::function<void()> wake)
    : m_handlers(std::move(handlers))
    , m_wake(std::move(wake)) {
    m_thread = std::jthread(
        [this, check = std::move(check), source = std::move(source),
         settings = std::move(settings)]() mutable { work(check, std::move(source), settings); });
}

RunWorker::~RunWorker() {
    requestStop();
    if (m_thread.joinable()) m_thread.join();
}

void RunWorker::work(const Check& check, RunSource source, const RunSettings& settings) {
    RunStart start;
    Workflow workflow;
    if (const WorkflowCopy* copy = std::get_if<WorkflowCopy>(&source)) {
        try {
            workflow = Workflow::decode(copy->bytes());
        } catch (const std::exception&) { // not a document, or no longer in the history file
            start.kind = RunStart::Kind::unreadableCopy;
        }
    } else {
        workflow = std::get<Workflow>(std::move(source));
    }
    if (start.kind == RunStart::Kind::accepted) {
        try {
            start = check(workflow);
        } catch (...) { // the worker's entry point: a check that fails lets the run report its own failure
        }
        start.name = workflow.name();
    }
    const bool accepted = start.kind == RunStart::Kind::accepted;
    push(Item(std::move(start)));
    if (!accepted) {
        end();
        return;
    }
    WorkflowCopy snapshot;
    try {
        snapshot = WorkflowCopy(workflow.encoded());
    } catch (const std::exception&) { // a workflow that cannot be encoded still runs
    }
    bool proceeding = false;
    {
        std::unique_lock lock(m_mutex);
        m_snapshot = std::move(snapshot);
        proceeding = m_changed.wait(lock, m_stop.get_token(), [this] { return m_proceeding; });
    }
    RunOutcome outcome = RunOutcome::stopped();
    if (proceeding) {
        try {
            outcome = m_runner->run(workflow, settings);
        } catch (...) { // the worker's entry point: the run never throws, but an outcome must come
            outcome =
                RunOutcome::failed({}, workflow.name(), WorkflowRunner::describe(std::current_exception()));
        }
    }
    push(Item(std::move(outcome)));
    end();
}

void RunWorker::end() {
    const std::lock_guard lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

void RunWorker::proceed(std::unique_ptr<AutomationDriver> driver) {
    m_driver = std::move(driver);
    m_runner.emplace(
        *m_driver,
        [this](const RunEvent& event) {
            if (!std::holds_alternative<VariableEvent>(event)) push(Item(event));
        },
        std::move(m_handlers));
    // A stop asked for before now is kept by the runner for its run.
    if (m_stop.stop_requested()) m_runner->requestStop();
    {
        const std::lock_guard lock(m_mutex);
        m_proceeding = true;
    }
    m_changed.notify_all();
}

void RunWorker::requestStop() {
    m_stop.request_stop(); // ends a wait for the queue to drain or for `proceed`
    if (m_runner) m_runner->requestStop();
}

void RunWorker::push(Item item) {
    bool wake = false;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, m_stop.get_token(), [this] { return m_unapplied <= kQueueLimit; });
        m_items.push_back(std::move(item));
        ++m_unapplied;
        wake = !m_turnComing;
        m_turnComing = true;
    }
    if (wake) m_wake();
}

std::deque<RunWorker::Item>& RunWorker::beginTurn() {
    // New items are taken only once the earlier ones are applied, so at most two queues' worth is held.
    const bool take = m_taken.empty();
    {
        const std::lock_guard lock(m_mutex);
        m_turnComing = false;
        if (take) m_taken.swap(m_items);
    }
    return m_taken;
}

void RunWorker::applied(std::size_t count) {
    {
        const std::lock_guard lock(m_mutex);
        m_unapplied -= std::min(count, m_unapplied);
    }
    m_changed.notify_all();
}

void RunWorker::requestTurn() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_turnComing) return;
        m_turnComing = true;
    }
    m_wake();
}

bool RunWorker::hasQueued() const {
    const std::lock_guard lock(m_mutex);
    return !m_items.empty();
}

WorkflowCopy RunWorker::takeSnapshot() {
    const std::lock_guard lock(m_mutex);
    return std::move(m_snapshot);
}

bool RunWorker::waitForEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_ended; });
}

} // namespace vantrel
