// tests/PlatformX11/CaseProcessesTest.cpp: a desktop case ends every process it caused, also one that
// outlived the program the case started, as an application started through a launcher does.
#include "TestSupport/CaseProcesses.h"

#include "TestSupport/FileBytes.h"
#include "TestSupport/ProcessEnd.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

namespace vantrel {
namespace {

TEST(CaseProcessesTest, AProgramThatOutlivesItsLauncherEndsWithTheCase) {
    testsupport::TemporaryFolder folder{"vantrel-case-"};
    const std::string pidFile = folder.path() + "/pid";
    // The launcher starts its application and ends at once, as `libreoffice` and many launchers do.
    ASSERT_EQ(std::system(("sleep 600 </dev/null >/dev/null 2>&1 & echo $! > '" + pidFile + "'").c_str()), 0);
    const pid_t outliving = std::stoi(testsupport::readBytes(pidFile));
    ASSERT_EQ(::kill(outliving, 0), 0) << "the launched program was gone before the case ended";
    EXPECT_GE(testsupport::endCaseProcesses(), 1);
    EXPECT_TRUE(testsupport::endsSoon(outliving));
}

} // namespace
} // namespace vantrel
