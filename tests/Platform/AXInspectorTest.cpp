// tests/Platform/AXInspectorTest.cpp: the text rule, snapshots, window matching and the scored search.
#include "Platform/AXInspector.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::platformtest {
namespace {

struct TextCase {
    std::string name;
    std::string raw;
    std::optional<std::string> expected;
};

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(AXInspectorTextTest, CleansByTheTextRule) {
    const std::vector<TextCase> cases = {
        {"Empty", "", std::nullopt},
        {"OnlySpacesAndLineBreaks", " \n\t \r\n ", std::nullopt},
        {"UnicodeSpacesOnly", "\u00A0\u2028\u3000", std::nullopt},
        {"Trimmed", "  Save \n", "Save"},
        {"UnicodeSpacesTrimmed", "\u00A0Save\u2029", "Save"},
        {"InnerSpacesKept", " Save  as ", "Save  as"},
        {"ExactlyTheLimit", std::string(200, 'a'), std::string(200, 'a')},
        {"CutToTheLimit", std::string(250, 'a'), std::string(200, 'a')},
        {"CutAfterTrimming", "   " + std::string(201, 'a'), std::string(200, 'a')},
        {"CombiningMarksCountWithTheirLetter", repeated("e\u0301", 250), repeated("e\u0301", 200)},
        {"EmojiWithModifierIsOneCharacter", repeated("\U0001F44D\U0001F3FD", 201),
         repeated("\U0001F44D\U0001F3FD", 200)},
        {"CarriageReturnLineFeedIsOneCharacter", std::string(199, 'a') + "\r\nbb",
         std::string(199, 'a') + "\r\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AXInspector::cleanText(c.raw), c.expected);
    }
}

class AXInspectorTest : public DesktopTest {};

TEST_F(AXInspectorTest, TextReadersNeedText) {
    FakeElement& field = document.addChild("AXTextField").set(kAXValue, 3.0).set(kAXTitle, "  Name \n");
    EXPECT_EQ(inspector.string(field.handle(), kAXTitle), "Name");
    EXPECT_EQ(inspector.string(field.handle(), kAXValue), std::nullopt);
    EXPECT_EQ(inspector.string(field.handle(), kAXDescription), std::nullopt);
    EXPECT_EQ(inspector.element(field.handle(), kAXTitle), std::nullopt);
    EXPECT_TRUE(inspector.children(field.handle()).empty());
}

TEST_F(AXInspectorTest, FrameNeedsPositionAndSizeValues) {
    FakeElement& whole = button(document, "Whole", Rect{10, 20, 0, 5});
    FakeElement& noSize = document.addChild("AXButton").set(kAXPosition, Point{1, 2});
    FakeElement& wrongType = document.addChild("AXButton").set(kAXPosition, Point{1, 2}).set(kAXSize, 4.0);
    EXPECT_EQ(inspector.frame(whole.handle()), (Rect{10, 20, 0, 5})); // the size is not tested here
    EXPECT_EQ(inspector.frame(noSize.handle()), std::nullopt);
    EXPECT_EQ(inspector.frame(wrongType.handle()), std::nullopt);
}

TEST_F(AXInspectorTest, WindowOfTakesTheWindowAttributeFirst) {
    FakeElement& other = editor.addWindow("Other", Rect{0, 0, 10, 10});
    FakeElement& field = document.addChild("AXTextField").set(kAXWindow, other.handle());
    EXPECT_EQ(inspector.window(field.handle()), other.handle());
}

TEST_F(AXInspectorTest, WindowOfWalksUpFortyElementsAtMost) {
    const std::vector<std::pair<int, bool>> cases = {{1, true}, {39, true}, {40, false}, {45, false}};
    for (const auto& [levels, found] : cases) {
        SCOPED_TRACE(levels);
        FakeElement& deepest = document.addDescendants("AXGroup", levels);
        deepest.remove(kAXWindow);
        EXPECT_EQ(inspector.window(deepest.handle()).has_value(), found);
        if (found) {
            EXPECT_EQ(inspector.window(deepest.handle()), document.handle());
        }
    }
}

TEST_F(AXInspectorTest, WindowOfAWindowIsItself) {
    EXPECT_EQ(inspector.window(document.handle()), document.handle());
    EXPECT_EQ(inspector.window(editor.element().handle()), std::nullopt);
}

TEST_F(AXInspectorTest, SnapshotReadsEveryField) {
    FakeElement& password = document.addChild("AXTextField")
                                .subrole("AXSecureTextField")
                                .title(" Password ")
                                .identifier("password")
                                .description("Your password")
                                .frame(Rect{10, 60, 200, 24});
    ElementSnapshot expected;
    expected.bundleId = "org.example.editor";
    expected.appName = "Editor";
    expected.pid = kEditorPid;
    expected.windowTitle = "Doc";
    expected.role = "AXTextField";
    expected.subrole = "AXSecureTextField";
    expected.title = "Password";
    expected.identifier = "password";
    expected.descriptionText = "Your password";
    expected.frame = Rect{10, 60, 200, 24};
    expected.isSecure = true;
    EXPECT_EQ(inspector.snapshot(password.handle()), expected);
}

TEST_F(AXInspectorTest, SnapshotSecureOnlyBySubrole) {
    FakeElement& roleOnly = document.addChild("AXSecureTextField").frame(Rect{0, 0, 5, 5});
    const ElementSnapshot snapshot = inspector.snapshot(roleOnly.handle());
    EXPECT_FALSE(snapshot.isSecure);
    EXPECT_EQ(snapshot.role, "AXSecureTextField");
    FakeElement& noSize = document.addChild("AXButton").set(kAXPosition, Point{1, 1});
    EXPECT_EQ(inspector.snapshot(noSize.handle()).frame, std::nullopt);
}

TEST_F(AXInspectorTest, SnapshotAtAPointIsTheDeepestElementThere) {
    FakeElement& toolbar = document.addChild("AXToolbar").frame(Rect{0, 40, 800, 40});
    button(toolbar, "Save", Rect{10, 45, 60, 30});
    const auto snapshot = inspector.snapshot(Point{20, 50});
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->title, "Save");
    EXPECT_EQ(snapshot->windowTitle, "Doc");
    EXPECT_EQ(snapshot->pid, kEditorPid);
    EXPECT_EQ(inspector.snapshot(Point{1000, 1000}), std::nullopt);
}

// The program's own windows are told by the window system, never asked for: the GUI thread that asks
// is the one that would answer.
TEST_F(AXInspectorTest, SnapshotOverTheProgramsOwnWindowHoldsOnlyItsProcess) {
    fake.setOwnProcessId(500);
    FakeApplication& own = fake.addApplication(application(500, "org.example.vantrel", "Orvo Vantrel"));
    own.addWindow("Orvo Vantrel", Rect{0, 40, 400, 300});
    ElementSnapshot expected;
    expected.pid = 500;
    EXPECT_EQ(inspector.snapshot(Point{20, 50}), expected);
    EXPECT_EQ(own.requests(), 0u);
    EXPECT_EQ(fake.elapsed(), 0ms);
    // Elsewhere the editor's window answers as usual.
    EXPECT_EQ(inspector.snapshot(Point{600, 500})->pid, kEditorPid);
}

TEST_F(AXInspectorTest, FocusedElementAndApplication) {
    EXPECT_EQ(inspector.focusedElement(), std::nullopt);
    EXPECT_EQ(inspector.focusedApplicationPid(), std::nullopt);
    FakeElement& field = document.addChild("AXTextField").title("Name").frame(Rect{10, 60, 200, 24});
    fake.focus(field);
    EXPECT_EQ(inspector.focusedElement()->title, "Name");
    EXPECT_EQ(inspector.focusedApplicationPid(), kEditorPid);
}

TEST_F(AXInspectorTest, NoFocusedElementWhileTheProgramHasTheFocus) {
    fake.setOwnProcessId(500);
    FakeApplication& own = fake.addApplication(application(500, "org.example.vantrel", "Orvo Vantrel"));
    FakeElement& entry = own.addWindow("Entry", Rect{0, 40, 400, 300}).addChild("AXTextField");
    fake.focus(entry);
    EXPECT_EQ(inspector.focusedElement(), std::nullopt);
    EXPECT_EQ(own.requests(), 0u);
    EXPECT_EQ(fake.elapsed(), 0ms);
    EXPECT_EQ(inspector.focusedApplicationPid(), 500);
}

TEST_F(AXInspectorTest, AHungApplicationCostsItsTimeOutPerRequest) {
    FakeElement& field = document.addChild("AXTextField").title("Name").frame(Rect{10, 60, 200, 24});
    fake.focus(field);
    editor.hang(0ms);
    EXPECT_EQ(inspector.focusedElement(), std::nullopt);
    EXPECT_EQ(fake.elapsed(), 600ms); // through the system-wide element
    EXPECT_EQ(inspector.string(field.handle(), kAXTitle), std::nullopt);
    EXPECT_EQ(fake.elapsed(), 1600ms);
}

class WindowsMatchingTest : public DesktopTest {
protected:
    WindowsMatchingTest() {
        document.remove(kAXTitle);
        editor.addWindow("Quarterly Report", Rect{0, 40, 100, 100});
        editor.addWindow("report draft", Rect{0, 40, 100, 100});
        editor.addWindow("  Notes d\u2019\u00E9t\u00E9 \n", Rect{0, 40, 100, 100});
        editor.addWindow("   ", Rect{0, 40, 100, 100});
        fake.addApplication(application(102, "org.example.grades", "Grades"))
            .addWindow("Report card", Rect{0, 40, 100, 100});
        fake.addApplication(application(103, "org.example.agent", "Agent", false))
            .addWindow("Report agent", Rect{0, 40, 100, 100});
        fake.setOwnProcessId(104);
        fake.addApplication(application(104, "org.example.vantrel", "Orvo Vantrel"))
            .addWindow("Report own", Rect{0, 40, 100, 100});
    }

