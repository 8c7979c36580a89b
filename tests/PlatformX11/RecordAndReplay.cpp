// tests/PlatformX11/RecordAndReplay.cpp: a recording made as a person makes one, and its replay.
#include "RecordAndReplay.h"

#include "App/GuiLink.h"
#include "Platform/Recorder.h"
#include "VantrelCore/Document/Workflow.h"

#include "FixtureApplication.h"
#include "XdoTool.h"
#include <gtest/gtest.h>

#include <chrono>

namespace vantrel::testsupport {

std::vector<Activity> recordUntilStopKey(const Desktop& desktop, const std::function<void()>& act,
                                         StopPace pace) {
    GuiLink mainQueue;
    Recorder recorder(desktop, mainQueue);
    bool stopped = false;
    recorder.onStopKey = [&] { stopped = true; };
    EXPECT_TRUE(recorder.start());
    act();
    if (pace == StopPace::afterInputTaken) recorder.awaitInputTaken();
    EXPECT_TRUE(xdotool({"key", "F6"}));
    EXPECT_TRUE(eventually([&] { return stopped; }, std::chrono::seconds(30))) << "the stop key was not seen";
    return recorder.stop();
}

ToolProcessResult replayOnDesktop(const std::vector<Activity>& steps, const std::string& folder) {
    const std::string file = folder + "/replay.vantrel.json";
    Workflow("Replay", steps).save(file);
    ToolProcessOptions options;
    options.onDesktop = true;
    options.mergeErrors = true;
    return runToolProcess(file, options);
}

} // namespace vantrel::testsupport
