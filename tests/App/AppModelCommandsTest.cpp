// Tests of the model's visual-group commands (grouping, navigation, export and import of group files
// with the missing-variables alert) and project commands (new, duplicate, import, export, delete),
// over real project and group files, with the panels and alerts answered by a fake.
#include "App/AppModel.h"
#include "VantrelCore/Document/GroupFile.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Support/Files.h"

#include "AppModelFixture.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using apptest::readText;
using apptest::stepJSON;
using apptest::stepsJSON;
using apptest::workflowJSON;
using apptest::writeText;
using Ui = testsupport::FakeUiServices;

// A project with a variable, a group "Trip/Plan:1" (whose step uses the variable) and its subgroup.
const char* const kSource = R"({"format":"orvo-vantrel-workflow","version":1,"name":"Src",
  "variables":[{"id":"v1","name":"city","type":"string","value":"Paris"}],
  "visualGroups":[{"id":"g1","name":"Trip/Plan:1","color":"#A855F7"},
                  {"id":"g2","name":"Inner","color":"#3B82F6","parentId":"g1"}],
  "activities":[{"id":"S1","type":"log","name":"S1","visualGroupId":"g1","properties":{"message":"to {{city}}"}},
                {"id":"S2","type":"log","name":"S2","visualGroupId":"g2","properties":{"message":"x"}},
                {"id":"S3","type":"log","name":"S3","properties":{"message":"x"}}]})";

const std::string kFilter = "JSON files (*.json)";
const std::string kGroupMessage = "Choose an exported Vantrel group (.vantrelgroup.json)";