    std::vector<std::string> matching(std::string_view title, std::string_view mode) {
        std::vector<std::string> found;
        for (const WindowMatch& match : inspector.windowsMatching(title, mode)) {
            found.push_back(std::to_string(match.application.pid) + " " +
                            inspector.string(match.window, kAXTitle).value_or("?"));
        }
        return found;
    }
};

TEST_F(WindowsMatchingTest, MatchesByMode) {
    struct Case {
        std::string name;
        std::string title;
        std::string mode;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"ContainsIgnoringCase",
         "report",
         "contains",
         {"101 Quarterly Report", "101 report draft", "102 Report card"}},
        {"EmptyModeContains", "REPORT", "", {"101 Quarterly Report", "101 report draft", "102 Report card"}},
        {"ExactIgnoringCase", "QUARTERLY report", "exact", {"101 Quarterly Report"}},
        {"ExactOneCharacterMore", "Quarterly Reports", "exact", {}},
        {"ExactCapitalisedIsContains", "quarterly", "Exact", {"101 Quarterly Report"}},
        {"StartsWithIgnoringCase", "REPORT", "startsWith", {"101 report draft", "102 Report card"}},
        {"StartsWithNotInside", "draft", "startsWith", {}},
        {"TitleIsNotTrimmed", " report", "contains", {"101 Quarterly Report"}},
        {"WindowTitleIsTrimmed", "notes d\u2019\u00C9T\u00C9", "exact", {"101 Notes d\u2019\u00E9t\u00E9"}},
        {"ContainsKeepsAccents", "ete", "contains", {}},
        {"ContainsAcrossCaseOfAccents", "\u00C9T\u00C9", "contains", {"101 Notes d\u2019\u00E9t\u00E9"}},
        {"ContainsEquivalentSpelling", "e\u0301te\u0301", "contains", {"101 Notes d\u2019\u00E9t\u00E9"}},
        {"EmptyExact", "", "exact", {}},
        {"EmptyStartsWith", "", "startsWith", {}},
        {"EmptyContains", "", "contains", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matching(c.title, c.mode), c.expected);
    }
}

