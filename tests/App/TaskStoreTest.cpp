// Tests of the task store over real folders: loading, seeding, file names, writing, trashing, importing
// and exporting, with the failures a user can meet.
#include "App/TaskStore.h"

#include "App/AppResources.h"
#include "App/Settings.h"
#include "VantrelCore/Document/JSONValue.h"

#include "AppTestHome.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using apptest::AppTestHome;
using apptest::readText;
using apptest::writeText;

// A small workflow document with fixed ids, so two calls give the same bytes.
std::string workflowText(std::string_view name) {
    return R"({"format":"orvo-vantrel-workflow","version":1,"name":")" + std::string(name) +
           R"(","variables":[],"activities":[{"id":"8d0e5f0a-4c1b-4e8e-9c55-0d6a1c2b3e4f","type":"log",)"
           R"("name":"Log","properties":{"message":"hello"}}]})";
}

// Sets a file's modification time to the given second of the epoch.
void setModified(const std::string& path, std::int64_t second) {
    const struct timespec times[2] = {{second, 0}, {second, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::chrono::system_clock::time_point secondsAfterEpoch(std::int64_t second) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(second));
}

std::vector<std::string> fileNames(const std::vector<VantrelTask>& tasks) {
    std::vector<std::string> names;
    for (const VantrelTask& task : tasks)
        names.push_back(fs::path(task.url).filename().string());
    return names;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TaskStoreTest : public testing::Test {
protected:
    TaskStoreTest() { fs::create_directories(tasks); }

    // A store over the tasks folder with an examples folder that does not exist, so nothing is seeded.
    [[nodiscard]] std::unique_ptr<TaskStore> openStore() const {
        return std::make_unique<TaskStore>(tasks, QString::fromStdString(home / "no-examples"));
    }

    // A folder of examples: two projects, a JSON file that is not one, and a file of another kind.
    [[nodiscard]] QString makeExamples() const {
        const std::string folder = home / "examples";
        fs::create_directories(folder);
        writeText(folder + "/First Example.vantrel.json", workflowText("First Example"));
        writeText(folder + "/Second Example.vantrel.json", workflowText("Second Example"));
        writeText(folder + "/settings.json", "{}");
        writeText(folder + "/notes.txt", "not a workflow");
        return QString::fromStdString(folder);
    }

    const AppTestHome home;
    const std::string tasks = home / "data/Orvo Vantrel/Tasks";
};

TEST_F(TaskStoreTest, TheDefaultFolderIsTasksInTheDataFolder) {
    auto store = home.settingsStore();
    const std::string_view key = Settings::name(SettingKey::dataFolder);
    store->setValue(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                    QStringLiteral("~/Automation"));
    const Settings settings(std::move(store));
    EXPECT_EQ(TaskStore::defaultFolder(settings), home.home() + "/Automation/Tasks");
}

TEST_F(TaskStoreTest, LoadingKeepsWorkflowFilesNewestFirst) {
    writeText(tasks + "/Old.vantrel.json", workflowText("Old"));
    writeText(tasks + "/New.vantrel.json", workflowText("New"));
    writeText(tasks + "/Middle.vantrel.json", workflowText("Middle"));
    setModified(tasks + "/Old.vantrel.json", 1'000'000);
    setModified(tasks + "/New.vantrel.json", 3'000'000);
    setModified(tasks + "/Middle.vantrel.json", 2'000'000);

    const auto store = openStore();
    ASSERT_EQ(store->tasks().size(), 3u);
    EXPECT_EQ(fileNames(store->tasks()),
              (std::vector<std::string>{"New.vantrel.json", "Middle.vantrel.json", "Old.vantrel.json"}));
    EXPECT_EQ(store->tasks()[0].workflow.name(), "New");
    EXPECT_EQ(store->tasks()[0].modified, secondsAfterEpoch(3'000'000));
    EXPECT_EQ(store->tasks()[0].url, tasks + "/New.vantrel.json");
}

TEST_F(TaskStoreTest, EqualTimesKeepTheListingOrder) {
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        writeText(tasks + "/" + name + ".vantrel.json", workflowText(name));
        setModified(tasks + "/" + name + ".vantrel.json", 5'000'000);
    }
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(tasks))
        listed.push_back(entry.path().filename().string());
    const auto store = openStore();
    EXPECT_EQ(fileNames(store->tasks()), listed);
}

