// Tests of the example workflows the application ships: each loads and passes the pre-run check, and the
// headless ones run to completion through the real headless tool without writing outside their folder.
#include "App/AppResources.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Runner/ActivitySupport.h"

#include "AppTestHome.h"
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct Example {
    std::string fileName;
    std::string bytes;
};

std::vector<Example> shippedExamples() {
    const QDir folder(AppResources::examplesFolder());
    std::vector<Example> examples;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        examples.push_back(
            {name.toStdString(), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))});
    }
    return examples;
}

Example exampleNamed(const std::string& fileName) {
    for (const Example& example : shippedExamples()) {
        if (example.fileName == fileName) return example;
    }
    throw std::runtime_error("no example " + fileName);
}

std::set<std::string> typesIn(const Workflow& workflow) {
    std::set<std::string> types;
    for (const Activity& step : flattened(workflow.activities))
        types.insert(step.type());
    return types;
}

struct ToolRun {
    int exitCode = -1;
    std::vector<JSONValue> events;

    [[nodiscard]] std::vector<std::string> logs(std::string_view level) const {
        std::vector<std::string> texts;
        for (const JSONValue& event : events) {
            if (*event["type"] == JSONValue("log") && *event["level"] == JSONValue(level))
                texts.push_back(*event["text"]->stringValue());
        }
        return texts;
    }
};

// Runs the example through the headless tool with HOME and TMPDIR in the test's own folder.
ToolRun runExample(const apptest::AppTestHome& home, const Example& example) {
    fs::create_directories(home / "project");
    fs::create_directories(home / "tmp");
    const std::string file = home / ("project/" + example.fileName);
    apptest::writeText(file, example.bytes);
    const testsupport::EnvironmentValue temporary("TMPDIR", home / "tmp");
    testsupport::ToolProcessOptions options;
    options.mergeErrors = true;
    options.folder = home / "project";
    const testsupport::ToolProcessResult result = testsupport::runToolProcess(file, options);
    ToolRun run;
    run.exitCode = result.exitCode;
    for (const std::string& line : result.lines) {
        try {
            run.events.push_back(JSONValue::parse(line));
        } catch (const JSONParseError& error) {
            ADD_FAILURE() << "not a run event: " << line << " (" << error.what() << ")";
        }
    }
    return run;
}

std::vector<std::string> entriesBelow(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(fs::relative(entry.path(), folder).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(ShippedExamplesTest, EachExampleLoadsAndPassesThePreRunCheck) {
    const std::vector<Example> examples = shippedExamples();
    ASSERT_EQ(examples.size(), 3u);
    std::set<std::string> names;
    std::set<std::string> fileNames;
    for (const Example& example : examples) {
        SCOPED_TRACE(example.fileName);
        ASSERT_TRUE(example.fileName.ends_with(".vantrel.json"));
        const Workflow workflow = Workflow::decode(example.bytes);
        EXPECT_TRUE(names.insert(workflow.name()).second);
        EXPECT_TRUE(fileNames.insert(example.fileName).second);
        // Seeded files carry the name a new project of that name would get.
        EXPECT_EQ(example.fileName, workflow.name() + ".vantrel.json");
        EXPECT_FALSE(workflow.activities.empty());
        for (const RunIssue& issue : ActivitySupport::issues(workflow))
            EXPECT_FALSE(issue.blocking) << issue.message;
        for (const Activity& step : flattened(workflow.activities)) {
            EXPECT_TRUE(ActivitySupport::isSupported(step.type())) << step.type();
            EXPECT_FALSE(step.name().empty());
        }
    }
}

TEST(ShippedExamplesTest, TheDesktopExampleOpensTypesAndPressesKeysWithTargetedClicksOnly) {
    const Workflow workflow = Workflow::decode(exampleNamed("Write a Note.vantrel.json").bytes);
    const std::set<std::string> types = typesIn(workflow);
    for (const char* type : {"open_application", "type", "hotkey"})
        EXPECT_TRUE(types.contains(type)) << type;
    for (const Activity& step : flattened(workflow.activities)) {
        if (step.type() == "click") {
            EXPECT_TRUE(ElementSnapshot::from(step)) << step.name();
        }
    }
}

TEST(ShippedExamplesTest, TheControlFlowExampleRunsToCompletionInsideItsOwnFolder) {
    const apptest::AppTestHome home;
    const Example example = exampleNamed("Loops and Decisions.vantrel.json");
    const std::set<std::string> types = typesIn(Workflow::decode(example.bytes));
    for (const char* type : {"loop", "if", "try_catch", "set_variable", "math_operation"})
        EXPECT_TRUE(types.contains(type)) << type;

    const ToolRun run = runExample(home, example);
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), JSONValue::parse(R"({"type":"outcome","outcome":"completed"})"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.logs("info"),
              (std::vector<std::string>{"1 is odd", "2 is even", "3 is odd", "4 is even", "5 is odd",
                                        "Summary: The numbers 1 to 5 add up to 15."}));
    EXPECT_EQ(run.logs("warning"),
              std::vector<std::string>{"Caught on purpose: Attempted to divide by zero."});
    // Everything it wrote is in the one folder it made in the temporary folder.
    EXPECT_EQ(entriesBelow(home / "tmp"),
              (std::vector<std::string>{"Orvo Vantrel example", "Orvo Vantrel example/summary.txt"}));
    EXPECT_EQ(apptest::readText(home / "tmp/Orvo Vantrel example/summary.txt"),
              "The numbers 1 to 5 add up to 15.");
    EXPECT_TRUE(entriesBelow(home.home()).empty());
    EXPECT_EQ(entriesBelow(home / "project"), std::vector<std::string>{example.fileName});
}

TEST(ShippedExamplesTest, TheDataExampleFiltersSortsAndLogsItsTable) {
    const apptest::AppTestHome home;
    const Example example = exampleNamed("Fruit Price List.vantrel.json");
    const std::set<std::string> types = typesIn(Workflow::decode(example.bytes));
    for (const char* type : {"datatable_create", "datatable_add_row", "datatable_filter", "datatable_sort",
                             "for_each_row", "log"})
        EXPECT_TRUE(types.contains(type)) << type;

    const ToolRun run = runExample(home, example);
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), JSONValue::parse(R"({"type":"outcome","outcome":"completed"})"));
    EXPECT_EQ(run.logs("info"),
              (std::vector<std::string>{"1. Cherry costs 4.8", "2. Plum costs 2.3", "3. Apple costs 1.2",
                                        "Listed the fruit that costs more than 1."}));
    EXPECT_TRUE(entriesBelow(home / "tmp").empty());
}

} // namespace
} // namespace vantrel
