// Tests of editing through the application model: undo snapshots with time-based coalescing, their
// limits, redo, the selection commands, refusals while busy and saves that fail.
#include "App/AppModel.h"
#include "App/WorkflowSnapshot.h"
#include "VantrelCore/Document/StepTree.h"

#include "AppModelFixture.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using apptest::readText;
using apptest::stepJSON;
using apptest::stepsJSON;
using apptest::workflowJSON;

class AppModelEditingTest : public apptest::AppModelFixture {
protected:
    void SetUp() override {
        writeProject(
            "P",
            workflowJSON("P", stepsJSON({"A", "B", "C", "D"}) + "," + stepJSON("L", stepsJSON({"X", "Y"}))),
            2'000);
        writeProject("Q", workflowJSON("Q", stepsJSON({"E"})), 1'000);
        makeModel();
        p = idOf("P");
        q = idOf("Q");
    }

    // Renames one step: a changing edit each time the name is new.
    void rename(const std::string& taskId, const std::string& stepId, const std::string& name) {
        model->update(taskId, [&](Workflow& workflow) {
            modifyStep(workflow.activities, stepId, [&](Activity& step) { step.setName(name); });
        });
    }

    [[nodiscard]] std::string nameOf(const std::string& taskId, const std::string& stepId) const {
        return findStep(task(taskId).workflow.activities, stepId)->name();
    }

    [[nodiscard]] Workflow onDisk(const std::string& taskId) const {
        return Workflow::decode(readText(task(taskId).url));
    }

    std::string p;
    std::string q;
};

struct CoalescingCase {
    const char* name;
    std::vector<double> gaps; // seconds before each edit after the first
    std::size_t snapshots;
};

TEST_F(AppModelEditingTest, QuickEditsCoalesceIntoOneUndoStep) {
    const CoalescingCase cases[] = {
        {"HalfASecond", {0.5}, 1},
        {"TenEditsEachAfterPointSeven", std::vector<double>(9, 0.7), 1},
        {"ExactlyPointEight", {0.8}, 1},
        {"PointNine", {0.9}, 2},
        {"QuickThenSlowThenQuick", {0.3, 1.5, 0.2}, 2},
    };
    for (const CoalescingCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp(); // a fresh model and project per case
        const Workflow original = task(p).workflow;
        advance(10);
        rename(p, "A", "edit 0");
        for (std::size_t i = 0; i < c.gaps.size(); ++i) {
            advance(c.gaps[i]);
            rename(p, "A", "edit " + std::to_string(i + 1));
        }
        EXPECT_EQ(model->undoDepth(p), c.snapshots);
        EXPECT_EQ(model->undoSnapshot(p, 0), original); // the state before the first edit of the burst
        EXPECT_EQ(onDisk(p), task(p).workflow);         // every edit is saved, coalesced or not
        EXPECT_EQ(model->lastUndoPush(), clock.now());
    }
}

TEST_F(AppModelEditingTest, TheFirstEditOfAProjectAlwaysTakesASnapshot) {
    rename(q, "E", "changed");
    advance(0.1);
    rename(p, "A", "changed");
    EXPECT_EQ(model->undoDepth(q), 1u);
    EXPECT_EQ(model->undoDepth(p), 1u);
    advance(0.1);
    rename(q, "E", "again"); // within 0.8 s of P's edit, and Q has a snapshot: coalesced
    EXPECT_EQ(model->undoDepth(q), 1u);
}

TEST_F(AppModelEditingTest, AnEditThatChangesNothingIsNeitherSavedNorRecorded) {
    rename(p, "A", "first");
    model->undo(p);
    ASSERT_EQ(model->redoDepth(p), 1u);
    fs::remove(task(p).url); // a save would write the file again
    apptest::SignalCount undoState(model.get(), &AppModel::undoStateChanged);

    model->selectStep("A", p, Qt::NoModifier);
    model->setSelectionEnabled(p, true); // already enabled
    rename(p, "B", "B");                 // already its name
    model->update(p, [](Workflow&) {});

    EXPECT_FALSE(fs::exists(task(p).url));
    EXPECT_EQ(model->redoDepth(p), 1u);
    EXPECT_EQ(model->lastUndoPush(), std::nullopt);
    EXPECT_EQ(undoState.count(), 0);
}

TEST_F(AppModelEditingTest, TheUndoStackKeepsTheLatestHundredSnapshots) {
    for (int i = 1; i <= 101; ++i) {
        advance(1);
        rename(p, "A", "edit " + std::to_string(i));
    }
    EXPECT_EQ(model->undoDepth(p), 100u);
    // The state before edit 1 is gone; the oldest left is the one before edit 2.
    EXPECT_EQ(findStep(model->undoSnapshot(p, 0).activities, "A")->name(), "edit 1");
    for (int i = 0; i < 100; ++i)
        model->undo(p);
    EXPECT_EQ(nameOf(p, "A"), "edit 1");
    EXPECT_FALSE(model->canUndo(p));
    EXPECT_EQ(model->redoDepth(p), 100u);
}

TEST_F(AppModelEditingTest, UndoAndRedoMoveSnapshotsBetweenTheStacks) {
    apptest::SignalCount undoState(model.get(), &AppModel::undoStateChanged);
    rename(p, "A", "one");
    advance(1);
    rename(p, "B", "two");
    model->selectStep("C", p, Qt::NoModifier);
    model->enterGroup("g");

    model->undo(p);
    EXPECT_EQ(nameOf(p, "B"), "B");
    EXPECT_EQ(nameOf(p, "A"), "one");
    EXPECT_EQ(model->lastUndoPush(), std::nullopt);
    model->undo(p);
    EXPECT_EQ(nameOf(p, "A"), "A");
    EXPECT_FALSE(model->canUndo(p));
    EXPECT_TRUE(model->canRedo(p));
    model->undo(p); // nothing left: nothing happens

    model->redo(p);
    EXPECT_EQ(nameOf(p, "A"), "one");
    EXPECT_EQ(nameOf(p, "B"), "B");
    EXPECT_EQ(onDisk(p), task(p).workflow);
    EXPECT_EQ(model->undoDepth(p), 1u);
    EXPECT_EQ(model->redoDepth(p), 1u);
    // Undo and redo leave the selection and the group navigation alone.
    EXPECT_EQ(model->focusedGroupID(), "g");
    EXPECT_EQ(undoState.count(), 5);
}

TEST_F(AppModelEditingTest, AnEditRightAfterUndoTakesANewSnapshotAndClearsRedo) {
    rename(p, "A", "one");
    advance(1);
    rename(p, "A", "two");
    model->undo(p);
    advance(0.1);
    rename(p, "B", "three");
    EXPECT_EQ(model->undoDepth(p), 2u);
    EXPECT_EQ(model->redoDepth(p), 0u);
    model->undo(p);
    EXPECT_EQ(nameOf(p, "A"), "one");
    EXPECT_EQ(nameOf(p, "B"), "B");
}

TEST_F(AppModelEditingTest, BusyRefusesUndoRedoAndDeletingButNotEnabling) {
    rename(p, "A", "one");
    model->undo(p);
    rename(p, "B", "two");
    model->selectStep("C", p, Qt::NoModifier);
    const Workflow before = task(p).workflow;
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "recording");
        if (running) {
            model->setRunState(true, p, "", std::nullopt);
        } else {
            model->setRunState(false, std::nullopt, "", std::nullopt);
            model->setRecording(true, 0);
        }
        model->undo(p);
        model->redo(p);
        model->deleteSelection(p);
        model->groupSelection(p);
        EXPECT_EQ(task(p).workflow, before);
        EXPECT_TRUE(model->canUndo(p)); // the buttons' state ignores the run
        EXPECT_EQ(model->selectedStepIDs(), std::set<std::string>{"C"});
    }
    model->setSelectionEnabled(p, false);
    EXPECT_FALSE(findStep(task(p).workflow.activities, "C")->enabled());
}