TEST_F(TaskStoreTest, LoadingSkipsWhatIsNotAProjectAndLeavesItAlone) {
    writeText(tasks + "/Good.vantrel.json", workflowText("Good"));
    writeText(tasks + "/Capitals.VANTREL.JSON", workflowText("Capitals"));
    writeText(tasks + "/plain.json", workflowText("Plain"));
    writeText(tasks + "/.vantrel.json", workflowText("Only the suffix"));
    writeText(tasks + "/broken.vantrel.json", "{ not json");
    writeText(tasks + "/array.vantrel.json", "[]");
    fs::create_directories(tasks + "/folder.vantrel.json");
    ASSERT_EQ(::mkfifo((tasks + "/pipe.vantrel.json").c_str(), 0600), 0);
    apptest::makeSparseFile(tasks + "/huge.vantrel.json",
                            static_cast<off_t>(TaskStore::kLargestProjectFile + 1));
    fs::create_symlink(tasks + "/Good.vantrel.json", tasks + "/Link.vantrel.json");

    const auto store = openStore();
    std::vector<std::string> names = fileNames(store->tasks());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".vantrel.json", "Good.vantrel.json", "Link.vantrel.json"}));
    EXPECT_EQ(readText(tasks + "/broken.vantrel.json"), "{ not json");
    EXPECT_FALSE(store->lastError());
}

TEST_F(TaskStoreTest, EveryLoadMakesNewIds) {
    writeText(tasks + "/One.vantrel.json", workflowText("One"));
    const auto store = openStore();
    const VantrelTask first = store->tasks().at(0);
    store->load();
    const VantrelTask second = store->tasks().at(0);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.url, second.url);
    EXPECT_EQ(first.workflow, second.workflow);
}

TEST_F(TaskStoreTest, TheStoreMakesItsFoldersPrivate) {
    const apptest::UmaskGuard umask(022);
    const std::string fresh = home / "data/Fresh/Tasks";
    const TaskStore store(fresh, QString::fromStdString(home / "no-examples"));
    EXPECT_EQ(apptest::modeOf(home / "data/Fresh"), 0700);
    EXPECT_EQ(apptest::modeOf(fresh), 0700);
    EXPECT_TRUE(store.tasks().empty());
}

TEST_F(TaskStoreTest, AnEmptyFolderIsSeededWithTheExamplesOnly) {
    const apptest::UmaskGuard umask(022);
    const TaskStore store(tasks, makeExamples());
    EXPECT_EQ(folderEntries(tasks),
              (std::vector<std::string>{"First Example.vantrel.json", "Second Example.vantrel.json"}));
    EXPECT_EQ(store.tasks().size(), 2u);
    EXPECT_EQ(readText(tasks + "/First Example.vantrel.json"), workflowText("First Example"));
    EXPECT_EQ(apptest::modeOf(tasks + "/First Example.vantrel.json"), 0644);
}

TEST_F(TaskStoreTest, AFolderWhereNothingLoadsIsSeededAndKeepsItsFiles) {
    writeText(tasks + "/a.json", workflowText("Not a project by name"));
    writeText(tasks + "/First Example.vantrel.json", "the user's own bytes");
    const TaskStore store(tasks, makeExamples());
    // The file of the same name is the user's: it stays, so only the second example loads.
    EXPECT_EQ(readText(tasks + "/First Example.vantrel.json"), "the user's own bytes");
    EXPECT_EQ(fileNames(store.tasks()), (std::vector<std::string>{"Second Example.vantrel.json"}));
    EXPECT_EQ(readText(tasks + "/a.json"), workflowText("Not a project by name"));
}

TEST_F(TaskStoreTest, AFolderWithAProjectIsNotSeeded) {
    writeText(tasks + "/Mine.vantrel.json", workflowText("Mine"));
    const TaskStore store(tasks, makeExamples());
    EXPECT_EQ(folderEntries(tasks), (std::vector<std::string>{"Mine.vantrel.json"}));
}

TEST_F(TaskStoreTest, WithoutAnExamplesFolderNothingIsSeeded) {
    const auto store = openStore();
    EXPECT_TRUE(store->tasks().empty());
    EXPECT_TRUE(folderEntries(tasks).empty());
}

// The examples compiled into the program are read-only resources; the seeded files are ordinary
// files the user can edit.
TEST_F(TaskStoreTest, ExamplesFromTheResourcesAreSeededAsWritableFiles) {
    const apptest::UmaskGuard umask(022);
    const TaskStore store(tasks, AppResources::examplesFolder());
    ASSERT_FALSE(store.tasks().empty());
    for (const VantrelTask& task : store.tasks()) {
        SCOPED_TRACE(task.url);
        EXPECT_EQ(apptest::modeOf(task.url), 0644);
    }
}