class AppModelCommandsTest : public apptest::AppModelFixture {
protected:
    void SetUp() override {
        writeProject(
            "P",
            workflowJSON("P", stepsJSON({"A", "B", "C", "D"}) + "," + stepJSON("L", stepsJSON({"X", "Y"}))),
            3'000);
        writeProject("Src", kSource, 2'000);
        makeModel();
        p = idOf("P");
        src = idOf("Src");
    }

    // Writes a group file of Src's group and returns its path.
    std::string groupFile(const std::string& groupId) {
        const std::string path = home / (groupId + ".vantrelgroup.json");
        writeText(path, task(src).workflow.exportGroup(groupId));
        return path;
    }

    [[nodiscard]] std::vector<std::string> groupIds(const std::string& taskId) const {
        std::vector<std::string> result;
        for (const VisualGroup& group : task(taskId).workflow.visualGroups())
            result.push_back(group.id);
        return result;
    }

    std::string p;
    std::string src;
};

TEST_F(AppModelCommandsTest, GroupingUsesTheStoresCurrentCopy) {
    model->selectStep("A", p, Qt::NoModifier);
    model->selectStep("B", p, Qt::ShiftModifier);
    // An edit that lands after the view last read the project is kept.
    model->update(
        p, [](Workflow& w) { modifyStep(w.activities, "C", [](Activity& s) { s.setName("renamed"); }); });
    clock.advance(std::chrono::seconds(5));
    model->groupSelection(p);

    const Workflow& workflow = task(p).workflow;
    ASSERT_EQ(workflow.visualGroups().size(), 1u);
    const std::string group = workflow.visualGroups()[0].id;
    EXPECT_EQ(findStep(workflow.activities, "A")->visualGroupId(), group);
    EXPECT_EQ(findStep(workflow.activities, "B")->visualGroupId(), group);
    EXPECT_EQ(findStep(workflow.activities, "C")->name(), "renamed");
    EXPECT_EQ(model->selectedStepIDs(), (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(model->focusedGroupID(), std::nullopt); // the new group is not entered
    EXPECT_EQ(model->undoDepth(p), 2u);
    EXPECT_EQ(model->notice(), std::nullopt);
}

TEST_F(AppModelCommandsTest, AGroupingRefusalGoesToTheNoticeAndChangesNothing) {
    settings.setMaxGroupDepth(1);
    model->enterGroup("g1");
    model->selectStep("S1", src, Qt::NoModifier);
    const Workflow before = task(src).workflow;
    model->groupSelection(src);
    EXPECT_EQ(model->notice(), "Maximum group depth reached. Increase it in Settings.");
    EXPECT_EQ(task(src).workflow, before);
    EXPECT_FALSE(model->canUndo(src));
}

TEST_F(AppModelCommandsTest, EnteringAndLeavingGroups) {
    model->selectStep("S1", src, Qt::NoModifier);
    model->enterGroup("g1");
    EXPECT_EQ(model->selectedStepID(), std::nullopt);
    model->selectStep("S2", src, Qt::NoModifier);
    model->enterGroup("g2");
    model->enterGroup("g2"); // already shown: nothing is remembered twice
    EXPECT_EQ(model->groupStack(), (std::vector<std::optional<std::string>>{std::nullopt, "g1"}));
    model->selectStep("S2", src, Qt::NoModifier);
    model->backFromGroup();
    EXPECT_EQ(model->focusedGroupID(), "g1");
    EXPECT_TRUE(model->selectedStepIDs().empty());
    model->backFromGroup();
    EXPECT_EQ(model->focusedGroupID(), std::nullopt);
    EXPECT_TRUE(model->groupStack().empty());
    model->backFromGroup(); // at the top: nothing
    EXPECT_EQ(model->focusedGroupID(), std::nullopt);
}

TEST_F(AppModelCommandsTest, DissolvingTheShownGroupShowsItsParent) {
    model->selectStep("A", p, Qt::NoModifier);
    model->selectStep("B", p, Qt::ShiftModifier);
    model->groupSelection(p);
    ASSERT_EQ(groupIds(p).size(), 1u);
    model->enterGroup("g1");
    model->enterGroup("g2");
    model->ungroup(src, "g2");
    EXPECT_EQ(model->focusedGroupID(), "g1");
    EXPECT_TRUE(model->groupStack().empty());
    EXPECT_EQ(groupIds(src), std::vector<std::string>{"g1"});
    EXPECT_EQ(findStep(task(src).workflow.activities, "S2")->visualGroupId(), "g1");

    model->enterGroup("Elsewhere");
    model->ungroup(p, groupIds(p)[0]); // another group than the one shown: the view stays
    EXPECT_TRUE(groupIds(p).empty());
    EXPECT_EQ(model->focusedGroupID(), "Elsewhere");
    EXPECT_EQ(model->groupStack(), (std::vector<std::optional<std::string>>{"g1"}));
}

TEST_F(AppModelCommandsTest, ExportingAGroup) {
    ui.saveAnswers.push_back(home / "out.vantrelgroup.json");
    model->exportGroup(src, "g1");
    ASSERT_EQ(ui.calls.size(), 1u);
    // The name goes through the project file-name rule: "/" and ":" cannot stand in a file name.
    EXPECT_EQ(std::get<SavePanelRequest>(ui.calls[0]),
              (SavePanelRequest{"Trip-Plan-1.vantrelgroup.json", ""}));
    EXPECT_EQ(readGroupFile(home / "out.vantrelgroup.json"),
              Workflow::decodeGroupFile(task(src).workflow.exportGroup("g1")));
    EXPECT_EQ(model->notice(), std::nullopt);

    model->exportGroup(src, "g2"); // cancelled: nothing written, nothing said
    EXPECT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(model->notice(), std::nullopt);

    model->exportGroup(src, "gone");
    EXPECT_EQ(model->notice(), "Group is missing.");
    EXPECT_EQ(ui.calls.size(), 2u); // no panel

    const std::string unwritable = home / "no-such-folder/out.vantrelgroup.json";
    std::string expected;
    try {
        writeFileAtomically(unwritable, "x");
    } catch (const std::system_error& error) {
        expected = error.what();
    }
    ui.saveAnswers.push_back(unwritable);
    model->exportGroup(src, "g1");
    EXPECT_EQ(model->notice(), expected);
    EXPECT_FALSE(expected.empty());
}

struct AlertAnswerCase {
    const char* name;
    std::optional<std::size_t> answer;
    bool imports;
    bool createsVariable;
};

TEST_F(AppModelCommandsTest, ImportingAGroupWithMissingVariables) {
    const AlertAnswerCase cases[] = {
        {"CreateAll", 0, true, true},
        {"Ignore", 1, true, false},
        {"Cancel", 2, false, false},
        {"Closed", std::nullopt, false, false},
    };
    for (const AlertAnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ui.calls.clear();
        const std::string path = groupFile("g1");
        ui.openAnswers.push_back({path});
        ui.alertAnswers.push_back(c.answer);
        const Workflow before = task(p).workflow;
        model->importGroup(p);

        ASSERT_EQ(ui.calls.size(), 2u);
        EXPECT_EQ(std::get<OpenPanelRequest>(ui.calls[0]), (OpenPanelRequest{kGroupMessage, kFilter, false}));
        EXPECT_EQ(std::get<AlertRequest>(ui.calls[1]),
                  (AlertRequest{
                      "Missing variables",
                      "These variables are required by the imported group:\n\ncity\n\nCreate all uses "
                      "definitions from the group file. Ignore keeps references without creating variables.",
                      {"Create all", "Ignore", "Cancel"}}));
        const Workflow& after = task(p).workflow;
        EXPECT_EQ(after.activities.size(), before.activities.size() + (c.imports ? 2 : 0));
        EXPECT_EQ(after.visualGroups().size(), c.imports ? 2u : 0u);
        EXPECT_EQ(after.variables().size(), c.createsVariable ? 1u : 0u);
        EXPECT_EQ(model->undoDepth(p), c.imports ? 1u : 0u);
        EXPECT_EQ(model->notice(), std::nullopt);
    }
}

TEST_F(AppModelCommandsTest, ImportingAGroupKeepsAnEditMadeWhileTheAlertIsUp) {
    ui.openAnswers.push_back({groupFile("g1")});
    ui.alertAnswers.push_back(1);
    ui.duringNextModal = [&] {
        ui.duringNextModal = [&] {
            model->update(p, [](Workflow& w) {
                modifyStep(w.activities, "D", [](Activity& s) { s.setName("late"); });
            });
        };
    };
    model->importGroup(p);
    EXPECT_EQ(findStep(task(p).workflow.activities, "D")->name(), "late");
    EXPECT_EQ(task(p).workflow.activities.size(), 7u);
}

TEST_F(AppModelCommandsTest, ImportingAGroupWithoutMissingVariablesAsksNothing) {
    ui.openAnswers.push_back({groupFile("g2")});
    model->importGroup(p);
    EXPECT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(task(p).workflow.activities.size(), 6u);
    EXPECT_EQ(groupIds(p).size(), 1u);
}

TEST_F(AppModelCommandsTest, GroupFileSizeLimit) {
    const std::string bytes = task(src).workflow.exportGroup("g2");
    const std::string exact = home / "exact.vantrelgroup.json";
    writeText(exact, bytes + std::string(AppModel::kLargestGroupFile - bytes.size(), ' '));
    ui.openAnswers.push_back({exact});
    model->importGroup(p);
    EXPECT_EQ(model->notice(), std::nullopt);
    EXPECT_EQ(task(p).workflow.activities.size(), 6u);

    const std::string over = home / "over.vantrelgroup.json";
    writeText(over, bytes + std::string(AppModel::kLargestGroupFile + 1 - bytes.size(), ' '));
    ui.openAnswers.push_back({over});
    const Workflow before = task(p).workflow;
    model->importGroup(p);
    EXPECT_EQ(model->notice(), "Group file exceeds 5 MiB.");
    EXPECT_EQ(task(p).workflow, before);
    EXPECT_EQ(ui.calls.size(), 2u); // no alert
}

TEST_F(AppModelCommandsTest, GroupImportFailuresGoToTheNotice) {
    const std::string notGroup = home / "project.json";
    writeText(notGroup, workflowJSON("W", ""));
    std::string expected;
    try {
        (void)Workflow::decodeGroupFile(readText(notGroup));
    } catch (const std::exception& error) {
        expected = error.what();
    }
    ui.openAnswers.push_back({notGroup});
    model->importGroup(p);
    EXPECT_EQ(model->notice(), expected);
    EXPECT_FALSE(expected.empty());

    settings.setMaxGroupDepth(1); // g1 holds g2: two levels
    ui.openAnswers.push_back({groupFile("g1")});
    ui.alertAnswers.push_back(0);
    const Workflow before = task(p).workflow;
    model->importGroup(p);
    EXPECT_EQ(model->notice(), "Imported group exceeds maximum depth. Increase it in Settings.");
    EXPECT_EQ(task(p).workflow, before);
    EXPECT_FALSE(model->canUndo(p));

    model->setNotice(std::nullopt);
    ui.calls.clear();
    model->importGroup(p); // cancelled panel
    EXPECT_EQ(ui.calls.size(), 1u);
    model->setRecording(true, 0);
    model->importGroup(p); // busy: no panel
    EXPECT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(model->notice(), std::nullopt);
}

TEST_F(AppModelCommandsTest, NewProjects) {
    std::optional<VantrelTask> created = model->newTask();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->workflow.name(), "New Workflow 3");
    EXPECT_EQ(model->selection(), created->id);
    EXPECT_EQ(model->mode(), VantrelMode::lite);
    EXPECT_EQ(Workflow::decode(readText(created->url)), Workflow("New Workflow 3"));

    model->setMode(VantrelMode::home);
    created = model->newTask(false);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->workflow.name(), "New Workflow 4");
    EXPECT_EQ(model->mode(), VantrelMode::home);

    model->setRunState(true, std::nullopt, "", std::nullopt);
    EXPECT_FALSE(model->newTask());
    model->setRunState(false, std::nullopt, "", std::nullopt);

    fs::remove_all(tasksFolder);
    writeText(tasksFolder, "a file where the folder was");
    const auto selection = model->selection();
    EXPECT_FALSE(model->newTask());
    EXPECT_EQ(model->selection(), selection);
    ASSERT_TRUE(model->store().lastError());
    EXPECT_TRUE(model->store().lastError()->starts_with("Could not save \u201CNew Workflow 5\u201D: "));
}

TEST_F(AppModelCommandsTest, DuplicatingGivesFreshStepIdsAndKeepsTheRest) {
    model->duplicate(src);
    model->duplicate(src);
    std::vector<const VantrelTask*> copies;
    for (const VantrelTask& t : model->store().tasks())
        if (t.workflow.name() == "Src copy") copies.push_back(&t);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(model->selection(), copies[0]->id); // the newest copy is first
    EXPECT_EQ(model->mode(), VantrelMode::home);
    const Workflow& original = task(src).workflow;
    for (const VantrelTask* copy : copies) {
        EXPECT_EQ(copy->workflow.visualGroups(), original.visualGroups());
        EXPECT_EQ(copy->workflow.variables(), original.variables());
        ASSERT_EQ(copy->workflow.activities.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NE(copy->workflow.activities[i].id(), original.activities[i].id());
            EXPECT_EQ(copy->workflow.activities[i].visualGroupId(), original.activities[i].visualGroupId());
        }
    }
    EXPECT_NE(copies[0]->workflow.activities[0].id(), copies[1]->workflow.activities[0].id());

    model->duplicate(p); // nested steps get fresh ids too
    const Workflow& copyOfP = model->store().tasks().front().workflow;
    for (const Activity& step : flattened(copyOfP.activities))
        EXPECT_FALSE(findStep(task(p).workflow.activities, step.id())) << step.id();
}

TEST_F(AppModelCommandsTest, ImportingProjects) {
    const std::string first = home / "first.vantrel.json";
    const std::string bad = home / "bad.vantrel.json";
    const std::string last = home / "last.vantrel.json";
    writeText(first, workflowJSON("First", ""));
    writeText(bad, "[]");
    writeText(last, workflowJSON("Last", ""));
    ui.openAnswers.push_back({first, bad, last});
    model->importTasks();
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(std::get<OpenPanelRequest>(ui.calls[0]),
              (OpenPanelRequest{"Choose Orvo Vantrel workflow files (.vantrel.json)", kFilter, true}));
    EXPECT_EQ(model->selection(), idOf("Last"));
    EXPECT_NO_THROW((void)idOf("First"));
    EXPECT_EQ(model->store().lastError(),
              "Could not import bad.vantrel.json: The file is not an Orvo Vantrel workflow.");

    const std::size_t count = model->store().tasks().size();
    model->importTasks(); // cancelled
    EXPECT_EQ(model->store().tasks().size(), count);
}

TEST_F(AppModelCommandsTest, ExportingAProject) {
    const std::string target = home / "exported.json";
    ui.saveAnswers.push_back(target);
    model->exportTask(p);
    EXPECT_EQ(std::get<SavePanelRequest>(ui.calls[0]), (SavePanelRequest{"P.vantrel.json", kFilter}));
    EXPECT_EQ(Workflow::decode(readText(target)), task(p).workflow);
    model->exportTask(p); // cancelled
    EXPECT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(model->store().lastError(), std::nullopt);
}

TEST_F(AppModelCommandsTest, DeletingProjects) {
    const AlertRequest confirm{"Move \u201CP\u201D to the Trash?",
                               "You can restore it from the Trash.",
                               {"Move to Trash", "Cancel"}};
    model->selectStep("A", p, Qt::NoModifier);
    for (const std::optional<std::size_t> answer :
         {std::optional<std::size_t>(1), std::optional<std::size_t>()}) {
        ui.alertAnswers.push_back(answer);
        model->deleteTask(p);
        EXPECT_TRUE(fs::exists(task(p).url));
    }
    EXPECT_EQ(std::get<AlertRequest>(ui.calls[0]), confirm);
    EXPECT_EQ(ui.calls.size(), 2u);

    model->setMode(VantrelMode::lite);
    ui.alertAnswers.push_back(0);
    const std::string url = task(p).url;
    model->deleteTask(p); // the selected project: the first remaining one is selected
    EXPECT_FALSE(fs::exists(url));
    EXPECT_EQ(model->selection(), src);
    EXPECT_EQ(model->selectedStepID(), std::nullopt);
    EXPECT_TRUE(model->selectedStepIDs().empty());
    EXPECT_EQ(model->mode(), VantrelMode::lite);

    // A move to the trash that fails leaves the selection and the screen as they were.
    fs::remove(task(src).url);
    ui.alertAnswers.push_back(0);
    model->deleteTask(src);
    EXPECT_EQ(model->selection(), src);
    EXPECT_EQ(model->mode(), VantrelMode::lite);
    ASSERT_TRUE(model->store().lastError());
    EXPECT_TRUE(model->store().lastError()->starts_with("Could not move \u201CSrc\u201D to the Trash: "));

    writeText(task(src).url, kSource);
    ui.alertAnswers.push_back(0);
    model->deleteTask(src); // the last project: back to the home screen
    EXPECT_EQ(model->selection(), std::nullopt);
    EXPECT_EQ(model->mode(), VantrelMode::home);
}

TEST_F(AppModelCommandsTest, DeletingAnotherProjectKeepsTheSelection) {
    ui.alertAnswers.push_back(0);
    model->deleteTask(src);
    EXPECT_EQ(model->selection(), p);
    EXPECT_EQ(model->store().tasks().size(), 1u);
}

} // namespace
} // namespace vantrel
