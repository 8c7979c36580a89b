// App/RunWorker.h: one run on a worker thread of its own, with the queue that carries its events and
// its outcome to the GUI thread.
#pragma once

#include "App/RunRecord.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>

namespace vantrel {

class AutomationDriver;

/// What a run runs: a workflow, or a history record's copy of one, decoded on the run's worker.
using RunSource = std::variant<Workflow, WorkflowCopy>;

/// The verdict of the check before a run: it goes ahead (hiding the application when `hides`), or is
/// refused for a missing Accessibility permission, for blocking findings, or because the history copy
/// it was to run does not decode.
struct RunStart {
    enum class Kind { accepted, needsAccessibility, hasBlockingFindings, unreadableCopy };
    Kind kind = Kind::accepted;
    bool hides = false;
    /// The name of the workflow that runs (empty for an unreadable copy).
    std::string name;
};

/// Owns one run: the driver, the `WorkflowRunner` and the worker thread that runs it. The worker first
/// decodes a history copy it was given (a large one takes a while), then checks whether the run may start
/// (`check`: the permission scan and the validation of a large project take a while, which the GUI thread is
/// spared) and hands the verdict over through the queue. A refused run ends there. An accepted one waits
/// until the GUI thread has applied the verdict and called `proceed` with the driver (so the application is
/// hidden before any step acts on the screen); meanwhile it encodes the workflow as it is run, for the
/// history. Every run event but the variable events (which the application does not show) is copied into the
/// queue, and the outcome follows the last event through the same queue. When the queue turns non-empty the
/// worker calls `wake` once, and the GUI thread then takes turns (`beginTurn`, `requestTurn`) until it has
/// applied everything. While more than `kQueueLimit` items wait (queued or handed over, not yet
/// applied) the worker waits until the GUI thread has applied some, or until the run is stopped, so
/// memory stays bounded whatever the run does and the run's end is never far behind its outcome.
///
/// Thread: made, stopped and destroyed on the GUI thread; `beginTurn`, `requestTurn`, `proceed`,
/// `requestStop` and `waitForEnd` on the GUI thread; the check, the run and `wake` on the worker.
/// `m_mutex` guards the queue, the turn, proceed and end flags and the snapshot; the runner is made by
/// `proceed` before the flag is set and used by the worker only after it has seen the flag.
class RunWorker {
public:
    using Item = std::variant<RunEvent, RunStart, RunOutcome>;
    /// Tells on the worker whether the workflow may run.
    using Check = std::function<RunStart(const Workflow&)>;
    /// Items the queue holds at most before the worker waits: a few milliseconds of the GUI thread's
    /// work, so a fast run keeps little more than a turn's worth of events in memory, and its end is
    /// applied soon after its outcome.
    static constexpr std::size_t kQueueLimit = 4096;

    /// Starts the decoding and the check at once. `wake` is called on the worker, never under a lock,
    /// whenever the GUI thread must take a turn; it must only queue work.
    RunWorker(Check check, StepHandlers handlers, RunSource source, RunSettings settings,
              std::function<void()> wake);
    /// Stops the run and waits for the worker to end.
    ~RunWorker();
    RunWorker(const RunWorker&) = delete;
    RunWorker& operator=(const RunWorker&) = delete;

    /// After an accepted verdict was applied: the run goes on with this driver. A run stopped before
    /// then ends stopped without running a step.
    void proceed(std::unique_ptr<AutomationDriver> driver);
    /// Stops the run (again: nothing more); the outcome will be `stopped` unless it was already made.
    /// Before the verdict, an accepted run still hands its verdict over, then ends stopped.
    void requestStop();
    /// At the start of each turn: the turn's wake is used up and, once everything handed over before
    /// is applied, the queued items are handed over in order (the queue is then empty and a waiting
    /// worker goes on). The GUI thread applies items from the front of the result and pops them.
    [[nodiscard]] std::deque<Item>& beginTurn();
    /// The GUI thread has applied this many of the items handed over; a waiting worker goes on.
    void applied(std::size_t count);
    /// Asks for one more turn unless one is coming already.
    void requestTurn();
    /// True while items wait in the queue.
    [[nodiscard]] bool hasQueued() const;
    /// After the outcome was handed over: the workflow's file bytes as run, as the history keeps them
    /// (encoded on the worker, for a large project takes a while), empty when it could not be encoded
    /// (the run went on all the same). Moves them out.
    [[nodiscard]] WorkflowCopy takeSnapshot();
    /// Waits up to `limit` for the worker to have handed over the outcome (or a refusal); true when it has.
    [[nodiscard]] bool waitForEnd(std::chrono::milliseconds limit);

private:
    void push(Item item);
    void work(const Check& check, RunSource source, const RunSettings& settings);
    void end();

    StepHandlers m_handlers;
    std::unique_ptr<AutomationDriver> m_driver;
    std::optional<WorkflowRunner> m_runner; // made by `proceed`
    std::function<void()> m_wake;
    std::stop_source m_stop;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Item> m_items;    // guarded by m_mutex
    std::size_t m_unapplied = 0; // guarded by m_mutex: queued or handed over, not yet applied
    bool m_turnComing = false;   // guarded by m_mutex: a wake is queued and its turn has not begun
    bool m_proceeding = false;   // guarded by m_mutex: `proceed` has made the runner
    bool m_ended = false;        // guarded by m_mutex: the outcome (or a refusal) is in the queue
    WorkflowCopy m_snapshot;     // guarded by m_mutex
    std::deque<Item> m_taken;    // GUI thread only: handed over, not yet applied
    std::jthread m_thread;       // last: joined before the runner and the driver go
};

} // namespace vantrel