TEST_F(AppModelEditingTest, DeletingTheSelectionRemovesContainersWithTheirChildren) {
    model->selectStep("L", p, Qt::NoModifier);
    model->selectStep("B", p, Qt::ControlModifier);
    model->selectStep("X", p, Qt::ControlModifier); // another list: only X stays selected
    model->selectStep("L", p, Qt::NoModifier);
    model->selectStep("B", p, Qt::ControlModifier);
    model->deleteSelection(p);
    EXPECT_EQ(ids(task(p).workflow.activities), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(model->selectedStepID(), std::nullopt);
    EXPECT_TRUE(model->selectedStepIDs().empty());
    EXPECT_EQ(model->undoDepth(p), 1u);
}

TEST_F(AppModelEditingTest, DeletingTheFocusedStepRemovesItWhereverItStands) {
    struct Case {
        const char* name;
        std::optional<std::string> focused;
        bool busy;
        std::vector<std::string> topLevel;
        std::vector<std::string> insideLoop; // empty when the loop is gone
    };
    const Case cases[] = {
        {"TopLevel", "B", false, {"A", "C", "D", "L"}, {"X", "Y"}},
        {"InsideALoop", "X", false, {"A", "B", "C", "D", "L"}, {"Y"}},
        {"ContainerWithItsChildren", "L", false, {"A", "B", "C", "D"}, {}},
        {"NothingFocused", std::nullopt, false, {"A", "B", "C", "D", "L"}, {"X", "Y"}},
        {"WhileBusy", "X", true, {"A", "B", "C", "D", "L"}, {"X", "Y"}},
    };
    const Workflow original = task(p).workflow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->update(p, [&](Workflow& workflow) { workflow = original; });
        model->select(p);
        model->setSelectedStepID(c.focused);
        if (c.busy) model->setRecording(true, 0);
        model->deleteFocusedStep();
        if (c.busy) model->setRecording(false, 0);
        const Workflow& workflow = task(p).workflow;
        EXPECT_EQ(ids(workflow.activities), c.topLevel);
        const std::optional<Activity> loop = findStep(workflow.activities, "L");
        EXPECT_EQ(loop ? ids(loop->scopeChildren()) : std::vector<std::string>{}, c.insideLoop);
        EXPECT_EQ(model->selectedStepID(), c.busy ? c.focused : std::nullopt);
        if (!c.busy) {
            EXPECT_TRUE(model->selectedStepIDs().empty());
        }
        EXPECT_EQ(onDisk(p), workflow);
    }
}

