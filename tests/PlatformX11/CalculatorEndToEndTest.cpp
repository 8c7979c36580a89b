// tests/PlatformX11/CalculatorEndToEndTest.cpp: recording and replaying a GTK 4 application nobody here
// wrote: the user (xdotool) clicks 7 + 8 = in GNOME Calculator while the recorder records, the steps are
// replayed by the run tool on the desktop after the window moved, and the calculator's display, read
// through accessibility, shows the sum.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "Platform/X11/RecordInputSource.h"
#include "Platform/X11Desktop/X11Desktop.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Support/Files.h"

#include "FixtureApplication.h"
#include "StartedProgram.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>
#include <signal.h>

#include <QtGlobal>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::RecordingDesktop;
using testsupport::StartedProgram;

constexpr auto kStartBound = std::chrono::seconds(60);

class CalculatorEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        desktop = std::make_unique<RecordingDesktop>();
    }

    AXInspector inspector() { return AXInspector(desktop->real.desktop()); }

    // Starts a calculator and waits until its keys show in the accessibility tree.
    void start() {
        calculator = std::make_unique<StartedProgram>(std::vector<std::string>{"gnome-calculator"},
                                                      std::string(), testsupport::Settings::inMemory);
        ASSERT_GT(calculator->pid(), 0) << "gnome-calculator could not be started";
        ASSERT_TRUE(eventually([&] { return keyFrame("=").has_value(); }, kStartBound))
            << "the calculator's keys never showed in the accessibility tree";
        // The calculator also has an unmapped leader window of the same name.
        ASSERT_TRUE(testsupport::xdotool(
            {"search", "--sync", "--onlyvisible", "--name", "^Calculator$", "windowactivate", "--sync"}));
    }

    // Every element of the calculator's window, breadth first.
    std::vector<AXElement> elements() {
        std::vector<AXElement> found;
        const AXInspector inspect = inspector();
        for (const RunningApplication& running : desktop->real.desktop().workspace.runningApplications()) {
            if (running.pid != calculator->pid()) continue;
            std::deque<AXElement> queue;
            for (AXElement& window : inspect.windows(running))
                queue.push_back(std::move(window));
            while (!queue.empty() && found.size() < 2000) {
                for (AXElement& child : inspect.children(queue.front()))
                    queue.push_back(std::move(child));
                found.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        }
        return found;
    }

    // The frame of the key whose label reads the text.
    std::optional<Rect> keyFrame(const std::string& label) {
        const AXInspector inspect = inspector();
        for (const AXElement& element : elements()) {
            if (inspect.string(element, kAXRole) != "AXButton") continue;
            for (const AXElement& child : inspect.children(element)) {
                if (inspect.string(child, kAXTitle) == label) return inspect.frame(element);
            }
        }
        return std::nullopt;
    }

    // What the display's fields read.
    std::vector<std::string> displayed() {
        std::vector<std::string> texts;
        const AXInspector inspect = inspector();
        for (const AXElement& element : elements()) {
            const auto role = inspect.string(element, kAXRole);
            if (role != "AXTextField" && role != "AXTextArea") continue;
            const auto value = desktop->real.desktop().accessibility.attribute(element, kAXValue);
            if (const auto* text = value ? std::get_if<std::string>(&*value) : nullptr)
                texts.push_back(*text);
        }
        return texts;
    }
    bool displays(const std::string& text) {
        return eventually([&] {
            const auto texts = displayed();
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        });
    }

    static bool click(const Rect& frame) {
        return testsupport::movePointer(
                   QPoint(int(std::lround(frame.midX())), int(std::lround(frame.midY())))) &&
               testsupport::xdotool({"click", "1"});
    }

    std::unique_ptr<RecordingDesktop> desktop;
    // The calculator, in memory-only settings so that it starts in its basic mode whatever an earlier run
    // left.
    std::unique_ptr<StartedProgram> calculator;
};

TEST_F(CalculatorEndToEndTest, ClicksRecordedOnKeysReplayOnTheSameKeysAfterTheWindowMoved) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<std::string> keys{"7", "+", "8", "="};
    std::vector<Rect> frames;
    for (const std::string& key : keys) {
        const auto frame = keyFrame(key);
        ASSERT_TRUE(frame) << key;
        frames.push_back(*frame);
    }

    GuiLink mainQueue;
    Recorder recorder(desktop->real.desktop(), mainQueue);
    std::size_t count = 0;
    recorder.onChange = [&](std::size_t steps) { count = steps; };
    ASSERT_TRUE(recorder.start());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(click(frames[i])) << keys[i];
        // A person's pace: no two clicks on different keys make a double click.
        ASSERT_TRUE(eventually([&] { return count == i + 1; })) << keys[i] << ": " << count << " steps";
    }
    const auto steps = recorder.stop();
    EXPECT_TRUE(displays("15")) << testing::PrintToString(displayed());

    // Four clicks, each on its key as an element, none on a bare point of the screen.
    ASSERT_EQ(steps.size(), 4u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name());
        EXPECT_EQ(steps[i].type(), "click");
        EXPECT_NE(steps[i].name(), "Click point");
        const auto recorded = ElementSnapshot::from(steps[i]);
        ASSERT_TRUE(recorded && recorded->frame);
        EXPECT_EQ(recorded->role, "AXButton");
        EXPECT_EQ(recorded->windowTitle, "Calculator");
        EXPECT_EQ(*recorded->frame, frames[i]);
    }

    // A fresh calculator, moved away from where the keys were recorded.
    calculator.reset();
    ASSERT_NO_FATAL_FAILURE(start());
    const auto before = keyFrame("7");
    ASSERT_TRUE(before);
    const Point moved{before->x < 600 ? 900.0 : 150.0, before->y < 400 ? 500.0 : 120.0};
    const QString window = testsupport::xdotoolOutput({"search", "--onlyvisible", "--name", "^Calculator$"});
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(testsupport::xdotool({"windowmove", "--sync", window.split('\n').first(),
                                      QString::number(moved.x), QString::number(moved.y)}));
    ASSERT_TRUE(eventually([&] {
        const auto after = keyFrame("7");
        return after && std::abs(after->x - before->x) > 100;
    })) << "the window did not move";

    testsupport::TemporaryFolder folder;
    const std::string file = folder.path() + "/calculator.json";
    writeFileAtomically(file, Workflow("Calculator", steps).encoded());
    testsupport::ToolProcessOptions options;
    options.onDesktop = true;
    options.mergeErrors = true;
    const auto result = testsupport::runToolProcess(file, options);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(displays("15")) << testing::PrintToString(displayed()) << "\n" << result.output;
}

} // namespace
} // namespace vantrel