struct NameCase {
    std::string name;
    std::string workflowName;
    std::string expected; // the file name
};

TEST_F(TaskStoreTest, FileNamesAreSafeAndShort) {
    const std::string hundred(100, 'a');
    const std::string blankAt80 = std::string(79, 'b') + " tail";
    std::string thumbs; // 80 characters of 4 bytes each: cut to 50 of them by the byte limit
    for (int i = 0; i < 80; ++i)
        thumbs += "\xF0\x9F\x91\x8D";
    std::string families; // one character of 18 bytes (a joined family), 20 times: 11 fit in 200 bytes
    for (int i = 0; i < 20; ++i)
        families += "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::vector<NameCase> cases = {
        {"Separators", "Invoice: Q1/Q2", "Invoice- Q1-Q2.vantrel.json"},
        {"QuestionMarks", "???", "---.vantrel.json"},
        {"AllTen", "a/b:c\\d?e%f*g|h\"i<j>k", "a-b-c-d-e-f-g-h-i-j-k.vantrel.json"},
        {"Empty", "", "Task.vantrel.json"},
        {"Blanks", " \t\u00A0 ", "Task.vantrel.json"},
        {"Trimmed", "  Report  ", "Report.vantrel.json"},
        {"ControlCharacters",
         "a\tb\nc\x7f"
         "d\x01",
         "a-b-c-d-.vantrel.json"},
        {"TabsAtTheEndsAreTrimmed", "\tx\t", "x.vantrel.json"},
        {"LineBreakAtTheEndIsReplaced", "x\n", "x-.vantrel.json"},
        {"Dots", "..", "...vantrel.json"},
        {"HundredLetters", hundred, std::string(80, 'a') + ".vantrel.json"},
        {"TrailingBlankAfterTheCut", blankAt80, std::string(79, 'b') + " .vantrel.json"},
        {"EightyCharactersOverTwoHundredBytes", thumbs, thumbs.substr(0, 200) + ".vantrel.json"},
        {"CutBetweenCharactersNotInside", families, families.substr(0, 11 * 18) + ".vantrel.json"},
    };
    const auto store = openStore();
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->uniqueURL(c.workflowName), tasks + "/" + c.expected);
    }
}

TEST_F(TaskStoreTest, ATakenNameGetsTheFirstFreeNumber) {
    const auto store = openStore();
    writeText(tasks + "/Report 2.vantrel.json", "x");
    EXPECT_EQ(store->uniqueURL("Report"), tasks + "/Report.vantrel.json");
    writeText(tasks + "/Report.vantrel.json", "x");
    EXPECT_EQ(store->uniqueURL("Report"), tasks + "/Report 3.vantrel.json");
    // Any item takes a name: a folder, or a link to nothing.
    fs::create_directories(tasks + "/Folder.vantrel.json");
    EXPECT_EQ(store->uniqueURL("Folder"), tasks + "/Folder 2.vantrel.json");
    fs::create_symlink(tasks + "/missing", tasks + "/Dangling.vantrel.json");
    EXPECT_EQ(store->uniqueURL("Dangling"), tasks + "/Dangling 2.vantrel.json");
}