TEST_F(AppModelEditingTest, EnablingTheSelectionWritesTheDisabledFlag) {
    model->selectStep("A", p, Qt::NoModifier);
    model->selectStep("C", p, Qt::ShiftModifier);
    model->setSelectionEnabled(p, false);
    const Workflow& workflow = task(p).workflow;
    for (const char* id : {"A", "B", "C"})
        EXPECT_EQ(*findStep(workflow.activities, id)->raw().find("isDisabled"), JSONValue(true)) << id;
    EXPECT_TRUE(findStep(workflow.activities, "D")->enabled());
    EXPECT_EQ(model->selectedStepIDs(), (std::set<std::string>{"A", "B", "C"}));
    model->setSelectedStepID(std::nullopt);
    model->setSelectionEnabled(p, true); // empty selection: nothing changes
    EXPECT_EQ(model->undoDepth(p), 1u);
}

TEST_F(AppModelEditingTest, AnUnknownTaskIsLeftAlone) {
    rename("no-such-task", "A", "x");
    model->undo("no-such-task");
    EXPECT_FALSE(model->canUndo("no-such-task"));
    EXPECT_EQ(model->lastUndoPush(), std::nullopt);
}

// A view that names the project by its own member (a header showing one project) may be handed
// another project by a window that follows the save: the edit still belongs to the project it was made
// for.
TEST_F(AppModelEditingTest, AnEditStaysWithItsProjectWhenTheCallersIdChangesDuringTheSave) {
    std::string shown = p;
    const QMetaObject::Connection follow =
        QObject::connect(&model->store(), &TaskStore::tasksChanged, [&shown, this] { shown = q; });
    model->update(shown, [](Workflow& workflow) { workflow.setName("Renamed"); });
    QObject::disconnect(follow);
    EXPECT_EQ(task(p).workflow.name(), "Renamed");
    EXPECT_EQ(model->undoDepth(p), 1u);
    EXPECT_EQ(model->undoDepth(q), 0u);
    model->undo(p);
    EXPECT_EQ(task(p).workflow.name(), "P");
}

