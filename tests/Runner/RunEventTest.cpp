// tests/Runner/RunEventTest.cpp: log levels, outcomes, findings and the error-to-text rule.
#include "VantrelCore/Runner/RunEvent.h"

#include "VantrelCore/Runner/WorkflowRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace vantrel {
namespace {

TEST(RunEventTest, LogLevelFromExactText) {
    EXPECT_EQ(logLevelFromText("warning"), LogLevel::warning);
    EXPECT_EQ(logLevelFromText("debug"), LogLevel::debug);
    EXPECT_EQ(logLevelFromText("Warning"), std::nullopt);
    EXPECT_EQ(logLevelFromText("warn"), std::nullopt);
    for (const LogLevel level : {LogLevel::info, LogLevel::warning, LogLevel::error, LogLevel::debug}) {
        EXPECT_EQ(logLevelFromText(logLevelText(level)), level);
    }
}

TEST(RunEventTest, DescribeUsesTheUserFacingText) {
    EXPECT_EQ(WorkflowRunner::describe(StepFailure("Boom")), "Boom");
    // A sentence quoting text from elsewhere is told whole, past a NUL it holds.
    using namespace std::string_literals;
    const std::string quoting = "File 'a\0b' was not found."s;
    EXPECT_EQ(WorkflowRunner::describe(StepFailure(quoting)), quoting);
    EXPECT_EQ(WorkflowRunner::describe(std::make_exception_ptr(StepFailure(quoting))), quoting);
    const WorkflowRunner::StepRunFailure wrapped("s1", "Step", "A",
                                                 std::make_exception_ptr(StepFailure("B")));
    EXPECT_EQ(WorkflowRunner::describe(wrapped), "A");
    EXPECT_EQ(WorkflowRunner::describe(std::make_exception_ptr(wrapped)), "A");
    const std::system_error system(std::make_error_code(std::errc::no_such_file_or_directory), "open");
    EXPECT_EQ(WorkflowRunner::describe(system), system.what());
}

TEST(RunEventTest, IssueIdentityAndEquality) {
    const RunIssue a{"s1", "Fix it.", true};
    const RunIssue b{"s1", "Fix it.", false};
    EXPECT_EQ(a.id(), "s1-Fix it.");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

TEST(RunEventTest, OutcomeEquality) {
    EXPECT_EQ(StepOutcome::failed("x"), StepOutcome::failed("x"));
    EXPECT_NE(StepOutcome::failed("x"), StepOutcome::failed("y"));
    EXPECT_NE(StepOutcome::done(), StepOutcome::skipped());
    EXPECT_EQ(RunOutcome::failed("", "Flow", "m"), RunOutcome::failed("", "Flow", "m"));
    EXPECT_NE(RunOutcome::failed("a", "Flow", "m"), RunOutcome::failed("b", "Flow", "m"));
    EXPECT_NE(RunOutcome::completed(), RunOutcome::stopped());
}

} // namespace
} // namespace vantrel