TEST_F(TaskStoreTest, CreatedProjectsGoFirstAndKeepTheirFileName) {
    const auto store = openStore();
    int changes = 0;
    QObject::connect(store.get(), &TaskStore::tasksChanged, [&] { ++changes; });

    const std::optional<VantrelTask> first = store->create(Workflow("X"));
    const std::optional<VantrelTask> second = store->create(Workflow("X"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(fileNames(store->tasks()), (std::vector<std::string>{"X 2.vantrel.json", "X.vantrel.json"}));
    EXPECT_EQ(Workflow::decode(readText(first->url)), Workflow("X"));
    EXPECT_EQ(store->tasks()[0], *second);

    VantrelTask renamed = *first;
    renamed.workflow.setName("Quarterly");
    ASSERT_TRUE(store->update(renamed));
    EXPECT_EQ(store->tasks()[1].url, tasks + "/X.vantrel.json");
    EXPECT_EQ(Workflow::decode(readText(tasks + "/X.vantrel.json")).name(), "Quarterly");
}

TEST_F(TaskStoreTest, AnUpdateKeepsItsPlaceAndTakesTheFilesTime) {
    writeText(tasks + "/Older.vantrel.json", workflowText("Older"));
    writeText(tasks + "/Newer.vantrel.json", workflowText("Newer"));
    setModified(tasks + "/Older.vantrel.json", 1'000'000);
    setModified(tasks + "/Newer.vantrel.json", 2'000'000);
    const auto store = openStore();
    VantrelTask edited = store->tasks().at(1);
    ASSERT_EQ(edited.workflow.name(), "Older");
    edited.workflow.activities.push_back(Activity("comment", "Note", {}));

    EXPECT_TRUE(store->update(edited));
    EXPECT_EQ(fileNames(store->tasks()),
              (std::vector<std::string>{"Newer.vantrel.json", "Older.vantrel.json"}));
    const VantrelTask& stored = store->tasks()[1];
    EXPECT_EQ(stored.id, edited.id);
    EXPECT_EQ(stored.workflow, edited.workflow);
    EXPECT_GT(stored.modified, secondsAfterEpoch(2'000'000));
    struct stat info {};
    ASSERT_EQ(::stat(stored.url.c_str(), &info), 0);
    EXPECT_EQ(
        stored.modified,
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec))));
    EXPECT_EQ(Workflow::decode(readText(stored.url)), edited.workflow);
}

TEST_F(TaskStoreTest, AnUpdateOfAnUnknownTaskWritesNothing) {
    writeText(tasks + "/Kept.vantrel.json", workflowText("Kept"));
    const auto store = openStore();
    VantrelTask stranger = store->tasks().at(0);
    stranger.id = "not-in-the-list";
    stranger.workflow.setName("Changed");
    const std::vector<VantrelTask> before = store->tasks();

    EXPECT_FALSE(store->update(stranger));
    EXPECT_EQ(store->tasks(), before);
    EXPECT_EQ(readText(tasks + "/Kept.vantrel.json"), workflowText("Kept"));
}

TEST_F(TaskStoreTest, AFailedWriteKeepsTheStoredTaskAndSaysWhy) {
    writeText(tasks + "/Target.vantrel.json", workflowText("Target"));
    const auto store = openStore();
    const std::vector<VantrelTask> before = store->tasks();
    int errors = 0;
    QObject::connect(store.get(), &TaskStore::lastErrorChanged, [&] { ++errors; });
    // A folder where the file was: the atomic replace cannot put a file over it, even for root.
    fs::remove(tasks + "/Target.vantrel.json");
    fs::create_directories(tasks + "/Target.vantrel.json");
    VantrelTask edited = before.at(0);
    edited.workflow.setName("Edited");

    EXPECT_FALSE(store->update(edited));
    EXPECT_EQ(store->tasks(), before);
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->starts_with("Could not save \u201CEdited\u201D: "))
        << *store->lastError();
    EXPECT_GT(store->lastError()->size(), std::string("Could not save \u201CEdited\u201D: ").size());
    EXPECT_EQ(errors, 1);
}

TEST_F(TaskStoreTest, AFailedCreateAddsNothing) {
    const auto store = openStore();
    fs::remove_all(tasks);
    writeText(tasks, "a file where the folder was");
    EXPECT_FALSE(store->create(Workflow("Lost")));
    EXPECT_TRUE(store->tasks().empty());
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->starts_with("Could not save \u201CLost\u201D: ")) << *store->lastError();
}

TEST_F(TaskStoreTest, ASuccessDoesNotClearTheLastErrorButDismissingDoes) {
    const auto store = openStore();
    store->setLastError("Earlier failure");
    ASSERT_TRUE(store->create(Workflow("Fine")));
    EXPECT_EQ(store->lastError(), "Earlier failure");
    store->setLastError(std::nullopt);
    EXPECT_FALSE(store->lastError());
}

TEST_F(TaskStoreTest, RemovingMovesTheFileToTheTrash) {
    const auto store = openStore();
    const std::optional<VantrelTask> doomed = store->create(Workflow("Doomed"));
    const std::optional<VantrelTask> kept = store->create(Workflow("Kept"));
    ASSERT_TRUE(doomed && kept);

    store->remove(*doomed);
    EXPECT_EQ(store->tasks(), std::vector<VantrelTask>{*kept});
    EXPECT_FALSE(fs::exists(doomed->url));
    EXPECT_EQ(readText(home / "data/Trash/files/Doomed.vantrel.json"), Workflow("Doomed").encoded());
    EXPECT_FALSE(store->lastError());
}