// A folder standing where the project file should be makes every save fail, also for root.
TEST_F(AppModelEditingTest, AFailedSaveLeavesTheUndoHistoryAsItWas) {
    rename(p, "A", "one");
    advance(1);
    rename(p, "A", "two");
    model->undo(p);
    advance(1);
    const Workflow stored = task(p).workflow;
    const auto lastPush = model->lastUndoPush();
    fs::remove(task(p).url);
    fs::create_directory(task(p).url);

    rename(p, "B", "lost");
    EXPECT_EQ(task(p).workflow, stored);
    ASSERT_TRUE(model->store().lastError());
    EXPECT_TRUE(model->store().lastError()->starts_with("Could not save \u201CP\u201D: "));
    EXPECT_EQ(model->undoDepth(p), 1u);
    EXPECT_EQ(model->redoDepth(p), 1u); // not cleared
    EXPECT_EQ(model->lastUndoPush(), lastPush);

    model->undo(p);
    model->redo(p);
    EXPECT_EQ(task(p).workflow, stored);
    EXPECT_EQ(model->undoDepth(p), 1u);
    EXPECT_EQ(model->redoDepth(p), 1u);

    fs::remove(task(p).url);
    model->redo(p); // saves again once the file can be written
    EXPECT_EQ(nameOf(p, "A"), "two");
    EXPECT_EQ(model->undoDepth(p), 2u);
}

TEST_F(AppModelEditingTest, AnEditAfterASaveByAnotherRoadUndoesToWhatWasStored) {
    rename(p, "A", "one");
    VantrelTask changed = task(p);
    modifyStep(changed.workflow.activities, "B", [](Activity& step) { step.setName("elsewhere"); });
    ASSERT_TRUE(model->store().update(changed));
    advance(1);
    rename(p, "C", "two");
    model->undo(p);
    EXPECT_EQ(task(p).workflow, changed.workflow);
    model->undo(p);
    EXPECT_EQ(nameOf(p, "A"), "A");
    EXPECT_EQ(nameOf(p, "B"), "B");
}

TEST_F(AppModelEditingTest, AMutationThatThrowsChangesNothing) {
    const Workflow before = task(p).workflow;
    EXPECT_THROW(model->update(p,
                               [](Workflow& workflow) {
                                   workflow.activities.clear();
                                   throw std::runtime_error("broken edit");
                               }),
                 std::runtime_error);
    EXPECT_EQ(task(p).workflow, before);
    EXPECT_EQ(onDisk(p), before);
    EXPECT_FALSE(model->canUndo(p));
    rename(p, "A", "after");
    model->undo(p);
    EXPECT_EQ(task(p).workflow, before);
}

