// tests/PlatformX11/PermissionsTest.cpp: the permissions in the test session, without a display, the
// accessibility bus's switch, and the control centre started for the settings.
#include "Platform/X11/Permissions.h"

#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/ProcessTools.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <array>
#include <fstream>
#include <string>

namespace vantrel {
namespace {

constexpr Permission kAll[] = {Permission::accessibility, Permission::inputMonitoring,
                               Permission::screenRecording};

// Sets the session's accessibility switch as a screen reader's settings would.
void setAccessibilitySwitch(bool enabled) {
    const auto program = ProcessTools::find("dbus-send");
    ASSERT_TRUE(program);
    const auto result = ProcessTools::run(*program,
                                          {"--session", "--print-reply", "--dest=org.a11y.Bus",
                                           "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                                           "string:org.a11y.Status", "string:IsEnabled",
                                           std::string("variant:boolean:") + (enabled ? "true" : "false")},
                                          {}, {});
    ASSERT_EQ(result.status, 0) << result.error;
}

class PermissionsTest : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test session's display";
    }
    Permissions permissions;
};

TEST_F(PermissionsTest, TheTestSessionGrantsEveryPermission) {
    for (const Permission permission : kAll) {
        SCOPED_TRACE(static_cast<int>(permission));
        EXPECT_TRUE(permissions.isGranted(permission));
    }
}

TEST_F(PermissionsTest, WithoutADisplayNoneIsGranted) {
    for (const char* display : {"", ":4242"}) {
        SCOPED_TRACE(display);
        Permissions elsewhere{std::string(display)};
        for (const Permission permission : kAll)
            EXPECT_FALSE(elsewhere.isGranted(permission));
    }
    const testsupport::EnvironmentValue noDisplay("DISPLAY", "");
    for (const Permission permission : kAll)
        EXPECT_FALSE(Permissions().isGranted(permission));
}

TEST_F(PermissionsTest, RequestingAccessibilitySwitchesTheBusOn) {
    setAccessibilitySwitch(false);
    EXPECT_FALSE(permissions.isGranted(Permission::accessibility));
    permissions.request(Permission::inputMonitoring);
    permissions.request(Permission::screenRecording);
    EXPECT_FALSE(permissions.isGranted(Permission::accessibility));
    permissions.request(Permission::accessibility);
    EXPECT_TRUE(permissions.isGranted(Permission::accessibility));
}

TEST_F(PermissionsTest, SettingsOpenInTheControlCentre) {
    const testsupport::TemporaryFolder folder;
    const std::string pipe = folder.path() + "/arguments";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string program = folder.path() + "/gnome-control-center";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << pipe << "'\n";
    }
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    const testsupport::EnvironmentValue path("PATH", folder.path() + ":/usr/bin:/bin");

    struct Case {
        Permission permission;
        std::string arguments;
    };
    for (const Case& each :
         {Case{Permission::accessibility, "universal-access\n"},
          Case{Permission::inputMonitoring, "privacy\n"}, Case{Permission::screenRecording, "privacy\n"}}) {
        SCOPED_TRACE(each.arguments);
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        permissions.openSettings(each.permission);
        std::string seen;
        std::array<char, 256> buffer{};
        pollfd wanted{reader, POLLIN, 0};
        // The script writes its whole line at once and closes the pipe.
        while (seen.find('\n') == std::string::npos && ::poll(&wanted, 1, 10000) > 0) {
            const ssize_t count = ::read(reader, buffer.data(), buffer.size());
            if (count > 0) seen.append(buffer.data(), static_cast<std::size_t>(count));
            if (count <= 0 && !seen.empty()) break;
        }
        ::close(reader);
        EXPECT_EQ(seen, each.arguments);
    }
}

} // namespace
} // namespace vantrel