TEST_F(WindowsMatchingTest, NeverAsksTheProgramItself) {
    (void)inspector.windowsMatching("Report", "contains");
    EXPECT_EQ(fake.app(104).requests(), 0u);
    EXPECT_EQ(fake.app(103).requests(), 0u);
}

// The score of each band, on one button of the editor: see the search's scoring rules.
TEST_F(AXInspectorTest, ScoresEachBand) {
    const Rect frame{100, 100, 80, 20};
    struct Case {
        std::string name;
        std::function<void(ElementSnapshot&)> record;
        std::function<void(FakeElement&)> change;
        std::optional<double> expected;
    };
    const auto offset = [&](double dx, double dy, double dw = 0) {
        return Rect{frame.x + dx, frame.y + dy, frame.width + dw, frame.height};
    };
    const auto none = [](auto&) {};
    const std::vector<Case> cases = {
        {"IdentifierAlone", [](auto& s) { s.identifier = "save"; }, none, 500},
        {"IdentifierAndSubrole", [](auto& s) { s.identifier = "save", s.subrole = "AXToolbarButton"; }, none,
         520},
        {"OtherSubroleDoesNotReject", [](auto& s) { s.identifier = "save", s.subrole = "AXOther"; }, none,
         500},
        {"SubroleMissingDoesNotReject", [](auto& s) { s.identifier = "save", s.subrole = "AXToolbarButton"; },
         [](auto& e) { e.remove(kAXSubrole); }, 500},
        {"IdentifierAtTheRecordedFrame", [&](auto& s) { s.identifier = "save", s.frame = frame; }, none, 610},
        {"IdentifierAndTitle", [](auto& s) { s.identifier = "save", s.title = "Save"; }, none, 1300},
        {"IdentifierAndDescription", [](auto& s) { s.identifier = "save", s.descriptionText = "Saves it"; },
         none, 1200},
        {"TitleAndDescription", [](auto& s) { s.title = "Save", s.descriptionText = "Saves it"; }, none, 500},
        {"TitleAlone", [](auto& s) { s.title = "Save"; }, none, 300},
        {"NamedFarAway", [&](auto& s) { s.title = "Save", s.frame = offset(2000, 0); }, none, 310},
        {"Named500Away", [&](auto& s) { s.title = "Save", s.frame = offset(300, 400); }, none, 360},
        {"Unnamed80Away", [&](auto& s) { s.frame = offset(80, 0); }, none, 102},
        {"Unnamed80Point5Away", [&](auto& s) { s.frame = offset(80.5, 0); }, none, std::nullopt},
        {"UnnamedSizeWithin2", [&](auto& s) { s.frame = offset(0, 0, 1.9); }, none, 109.905},
        {"UnnamedSizeOff2", [&](auto& s) { s.frame = offset(0, 0, 2); }, none, 99.9},
        {"UnnamedWithoutFrame", none, none, std::nullopt},
        {"OtherRole", [](auto& s) { s.role = "AXCheckBox", s.title = "Save"; }, none, std::nullopt},
        {"RoleUnreadable", [](auto& s) { s.title = "Save"; }, [](auto& e) { e.remove(kAXRole); },
         std::nullopt},
        {"NoRoleRecorded", [](auto& s) { s.role.reset(), s.title = "Save"; }, none, std::nullopt},
        {"NoRoleOnEither", [](auto& s) { s.role.reset(), s.title = "Save"; },
         [](auto& e) { e.remove(kAXRole); }, 300},
        {"IdentifierCaseDiffers", [](auto& s) { s.identifier = "Save"; }, none, std::nullopt},
        {"TitleDiffers", [](auto& s) { s.identifier = "save", s.title = "Save as"; }, none, std::nullopt},
        {"DescriptionMissing", [](auto& s) { s.descriptionText = "Saves it"; },
         [](auto& e) { e.remove(kAXDescription); }, std::nullopt},
        {"ZeroWidth", [](auto& s) { s.identifier = "save", s.title = "Save"; },
         [](auto& e) {
             e.set(kAXSize, Size{0, 20});
         },
         std::nullopt},
        {"ZeroHeight", [](auto& s) { s.identifier = "save"; },
         [](auto& e) {
             e.set(kAXSize, Size{80, 0});
         },
         std::nullopt},
        {"NoPosition", [](auto& s) { s.identifier = "save"; }, [](auto& e) { e.remove(kAXPosition); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeElement& element = button(document, "Save", frame)
                                   .identifier("save")
                                   .description("Saves it")
                                   .subrole("AXToolbarButton");
        c.change(element);
        ElementSnapshot snapshot = target("AXButton", std::nullopt);
        c.record(snapshot);
        const auto score = inspector.matchScore(element.handle(), snapshot);
        ASSERT_EQ(score.has_value(), c.expected.has_value());
        if (score) {
            EXPECT_NEAR(*score, *c.expected, 1e-9);
        }
    }
}

TEST_F(AXInspectorTest, FindReturnsTheLiveElementAndItsFrameNow) {
    FakeElement& save = button(document, "Save", Rect{100, 100, 80, 20});
    ElementSnapshot snapshot = target("AXButton", "Save");
    snapshot.frame = Rect{90, 95, 80, 20};
    const auto found = inspector.find(snapshot);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->element, save.handle());
    EXPECT_EQ(found->frame, (Rect{100, 100, 80, 20}));
}

TEST_F(AXInspectorTest, FindChoosesCandidateApplications) {
    FakeApplication& grades = fake.addApplication(application(102, "org.example.grades", "Editor"));
    button(grades.addWindow("Doc", Rect{0, 40, 800, 600}), "Save", Rect{10, 10, 50, 20});
    button(document, "Save", Rect{10, 10, 50, 20});
    struct Case {
        std::string name;
        std::optional<std::string> bundleId;
        std::optional<std::string> appName;
        std::optional<std::int32_t> expectedPid;
    };
    const std::vector<Case> cases = {
        {"ByBundleId", "org.example.grades", std::nullopt, 102},
        {"BundleIdNotRunningNameNotTried", "org.example.gone", "Editor", std::nullopt},
        {"ByExactNameInWorkspaceOrder", std::nullopt, "Editor", kEditorPid},
        {"NameCaseDiffers", std::nullopt, "editor", std::nullopt},
        {"Neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElementSnapshot snapshot = target("AXButton", "Save");
        snapshot.bundleId = c.bundleId;
        snapshot.appName = c.appName;
        const auto found = inspector.find(snapshot);
        ASSERT_EQ(found.has_value(), c.expectedPid.has_value());
        if (found) {
            EXPECT_EQ(inspector.pid(found->element), *c.expectedPid);
        }
    }
}

TEST_F(AXInspectorTest, FindSkipsTheProgramsOwnProcess) {
    fake.setOwnProcessId(500);
    FakeApplication& own = fake.addApplication(application(500, "org.example.editor", "Editor"));
    button(own.addWindow("Doc", Rect{0, 40, 800, 600}), "Preferences", Rect{10, 10, 50, 20});
    EXPECT_EQ(inspector.find(target("AXButton", "Preferences")), std::nullopt);
    EXPECT_EQ(own.requests(), 0u);
    EXPECT_EQ(fake.elapsed(), 0ms);
    // The same bundle in another process is searched.
    FakeElement& other = button(document, "Preferences", Rect{10, 10, 50, 20});
    EXPECT_EQ(inspector.find(target("AXButton", "Preferences"))->element, other.handle());
}

TEST_F(AXInspectorTest, FindMovesOnFromAHungApplication) {
    editor.hang(0ms);
    FakeApplication& second = fake.addApplication(application(102, "org.example.editor", "Editor"));
    FakeElement& save = button(second.addWindow("Doc", Rect{0, 40, 800, 600}), "Save", Rect{10, 10, 50, 20});
    EXPECT_EQ(inspector.find(target("AXButton", "Save"))->element, save.handle());
    EXPECT_EQ(fake.elapsed(), 2s); // its windows and its menu bar, one time-out each
}

TEST_F(AXInspectorTest, EqualScoresKeepTheFirstInBreadthFirstOrder) {
    FakeElement& deep = document.addChild("AXGroup").frame(Rect{0, 40, 800, 600});
    button(deep, "OK", Rect{10, 10, 50, 20});
    FakeElement& shallow = button(document, "OK", Rect{300, 300, 50, 20});
    EXPECT_EQ(inspector.find(target("AXButton", "OK"))->element, shallow.handle());
}

TEST_F(AXInspectorTest, FindStopsAtTheFirstElementScoring1000) {
    ElementSnapshot snapshot = target("AXButton", "Save");
    snapshot.identifier = "save";
    snapshot.frame = Rect{500, 500, 50, 20};
    FakeElement& first = button(document, "Save", Rect{10, 10, 50, 20}).identifier("save");
    // Better (it stands at the recorded frame), but never looked at.
    FakeElement& better = button(document, "Save", Rect{500, 500, 50, 20}).identifier("save");
    EXPECT_EQ(inspector.find(snapshot)->element, first.handle());
    EXPECT_EQ(better.reads(kAXRole), 0u);
}

TEST_F(AXInspectorTest, FindStopsAtTheFirstElementWithEverythingRecorded) {
    // Nothing after such an element could score more; the elements after it are never asked, so a
    // busy part of the window costs nothing.
    struct Case {
        std::string name;
        ElementSnapshot snapshot;
    };
    ElementSnapshot titled = target("AXButton", "Save");
    ElementSnapshot placed = titled;
    placed.frame = Rect{10, 10, 50, 20};
    placed.subrole = "AXStandardButton";
    ElementSnapshot elsewhere = placed;
    elsewhere.frame = Rect{300, 260, 50, 20};
    const std::vector<Case> cases = {{"Titled", titled}, {"AtTheRecordedFrame", placed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        FakeElement& window = desktop.addApplication(application(kEditorPid, "org.example.editor", "Editor"))
                                  .addWindow("Doc", Rect{0, 40, 800, 600});
        FakeElement& save = button(window, "Save", Rect{10, 10, 50, 20}).set(kAXSubrole, "AXStandardButton");
        FakeElement& busy = window.addChild("AXGroup").frame(Rect{0, 100, 800, 400});
        busy.hang(0ms);
        AXInspector local(desktop.desktop());
        EXPECT_EQ(local.find(c.snapshot)->element, save.handle());
        EXPECT_EQ(busy.reads(kAXRole), 0u);
        EXPECT_EQ(desktop.elapsed(), 0ms);
    }
    // A match away from the recorded frame may still be beaten by a later element: the walk goes on.
    FakeElement& save = button(document, "Save", Rect{10, 10, 50, 20}).set(kAXSubrole, "AXStandardButton");
    FakeElement& there = button(document.addChild("AXGroup"), "Save", Rect{300, 260, 50, 20})
                             .set(kAXSubrole, "AXStandardButton");
    EXPECT_EQ(inspector.find(elsewhere)->element, there.handle());
    (void)save;
}

TEST_F(AXInspectorTest, FindLooksInTheRecordedWindowFirst) {
    FakeElement& other = editor.addWindow("Other", Rect{0, 40, 800, 600});
    FakeElement& inDocument = button(document, "OK", Rect{10, 10, 50, 20});
    FakeElement& inOther = button(other, "OK", Rect{10, 10, 50, 20});
    ElementSnapshot snapshot = target("AXButton", "OK");
    EXPECT_EQ(inspector.find(snapshot)->element, inDocument.handle());
    snapshot.windowTitle = "Other";
    EXPECT_EQ(inspector.find(snapshot)->element, inOther.handle());
}

TEST_F(AXInspectorTest, FindSearchesTheMenuBarAfterTheWindows) {
    FakeElement& menuBar = editor.addMenuBar();
    FakeElement& open = menuBar.addChild("AXMenuBarItem").title("File").frame(Rect{10, 0, 40, 24});
    EXPECT_EQ(inspector.find(target("AXMenuBarItem", "File"))->element, open.handle());
    FakeElement& inWindow = document.addChild("AXMenuBarItem").title("File").frame(Rect{10, 0, 40, 24});
    EXPECT_EQ(inspector.find(target("AXMenuBarItem", "File"))->element, inWindow.handle());
}

TEST_F(AXInspectorTest, AWindowIsAlsoSearchedFromTheApplicationElement) {
    // A window that the application does not list among its windows.
    editor.element().set(kAXWindows, AXElementList{});
    EXPECT_EQ(inspector.find(target("AXWindow", "Doc"))->element, document.handle());
    EXPECT_EQ(inspector.find(target("AXButton", "Doc")), std::nullopt);
}

TEST_F(AXInspectorTest, FindExaminesSixtyLevelsBelowAWindow) {
    const std::vector<std::pair<int, bool>> cases = {{59, true}, {60, false}};
    for (const auto& [groups, found] : cases) {
        SCOPED_TRACE(groups);
        FakeElement& deepest = document.addDescendants("AXGroup", groups);
        const std::string title = "Deep " + std::to_string(groups);
        button(deepest, title, Rect{10, 10, 50, 20});
        EXPECT_EQ(inspector.find(target("AXButton", title)).has_value(), found);
    }
}

TEST_F(AXInspectorTest, FindExaminesEightThousandElementsPerApplication) {
    // The window is the first element examined, its children the next ones.
    for (int i = 0; i < 7998; ++i)
        document.addChild("AXStaticText");
    FakeElement& last = button(document, "Last", Rect{10, 10, 50, 20});
    FakeElement& beyond = button(document, "Beyond", Rect{10, 10, 50, 20});
    EXPECT_EQ(inspector.find(target("AXButton", "Last"))->element, last.handle());
    EXPECT_EQ(inspector.find(target("AXButton", "Beyond")), std::nullopt);
    EXPECT_EQ(beyond.reads(kAXRole), 0u);
    // The limit is per application.
    FakeApplication& second = fake.addApplication(application(102, "org.example.editor", "Editor"));
    FakeElement& there =
        button(second.addWindow("Doc", Rect{0, 40, 800, 600}), "Beyond", Rect{10, 10, 50, 20});
    EXPECT_EQ(inspector.find(target("AXButton", "Beyond"))->element, there.handle());
}

// A sheet states its cells by the thousand (millions in a real one), each made when asked for: a walk
// through them for the window's password fields would use up its bounds before the window's own fields.
// The children of an element that manages its descendants are not walked (nor the editor of a cell
// there); an element whose flag cannot be read has its children walked as any other's.
TEST_F(AXInspectorTest, PasswordFieldsAreNotSoughtAmongTheCellsOfASheet) {
    struct Case {
        std::string name;
        std::optional<AXAttributeValue> managesDescendants;
        std::vector<std::optional<std::string>> found;
    };
    const std::vector<Case> cases = {
        {"ManagesItsDescendants", true, {"PIN"}},
        {"DoesNotManageThem", false, {}},
        {"FlagNotReadable", std::nullopt, {}},
    };
    std::int32_t pid = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApplication& sheetApp = fake.addApplication(application(pid++, "org.example.sheet", "Sheet"));
        FakeElement& window = sheetApp.addWindow("Book", Rect{0, 40, 800, 600});
        FakeElement& table = window.addChild("AXTable").frame(Rect{0, 100, 800, 500});
        if (c.managesDescendants) table.set(kAXManagesDescendants, *c.managesDescendants);
        FakeElement& edited = table.addChild("AXCell").title("A1").frame(Rect{0, 100, 80, 20});
        edited.addChild("AXTextField").subrole(kAXSecureTextFieldSubrole).frame(Rect{0, 100, 80, 20});
        for (int i = 0; i < AXInspector::kFindElementLimit; ++i)
            table.addChild("AXCell");
        // Below the cells in breadth-first order.
        window.addDescendants("AXGroup", 2)
            .addChild("AXTextField")
            .subrole(kAXSecureTextFieldSubrole)
            .title("PIN")
            .frame(Rect{10, 60, 100, 20});
        std::vector<std::optional<std::string>> titles;
        for (const FoundPasswordField& field : inspector.passwordFields(window.handle()))
            titles.push_back(field.title);
        EXPECT_EQ(titles, c.found);
    }
}

// A sheet makes a new object for a cell each time it is asked for one: the cell found by its place and
// the one answered for the point on it are two objects. Below an element that manages its descendants,
// the answer is the cell when it states the same role, title and frame; anywhere else only the very
// element is.
TEST_F(AXInspectorTest, ACellAnsweredAnewForThePointIsTheCellBelowATableThatManagesItsDescendants) {
    struct Case {
        std::string name;
        bool managesDescendants;
        std::string answeredTitle;
        Rect answeredFrame;
        bool at;
    };
    const Rect b2{100, 120, 80, 20};
    const std::vector<Case> cases = {
        {"SameCell", true, "B2", b2, true},
        {"AnotherCell", true, "B3", b2, false},
        {"ElsewhereAround", true, "B2", Rect{90, 110, 100, 40}, false},
        {"TableDoesNotManageThem", false, "B2", b2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeElement& table = document.addChild("AXTable").frame(Rect{0, 100, 800, 500});
        if (c.managesDescendants) table.set(kAXManagesDescendants, true);
        FakeElement& cell = table.addChild("AXCell").title("B2").frame(b2);
        table.addChild("AXCell").title(c.answeredTitle).frame(c.answeredFrame);
        // The table added last lies in front of those of the cases before.
        EXPECT_EQ(inspector.isAt(cell.handle(), Point{140, 130}), c.at);
    }
}

TEST_F(AXInspectorTest, FocusAndRaise) {
    FakeElement& field = document.addChild("AXTextField").named("field");
    FakeElement& other = editor.addWindow("Other", Rect{0, 40, 800, 600});
    EXPECT_TRUE(inspector.focus(field.handle()));
    EXPECT_EQ(field.current(kAXFocused), AXAttributeValue(true));
    field.settable(kAXFocused, false);
    EXPECT_FALSE(inspector.focus(field.handle()));
    inspector.raise(document.handle());
    EXPECT_EQ(fake.desktop().workspace.processAt(Point{10, 50}), kEditorPid);
    EXPECT_EQ(inspector.snapshot(Point{10, 50})->title, "Doc");
    (void)other;
    EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop),
              (std::vector<std::string>{
                  "set AXFocused of field = true", "set AXFocused of field = true (refused)",
                  "AXRaise AXWindow \u201CDoc\u201D", "set AXMain of AXWindow \u201CDoc\u201D = true"}));
}

} // namespace
} // namespace vantrel::platformtest
