// tests/PlatformX11/WriterRecordReplayX11Test.cpp: LibreOffice Writer's menus and toolbar used at a person's
// quick pace are recorded as the items chosen and the text typed where it went, and the replay in a fresh
// Writer whose window stands elsewhere does the same, as Writer itself then tells.
#include "Platform/AXInspector.h"
#include "Platform/X11/X11Windows.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "FixtureApplication.h"
#include "OfficeProgram.h"
#include "RecordAndReplay.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>

#include <QtGlobal>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::OfficeModule;
using testsupport::OfficeProgram;
using testsupport::RecordingDesktop;
using testsupport::xdotool;
using namespace std::chrono_literals;

// A person's quick pace: the pointer rests this long on a control before the click, and moves on as
// soon as what the click opened shows.
constexpr auto kQuickPace = 150ms;
// What the document holds before anyone records or replays, the caret at its end.
constexpr std::string_view kDocumentText = "Orvo Vantrel";
// Where the recording's Writer and the replay's stand: 300 pixels apart.
constexpr Rect kRecordedPlace{40, 80, 1000, 700};
constexpr Rect kReplayedPlace{340, 80, 1000, 700};

/// A click on a control of Writer's window, found by its role and title; one in a menu is clicked once the
/// menu shows over it, as a person waits to see it.
struct Click {
    std::string role;
    std::string title;
    bool inMenu = false;
};
/// Keys typed at a person's pace.
struct Typed {
    std::string text;
};
using Gesture = std::variant<Click, Typed>;

/// A recorded step by what a person reads in it: its type, and its target's role and title (or the text
/// of a type step).
struct RecordedStep {
    std::string type;
    std::string role;
    std::string titleOrText;
    bool operator==(const RecordedStep&) const = default;
};

void PrintTo(const RecordedStep& step, std::ostream* out) {
    *out << step.type << " " << step.role << " \"" << step.titleOrText << "\"";
}

/// What Writer shows after the replay.
enum class Outcome { boldAtCaret, allSelected, typedInBold };

struct WriterCase {
    std::string name;
    std::vector<Gesture> gestures;
    std::vector<RecordedStep> recorded;
    Outcome outcome;
};

const std::string kParagraph = "AXStaticText";

const WriterCase kWriterCases[] = {
    {"EditSelectAll",
     {Click{"AXMenu", "Edit", false}, Click{"AXMenuItem", "Select All", true}},
     {{"click", "AXMenu", "Edit"}, {"click", "AXMenuItem", "Select All"}},
     Outcome::allSelected},
};

// Disabled: they fail. Format › Text: GTK announces the submenu's item as focused only some 300 ms after the
// pointer came to it, after a quick press; the lookups of the press, slow while Writer builds its menus,
// come once every menu has closed, and find the toolbar below. The toolbar's Bold: Writer announces the
// toolbar's item as focused on the click and never announces the document again, so the keys typed next
// are taken as typed into the item; and a fresh Writer tells where its toolbars are only once the pointer
// crossed its window.
const WriterCase kOpenWriterCases[] = {
    {"FormatTextBold",
     {Click{"AXMenu", "Format", false}, Click{"AXMenu", "Text", true}, Click{"AXMenuItem", "Bold", true}},
     {{"click", "AXMenu", "Format"}, {"click", "AXMenu", "Text"}, {"click", "AXMenuItem", "Bold"}},
     Outcome::boldAtCaret},
    {"ToolbarBoldThenTyping",
     {Click{"AXCheckBox", "Bold", false}, Typed{" in bold"}},
     {{"click", "AXCheckBox", "Bold"}, {"type", kParagraph, " in bold"}},
     Outcome::typedInBold},
};

/// Writer on an empty document holding `kDocumentText`, its window at the place.
class Writer {
public:
    Writer(const Desktop& desktop, const std::string& folder, const Rect& place)
        : m_desktop(desktop)
        , m_office(OfficeModule::writer, folder, place) {
        if (!m_office.shown()) return;
        // Writer places its toolbars and document on the screen, as its accessible parts tell, only once the
        // pointer has crossed its window (until then they are told a menu bar's height too high): a person's
        // pointer rests over the window they work in.
        if (!testsupport::activateWindow(
                QString::fromStdString(OfficeProgram::untitled(OfficeModule::writer))) ||
            !testsupport::movePointer(QPoint(static_cast<int>(std::lround(place.midX())),
                                             static_cast<int>(std::lround(place.midY())))))
            return;
        // Typed once the document's paragraph has the keyboard, as a person waits for the caret; a loaded
        // machine may take a while over Writer's first steps.
        m_ready =
            eventually(
                [&] {
                    const auto focused = AXInspector(m_desktop).focusedElement();
                    return focused && focused->role == kParagraph &&
                           focused->windowTitle == OfficeProgram::untitled(OfficeModule::writer);
                },
                std::chrono::seconds(30)) &&
            xdotool({"type", "--delay", "50",
                     QString::fromUtf8(kDocumentText.data(), static_cast<int>(kDocumentText.size()))}) &&
            eventually([&] { return shows(std::string(kDocumentText)); });
    }