TEST_F(TaskStoreTest, AFailedRemoveChangesNothingAndSaysWhy) {
    const auto store = openStore();
    const std::optional<VantrelTask> gone = store->create(Workflow("Gone"));
    ASSERT_TRUE(gone);
    fs::remove(gone->url);
    const std::vector<VantrelTask> before = store->tasks();

    store->remove(*gone);
    EXPECT_EQ(store->tasks(), before);
    ASSERT_TRUE(store->lastError());
    const std::string prefix = "Could not move \u201CGone\u201D to the Trash: ";
    EXPECT_TRUE(store->lastError()->starts_with(prefix)) << *store->lastError();
    EXPECT_GT(store->lastError()->size(), prefix.size());
}

TEST_F(TaskStoreTest, AnImportBecomesANewProjectNamedAfterItsWorkflow) {
    const auto store = openStore();
    const std::string source = home / "Downloads/some file.vantrel.json";
    fs::create_directories(home / "Downloads");
    writeText(source, workflowText("Imported Flow"));

    const std::optional<VantrelTask> imported = store->importFile(source);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->url, tasks + "/Imported Flow.vantrel.json");
    EXPECT_EQ(store->tasks().front(), *imported);
    EXPECT_EQ(readText(source), workflowText("Imported Flow"));
    EXPECT_FALSE(store->lastError());
}

TEST_F(TaskStoreTest, AnImportOfAFileOfExactlyTheLimitIsAccepted) {
    const auto store = openStore();
    const std::string source = home / "big.vantrel.json";
    std::string text = workflowText("Big");
    text.resize(TaskStore::kLargestProjectFile, ' '); // white space after the value is still JSON
    writeText(source, text);
    EXPECT_TRUE(store->importFile(source));
}

TEST_F(TaskStoreTest, ImportFailuresNameTheFileAndTheReason) {
    const auto store = openStore();
    writeText(home / "notes.txt", "no JSON here");
    writeText(home / "list.json", "[]");
    writeText(home / "empty.json", "");
    ASSERT_EQ(::mkfifo((home / "pipe.vantrel.json").c_str(), 0600), 0);
    fs::create_directories(home / "folder.vantrel.json");
    apptest::makeSparseFile(home / "huge.vantrel.json",
                            static_cast<off_t>(TaskStore::kLargestProjectFile + 1));
    const auto parseMessage = [](std::string_view text) {
        try {
            (void)JSONValue::parse(text);
        } catch (const JSONParseError& error) {
            return std::string(error.what());
        }
        return std::string("(parsed)");
    };
    struct Case {
        std::string name;
        std::string file;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"NotJSON", "notes.txt", "Could not import notes.txt: " + parseMessage("no JSON here")},
        {"EmptyFile", "empty.json", "Could not import empty.json: Empty: no JSON found."},
        {"NotAWorkflow", "list.json",
         "Could not import list.json: The file is not an Orvo Vantrel workflow."},
        {"FIFO", "pipe.vantrel.json", "Could not import pipe.vantrel.json: The file is not a regular file."},
        {"Folder", "folder.vantrel.json",
         "Could not import folder.vantrel.json: The file is not a regular file."},
        {"TooLarge", "huge.vantrel.json",
         "Could not import huge.vantrel.json: The file is too large (over 100 MB)."},
        {"Missing", "missing.vantrel.json",
         "Could not import missing.vantrel.json: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->setLastError(std::nullopt);
        EXPECT_FALSE(store->importFile(home / c.file));
        EXPECT_EQ(store->lastError(), c.expected);
        EXPECT_TRUE(store->tasks().empty());
    }
    EXPECT_TRUE(folderEntries(tasks).empty());
}

TEST_F(TaskStoreTest, ExportWritesTheDocumentOrSaysWhyNot) {
    const auto store = openStore();
    const std::optional<VantrelTask> task = store->create(Workflow("Shared"));
    ASSERT_TRUE(task);
    store->exportTo(*task, home / "shared.vantrel.json");
    EXPECT_EQ(readText(home / "shared.vantrel.json"), Workflow("Shared").encoded());
    EXPECT_FALSE(store->lastError());
    const std::vector<VantrelTask> before = store->tasks();

    store->exportTo(*task, home / "no such folder/shared.vantrel.json");
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->starts_with("Could not export: ")) << *store->lastError();
    EXPECT_EQ(store->tasks(), before);
}

} // namespace
} // namespace vantrel
