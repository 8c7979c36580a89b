// tests/Support/EnvironmentTest.cpp: the process's own variables stay out of what children are handed.
#include "VantrelCore/Support/Environment.h"

#include "TestSupport/EnvironmentValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vantrel {
namespace {

bool handedOn(const std::string& entry) {
    const std::vector<std::string> entries = environmentSnapshot();
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

TEST(EnvironmentTest, OwnVariablesAreSetHereAndNotHandedToChildren) {
    const testsupport::EnvironmentValue own("VANTREL_OWN_TEST_VARIABLE");
    testsupport::unsetEnvironment("VANTREL_OWN_TEST_VARIABLE");
    setOwnEnvironment("VANTREL_OWN_TEST_VARIABLE", "1");
    EXPECT_EQ(getEnvironment("VANTREL_OWN_TEST_VARIABLE"), "1");
    EXPECT_FALSE(handedOn("VANTREL_OWN_TEST_VARIABLE=1"));

    // A variable the user set is theirs: it is kept as it is and handed on.
    const testsupport::EnvironmentValue user("VANTREL_USER_TEST_VARIABLE", "mine");
    setOwnEnvironment("VANTREL_USER_TEST_VARIABLE", "1");
    EXPECT_EQ(getEnvironment("VANTREL_USER_TEST_VARIABLE"), "mine");
    EXPECT_TRUE(handedOn("VANTREL_USER_TEST_VARIABLE=mine"));
}

} // namespace
} // namespace vantrel