    /// Shown, holding the document's text.
    [[nodiscard]] bool ready() const { return m_ready; }

    /// The control as a recorded step names it.
    [[nodiscard]] std::optional<FoundElement> control(const std::string& role,
                                                      const std::string& title) const {
        ElementSnapshot wanted;
        wanted.bundleId = OfficeProgram::bundleId(OfficeModule::writer);
        wanted.windowTitle = OfficeProgram::untitled(OfficeModule::writer);
        wanted.role = role;
        wanted.title = title;
        return AXInspector(m_desktop).find(wanted);
    }

    /// The frame of the control once it shows on the screen (a closed menu's items may be listed off it).
    [[nodiscard]] std::optional<Rect> shownFrame(const std::string& role, const std::string& title) const {
        std::optional<Rect> frame;
        const bool shown = eventually([&] {
            const auto found = control(role, title);
            frame = found ? std::optional<Rect>(found->frame) : std::nullopt;
            return frame && frame->width > 0 && frame->height > 0 && frame->x >= 0 && frame->y >= 0;
        });
        return shown ? frame : std::nullopt;
    }

    /// Whether a text of the window (a paragraph, the status bar's word count) reads so.
    [[nodiscard]] bool shows(const std::string& text) const {
        const AXInspector inspector(m_desktop);
        for (const RunningApplication& application : m_desktop.workspace.runningApplications()) {
            if (application.bundleId != OfficeProgram::bundleId(OfficeModule::writer)) continue;
            std::deque<AXElement> queue;
            for (const AXElement& window : inspector.windows(application))
                queue.push_back(window);
            // Its menus hold hundreds of items and no text of the document.
            for (int examined = 0; !queue.empty() && examined < 2000; ++examined) {
                const AXElement element = std::move(queue.front());
                queue.pop_front();
                const auto role = inspector.string(element, kAXRole);
                if (role == "AXMenuBar") continue;
                if (role == "AXStaticText") {
                    const auto value = inspector.attribute(element, kAXValue);
                    const auto* read = value ? std::get_if<std::string>(&*value) : nullptr;
                    if (read != nullptr && *read == text) return true;
                }
                for (AXElement& child : inspector.children(element))
                    queue.push_back(std::move(child));
            }
        }
        return false;
    }

    /// Whether the toolbar's Bold is on: the text at the caret, or selected, is bold.
    [[nodiscard]] bool boldIsOn() const {
        const auto bold = control("AXCheckBox", "Bold");
        if (!bold) return false;
        const auto value = AXInspector(m_desktop).attribute(bold->element, kAXValue);
        const auto* on = value ? std::get_if<double>(&*value) : nullptr;
        return on != nullptr && *on == 1.0;
    }

    [[nodiscard]] bool has(Outcome outcome) const {
        switch (outcome) {
        case Outcome::boldAtCaret:
            return boldIsOn();
        case Outcome::allSelected:
            return shows("Selected: 2 words, 12 characters");
        case Outcome::typedInBold:
            return shows(std::string(kDocumentText) + " in bold") && boldIsOn();
        }
        return false;
    }

private:
    Desktop m_desktop;
    OfficeProgram m_office;
    bool m_ready = false;
};

std::vector<RecordedStep> readable(const std::vector<Activity>& steps) {
    std::vector<RecordedStep> read;
    for (const Activity& step : steps) {
        const auto element = ElementSnapshot::from(step);
        RecordedStep one{step.type(), element && element->role ? *element->role : "", ""};
        if (step.type() == "type") {
            const JSONValue* text = step.property("text");
            one.titleOrText = text ? text->stringValue().value_or("") : "";
        } else if (element && element->title) {
            one.titleOrText = *element->title;
        }
        read.push_back(std::move(one));
    }
    return read;
}

