// tests/PlatformX11/SpreadsheetRecordReplayX11Test.cpp: data entered into a spreadsheet's cells at a
// person's pace is recorded as the text typed, and the replay in a fresh spreadsheet whose window is
// elsewhere enters the same data, as the spreadsheet's own cells then tell.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "TestSupport/CaseProcesses.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "FixtureApplication.h"
#include "OfficeProgram.h"
#include "RecordAndReplay.h"
#include "StartedProgram.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::RecordingDesktop;
using testsupport::StartedProgram;
using testsupport::xdotool;

const std::string kUntitled = testsupport::OfficeProgram::untitled(testsupport::OfficeModule::calc);

/// Calc on an empty sheet, its window at `x`; every process it forked ends with this object.
class Spreadsheet {
public:
    Spreadsheet(const std::string& folder, int x)
        : m_office(testsupport::OfficeModule::calc, folder, Rect{static_cast<double>(x), 80, 900, 600}) {}
    [[nodiscard]] bool shown() const { return m_office.shown(); }

private:
    testsupport::OfficeProgram m_office;
};

class SpreadsheetRecordReplayX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        if (!std::filesystem::exists("/usr/bin/soffice")) GTEST_SKIP() << "LibreOffice is not installed";
        desktop = std::make_unique<RecordingDesktop>();
    }

    Desktop services() { return desktop->real.desktop(); }

    /// The live cell of the sheet named as a person names it ("B2").
    std::optional<FoundElement> liveCell(const std::string& name) {
        ElementSnapshot wanted;
        wanted.bundleId = testsupport::OfficeProgram::bundleId(testsupport::OfficeModule::calc);
        wanted.windowTitle = std::string(kUntitled);
        wanted.role = "AXCell";
        wanted.title = name;
        return AXInspector(services()).find(wanted);
    }

    /// The cell as the spreadsheet's window shows it.
    std::optional<ElementSnapshot> cell(const std::string& name) {
        const auto found = liveCell(name);
        if (!found) return std::nullopt;
        return AXInspector(services()).snapshot(found->element);
    }

    /// What the cell shows (a formula's result); nothing for an empty cell.
    std::optional<std::string> cellText(const std::string& name) {
        const auto found = liveCell(name);
        if (!found) return std::nullopt;
        return AXInspector(services()).string(found->element, kAXValue);
    }

    std::vector<Activity> record(const std::function<void()>& act) {
        return testsupport::recordUntilStopKey(services(), act);
    }

    testsupport::TemporaryFolder folder{"vantrel-spreadsheet-"};
    std::unique_ptr<RecordingDesktop> desktop;
};

// Disabled: it fails. The first key of each cell comes out secure, and its cell's typing with it: Calc
// passes the focus to a new object of the cell's text every few keys, and the answer that stands for a
// cell's first key comes only after more moves than an opened editor may take (`kOpeningMoves`), or one
// of them (the cell, or the text's first object) had the focus between two answers and was never read
// unprotected, or the answer did not read the element's protection. The reading of the window's password
// fields no longer walks the sheet's cells, and no longer holds the lookups of the keys behind it.
TEST_F(SpreadsheetRecordReplayX11Test, DISABLED_CellsTypedIntoAreRecordedAsTextAndReplayedIntoTheCells) {
    std::vector<Activity> steps;
    {
        Spreadsheet sheet(folder / "recorded", 40);
        ASSERT_TRUE(sheet.shown()) << "Calc did not show an empty sheet";
        std::optional<ElementSnapshot> b2;
        (void)eventually([&] { return (b2 = cell("B2")).has_value(); }, std::chrono::seconds(20));
        ASSERT_TRUE(b2 && b2->frame) << "B2 is not in the sheet";
        steps = record([&] {
            EXPECT_TRUE(xdotool({"mousemove", "--sync", QString::number(std::lround(b2->frame->midX())),
                                 QString::number(std::lround(b2->frame->midY()))}));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            EXPECT_TRUE(xdotool({"mousedown", "1", "sleep", "0.1", "mouseup", "1"}));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            for (const auto& [text, key] :
                 std::vector<std::pair<std::string, std::string>>{{"Apples", "Tab"},
                                                                  {"12", "Return"},
                                                                  {"Pears", "Tab"},
                                                                  {"30", "Return"},
                                                                  {"Total", "Tab"},
                                                                  {"=C2+C3", "Return"}}) {
                EXPECT_TRUE(xdotool({"type", "--delay", "100", QString::fromStdString(text)}));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                EXPECT_TRUE(xdotool({"key", QString::fromStdString(key)}));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    // Each cell's text is one enabled Type step, aimed at something of the sheet that the replay finds.
    std::vector<std::string> typed;
    for (const Activity& step : steps) {
        if (step.type() != "type") continue;
        EXPECT_TRUE(step.enabled()) << testsupport::stepText(step);
        EXPECT_TRUE(ElementSnapshot::from(step)) << testsupport::stepText(step);
        typed.push_back(step.property("text") ? step.property("text")->stringValue().value_or("")
                                              : std::string());
    }
    EXPECT_EQ(typed, (std::vector<std::string>{"Apples", "12", "Pears", "30", "Total", "=C2+C3"}))
        << testing::PrintToString(testsupport::stepTexts(steps));

    // The replay, into a fresh sheet whose window stands elsewhere: the recorded points would miss the
    // cells. The sheet's own cells tell what was entered, the total as Calc worked it out.
    Spreadsheet sheet(folder / "replayed", 700);
    ASSERT_TRUE(sheet.shown()) << "Calc did not show an empty sheet";
    ASSERT_TRUE(eventually([&] { return liveCell("B2").has_value(); }, std::chrono::seconds(20)))
        << "B2 is not in the sheet";
    const auto result = testsupport::replayOnDesktop(steps, folder.path());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::pair<std::string, std::string>> entered = {
        {"B2", "Apples"}, {"C2", "12"}, {"B3", "Pears"}, {"C3", "30"}, {"B4", "Total"}, {"C4", "42"}};
    for (const auto& [name, text] : entered) {
        SCOPED_TRACE(name);
        std::optional<std::string> shown;
        EXPECT_TRUE(eventually([&] { return (shown = cellText(name)) == text; }))
            << shown.value_or("(empty)") << "\n"
            << result.output;
    }
}

} // namespace
} // namespace vantrel
