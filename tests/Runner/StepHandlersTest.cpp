// tests/Runner/StepHandlersTest.cpp: which handler a row gets: its own, else its family's, and what
// registering a family does to the rows of that family.
#include "VantrelCore/Runner/StepHandlers.h"

#include "TestSupport/RunHarness.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::stepFromJSON;

// Each handler leaves its own mark, so that a test sees which one ran.
std::vector<std::string> g_ran;
void markFamily(WorkflowRunner&, const Activity& step, const RunScope&) {
    g_ran.push_back("family " + step.type());
}
void markRow(WorkflowRunner&, const Activity& step, const RunScope&) {
    g_ran.push_back("row " + step.type());
}

std::string ranFor(const StepHandlers& handlers, std::string_view type) {
    g_ran.clear();
    testsupport::RunHarness harness;
    handlers.of(StepTypes::of(type))(
        harness.runner, stepFromJSON(R"({"type":")" + std::string(type) + R"("})"), harness.scope());
    return g_ran.empty() ? "" : g_ran.front();
}

TEST(StepHandlersTest, ARowHandlerRunsItsTypeAndTheFamilyTheRest) {
    StepHandlers handlers;
    handlers.set(StepFamily::date, markFamily);
    const TypeHandler rows[] = {{"datetime_now", markRow}, {"datetime_add", markRow}};
    handlers.set(rows);
    EXPECT_EQ(ranFor(handlers, "datetime_now"), "row datetime_now");
    EXPECT_EQ(ranFor(handlers, "datetime_add"), "row datetime_add");
    EXPECT_EQ(ranFor(handlers, "datetime_format"), "family datetime_format");
    // A prefix row has no handler of its own.
    EXPECT_EQ(ranFor(handlers, "datetime_unknown"), "family datetime_unknown");
}

TEST(StepHandlersTest, RegisteringAFamilyAgainTakesBackItsRows) {
    StepHandlers handlers;
    handlers.set("datetime_now", markRow);
    handlers.set("read_file", markRow);
    handlers.set(StepFamily::date, markFamily);
    EXPECT_EQ(ranFor(handlers, "datetime_now"), "family datetime_now");
    // Rows of other families keep theirs.
    EXPECT_EQ(ranFor(handlers, "read_file"), "row read_file");
}

TEST(StepHandlersTest, ATypeNoRowNamesGoesToTheDesktopFamily) {
    StepHandlers handlers;
    handlers.set(StepFamily::desktop, markFamily);
    handlers.set("click", markRow);
    EXPECT_EQ(ranFor(handlers, "teleport"), "family teleport");
    EXPECT_EQ(ranFor(handlers, "Click"), "family Click");
    EXPECT_EQ(ranFor(handlers, "click"), "row click");
}

TEST(StepHandlersTest, HandlerOfFindsOnlyExactTypes) {
    const TypeHandler rows[] = {{"read_file", markRow}, {"write_file", markFamily}};
    EXPECT_EQ(handlerOf(rows, "read_file"), &markRow);
    EXPECT_EQ(handlerOf(rows, "write_file"), &markFamily);
    EXPECT_EQ(handlerOf(rows, "Read_file"), nullptr);
    EXPECT_EQ(handlerOf(rows, ""), nullptr);
}

} // namespace
} // namespace vantrel