TEST(WorkflowSnapshotTest, RestoresTheWorkflowAndComparesWithIt) {
    Workflow workflow =
        Workflow::decode(workflowJSON("S", stepsJSON({"A", "B"}) + "," + stepJSON("L", stepJSON("X"))));
    for (int i = 0; i < 150; ++i)
        workflow.activities.push_back(Activity("log", "Step " + std::to_string(i), {}));
    const WorkflowSnapshot first = WorkflowSnapshot::make(workflow, nullptr);
    EXPECT_EQ(first.workflow(), workflow);
    EXPECT_TRUE(first.sameAs(workflow));

    Workflow edited = workflow;
    edited.activities[100].setName("changed");
    edited.activities.erase(edited.activities.begin() + 1); // every later step moves up one place
    edited.setName("S2");
    const WorkflowSnapshot second = WorkflowSnapshot::make(edited, &first);
    EXPECT_EQ(second.workflow(), edited);
    EXPECT_FALSE(second.sameAs(workflow));
    EXPECT_EQ(first.workflow(), workflow); // the earlier snapshot is untouched
    EXPECT_EQ(second.stepCount(), workflow.activities.size() - 1);
}

// Containers at several depths, with a list that holds something besides steps (kept as it is) and
// one under a key that is no child list: every kind of edit below the top level restores exactly, and
// a snapshot of an unchanged workflow shares all of the earlier one's parts.
TEST(WorkflowSnapshotTest, NestedStepsRestoreAfterEveryKindOfEdit) {
    const std::string inner = stepJSON("I", stepsJSON({"I1", "I2", "I3"}));
    const std::string odd = R"({"id":"O","type":"try_catch","tryBlock":[1,{"id":"T"}],"catchBlock":[],)"
                            R"("other":[{"id":"N"}],"properties":{}})";
    const Workflow workflow = Workflow::decode(
        workflowJSON("S", stepJSON("L", stepsJSON({"X", "Y"}) + "," + inner + "," + stepJSON("Z")) + "," +
                              odd + "," + stepJSON("M", stepsJSON({"M1", "M2"}))));
    const WorkflowSnapshot first = WorkflowSnapshot::make(workflow, nullptr);
    EXPECT_EQ(first.workflow(), workflow);
    EXPECT_TRUE(first.sameAs(workflow));
    EXPECT_TRUE(WorkflowSnapshot::make(workflow, &first).sharesAll(first));

    const std::vector<std::function<void(Workflow&)>> edits = {
        [](Workflow& w) { (void)modifyStep(w.activities, "I2", [](Activity& s) { s.setName("deep"); }); },
        [](Workflow& w) { (void)removeStep(w.activities, "X"); },
        [](Workflow& w) { (void)modifyStep(w.activities, "L", [](Activity& s) { s.setName("outer"); }); },
        [](Workflow& w) {
            (void)modifyStep(w.activities, "M", [](Activity& s) {
                std::vector<Activity> body = s.children("activities");
                std::swap(body[0], body[1]);
                body.emplace_back("log", "added", JSONObject{});
                s.setChildren("activities", body);
            });
        },
        [](Workflow& w) { (void)modifyStep(w.activities, "O", [](Activity& s) { s.setProperty("x", 1); }); },
        [](Workflow& w) { std::swap(w.activities[0], w.activities[2]); },
    };
    Workflow edited = workflow;
    WorkflowSnapshot earlier = first;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const Workflow before = edited;
        edits[i](edited);
        ASSERT_NE(edited, before) << "edit " << i;
        const WorkflowSnapshot next = WorkflowSnapshot::make(edited, &earlier);
        EXPECT_FALSE(next.sharesAll(earlier)) << "edit " << i;
        EXPECT_EQ(next.workflow(), edited) << "edit " << i;
        EXPECT_TRUE(next.sameAs(edited)) << "edit " << i;
        EXPECT_FALSE(next.sameAs(before)) << "edit " << i;
        EXPECT_EQ(earlier.workflow(), before) << "edit " << i << ": the earlier snapshot is untouched";
        earlier = next;
    }
    EXPECT_EQ(first.workflow(), workflow);
}

} // namespace
} // namespace vantrel
