// tests/Platform/X11/DefaultHandlerTest.cpp: a URL reaches its scheme's default application as one
// argument, shell characters and spaces included.
#include "Platform/X11/DefaultHandler.h"

#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vantrel {
namespace {

TEST(DefaultHandlerTest, URLIsOneArgumentOfTheSchemesApplication) {
    testsupport::TemporaryFolder folder;
    // A handler of our own test scheme that writes each argument it gets on a line of its own. GIO
    // reads these folders the first time it looks for applications, which no other test of this
    // program does.
    const std::string data = folder.path() + "/data";
    const std::string config = folder.path() + "/config";
    std::filesystem::create_directories(data + "/applications");
    std::filesystem::create_directories(config);
    const std::string recorder = folder.path() + "/record-arguments";
    const std::string output = folder.path() + "/arguments.txt";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << output << ".part\"\nmv \"" << output
                            << ".part\" \"" << output << "\"\n";
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    std::ofstream(data + "/applications/vantrel-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder
        << " %u\nMimeType=x-scheme-handler/vantreltest;\n";
    std::ofstream(config + "/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/vantreltest=vantrel-recorder.desktop\n";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_DIRS", data.c_str(), 1);

    const std::string url = "vantreltest://host/a%20b;echo $(id)|x";
    ASSERT_TRUE(openWithDefaultHandler(url));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(output) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(testsupport::readBytes(output), url + "\n");
    EXPECT_FALSE(openWithDefaultHandler("vantrelnohandler://x"));
}

} // namespace
} // namespace vantrel