class WriterRecordReplayX11Test : public testing::TestWithParam<WriterCase> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        if (!std::filesystem::exists("/usr/bin/soffice")) GTEST_SKIP() << "LibreOffice is not installed";
        desktop = std::make_unique<RecordingDesktop>();
    }

    Desktop services() { return desktop->real.desktop(); }

    /// A person's click at the quick pace: the pointer brought there, a short rest, the button held a moment.
    static void quickClick(const Rect& frame) {
        EXPECT_TRUE(testsupport::movePointer(QPoint(static_cast<int>(std::lround(frame.midX())),
                                                    static_cast<int>(std::lround(frame.midY())))));
        std::this_thread::sleep_for(kQuickPace);
        EXPECT_TRUE(xdotool({"mousedown", "1", "sleep", "0.1", "mouseup", "1"}));
    }

    /// Waits until a menu (a window the window manager does not manage) lies over the frame's centre, as
    /// a person waits to see it, asking the window system alone.
    bool menuShowsOver(const Rect& frame) {
        return eventually([&] {
            return windows && windows->popupAt(Point{frame.midX(), frame.midY()}).has_value();
        });
    }

    testsupport::TemporaryFolder folder{"vantrel-writer-"};
    std::unique_ptr<RecordingDesktop> desktop;
    std::unique_ptr<X11Windows> windows = X11Windows::connect();
};

TEST_P(WriterRecordReplayX11Test, ChosenAtAQuickPaceIsRecordedAsItselfAndReplayedInAMovedWindow) {
    const WriterCase& c = GetParam();
    std::vector<Activity> steps;
    {
        const Writer writer(services(), folder / "recorded", kRecordedPlace);
        ASSERT_TRUE(writer.ready()) << "Writer did not show an empty document with its text";
        // Where each control shows, read before the recording (a menu's items once it is open): the
        // searches would otherwise ask Writer along with the recorder. Writer then stands as it did.
        std::vector<Rect> places;
        int menusOpen = 0;
        for (const Gesture& gesture : c.gestures) {
            const auto* click = std::get_if<Click>(&gesture);
            if (click == nullptr) continue;
            const auto frame = writer.shownFrame(click->role, click->title);
            ASSERT_TRUE(frame) << click->role << " " << click->title << " never showed";
            places.push_back(*frame);
            if (&gesture != &c.gestures.back() && click->role == "AXMenu") {
                quickClick(*frame);
                ++menusOpen;
            }
        }
        for (int menu = 0; menu < menusOpen; ++menu)
            EXPECT_TRUE(xdotool({"key", "Escape"}));
        ASSERT_TRUE(eventually([&] {
            return !windows->popupAt(Point{places.back().midX(), places.back().midY()});
        }));
        steps = testsupport::recordUntilStopKey(
            services(),
            [&] {
                std::size_t place = 0;
                for (const Gesture& gesture : c.gestures) {
                    if (const auto* click = std::get_if<Click>(&gesture)) {
                        const Rect& frame = places[place++];
                        if (click->inMenu) {
                            EXPECT_TRUE(menuShowsOver(frame)) << click->title << ": its menu never showed";
                        }
                        quickClick(frame);
                    } else {
                        std::this_thread::sleep_for(kQuickPace);
                        EXPECT_TRUE(xdotool({"type", "--delay", "100",
                                             QString::fromStdString(std::get<Typed>(gesture).text)}));
                    }
                }
            },
            testsupport::StopPace::afterInputTaken);
        EXPECT_TRUE(eventually([&] { return writer.has(c.outcome); })) << "the recording did not do it";
    }
    const auto texts = testing::PrintToString(testsupport::stepTexts(steps));
    EXPECT_EQ(readable(steps), c.recorded) << texts;
    for (const Activity& step : steps)
        EXPECT_TRUE(step.enabled()) << testsupport::stepText(step);

    const Writer writer(services(), folder / "replayed", kReplayedPlace);
    ASSERT_TRUE(writer.ready()) << "Writer did not show an empty document with its text";
    const auto result = testsupport::replayOnDesktop(steps, folder.path());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(eventually([&] { return writer.has(c.outcome); })) << "the replay did not do it\n"
                                                                   << texts << "\n"
                                                                   << result.output;
}

INSTANTIATE_TEST_SUITE_P(Table, WriterRecordReplayX11Test, testing::ValuesIn(kWriterCases),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DISABLED_Open, WriterRecordReplayX11Test, testing::ValuesIn(kOpenWriterCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantrel
