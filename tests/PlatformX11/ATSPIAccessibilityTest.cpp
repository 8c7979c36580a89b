// tests/PlatformX11/ATSPIAccessibilityTest.cpp: the program's own windows are never asked: the hit test
// over one of them and the focus while it has it answer without a request (the GUI thread that would
// have to answer is the one asking). What an application states of itself is read only up to the
// backend's limits; a stop ends a call to a hung application at once, and the abandoned work ends too;
// no exception leaves the accessibility thread's work. A search runs close to the applications: a few
// hand-overs to the accessibility thread per find, not some per element. Where the focus is, and
// whether the focused application has answered, are known while the accessibility thread is busy; a
// list of applications whose reading was given up tells nothing of a process.
#include "Platform/X11/ATSPIAccessibility.h"

#include "Platform/AXInspector.h"
#include "Platform/Workspace.h"
#include "Platform/X11/ATSPIInternal.h"
#include "Platform/X11/ATSPIWorker.h"
#include "VantrelCore/Support/Cancellation.h"

#include "ControlFrame.h"
#include "FixtureApplication.h"
#include "StartedProgram.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <glib-object.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <deque>
#include <fstream>
#include <future>
#include <new>
#include <stdexcept>
#include <string>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::isStopped;
using testsupport::Toolkit;
using namespace std::chrono_literals;

// The crowd fixture's list, found as a recorded step would name it.
std::optional<AXElement> crowdList(testsupport::X11TestDesktop& desktop, const FixtureApplication& fixture) {
    ElementSnapshot snapshot;
    for (const RunningApplication& running : desktop.desktop().workspace.runningApplications()) {
        if (running.pid != fixture.pid()) continue;
        snapshot.bundleId = running.bundleId;
        snapshot.appName = running.name;
    }
    snapshot.windowTitle = fixture.title();
    snapshot.role = "AXList";
    snapshot.title = "Crowd";
    auto found = AXInspector(desktop.desktop()).find(snapshot);
    if (!found) return std::nullopt;
    return std::move(found->element);
}

// The numbers of the fixture's "item: N" lines printed before the line.
std::vector<int> itemsBefore(const std::vector<std::string>& lines, std::string_view line) {
    std::vector<int> items;
    for (const std::string& printed : lines) {
        if (printed == line) break;
        if (printed.starts_with("item: ")) items.push_back(std::stoi(printed.substr(6)));
    }
    return items;
}

TEST(ATSPIAccessibilityTest, OwnWindowsGiveTheProcessOnly) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    testsupport::X11TestDesktop desktop;
    QWidget window;
    window.setWindowTitle("Own Window");
    window.setGeometry(1500, 700, 240, 120);
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 30);
    window.show();
    window.activateWindow();
    field->setFocus();
    const Point inside{1600, 760};
    ASSERT_TRUE(eventually([&] { return desktop.desktop().workspace.processAt(inside) == getpid(); }));

    const AXInspector inspector(desktop.desktop());
    const auto hit = inspector.snapshot(inside);
    ASSERT_TRUE(hit);
    ElementSnapshot pidOnly;
    pidOnly.pid = getpid();
    EXPECT_EQ(*hit, pidOnly);
    EXPECT_EQ(desktop.desktop().accessibility.elementAt(inside), std::nullopt);
    ASSERT_TRUE(eventually([&] { return desktop.desktop().workspace.focusedProcess() == getpid(); }));
    EXPECT_EQ(inspector.focusedElement(), std::nullopt);
}

TEST(ATSPIAccessibilityTest, ReadsWhatAnApplicationStatesOnlyUpToTheLimits) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    FixtureApplication fixture(Toolkit::crowd);
    ASSERT_TRUE(fixture.started());
    testsupport::X11TestDesktop desktop;
    std::optional<AXElement> list;
    ASSERT_TRUE(eventually([&] { return (list = crowdList(desktop, fixture)).has_value(); }));
    AccessibilityTree& tree = desktop.desktop().accessibility;

    // Two thousand million children stated: the first ones are read, each asked for once.
    const AXInspector inspector(desktop.desktop());
    EXPECT_EQ(inspector.children(*list).size(), std::size_t(ATSPIAccessibility::kChildLimit));
    ASSERT_TRUE(tree.performAction(*list, kAXPress));
    ASSERT_TRUE(fixture.printed("action: 0")) << "no action among the first ones presses: the first is done";
    std::vector<int> items = itemsBefore(fixture.lines(), "action: 0");
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items.size(), std::size_t(ATSPIAccessibility::kChildLimit));
    EXPECT_TRUE(std::adjacent_find(items.begin(), items.end()) == items.end());
    EXPECT_EQ(items.back(), ATSPIAccessibility::kChildLimit - 1);

    // Two thousand million characters stated, a million served: the limit's worth is read.
    const auto value = tree.attribute(*list, kAXValue);
    ASSERT_TRUE(value && std::holds_alternative<std::string>(*value));
    EXPECT_EQ(std::get<std::string>(*value), std::string(std::size_t(ATSPIAccessibility::kTextLimit), 'x'));
}

// The search for the focused element below a window reads no more objects than its limit, also where
// the window's children, whose states tell what is on the screen, are more than that.
TEST(ATSPIAccessibilityTest, TheSearchForTheFocusReadsOnlyUpToItsLimit) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    FixtureApplication fixture(Toolkit::crowd);
    ASSERT_TRUE(fixture.started());
    testsupport::X11TestDesktop desktop;
    std::optional<AXElement> list;
    ASSERT_TRUE(eventually([&] { return (list = crowdList(desktop, fixture)).has_value(); }));
    const std::size_t linesBefore = fixture.lines().size();

    // The list stands for a window whose children are many; none of them has the focus.
    AtspiAccessible* object = static_cast<const ATSPIElement&>(list->data()).object;
    const auto found = ATSPIWorker::shared()->call(
        [object] {
            AtspiAccessible* focused = atspi::focusedBelow(object, ATSPIAccessibility::kFocusSearchLimit);
            if (focused != nullptr) g_object_unref(focused);
            return focused != nullptr;
        },
        60s);
    ASSERT_EQ(found, std::optional<bool>(false));
    // Every item asked for is printed before the action that follows the search.
    ASSERT_TRUE(desktop.desktop().accessibility.performAction(*list, kAXPress));
    ASSERT_TRUE(fixture.printed("action: 0"));
    const std::vector<std::string> lines = fixture.lines();
    const std::vector<int> items = itemsBefore(
        std::vector<std::string>(lines.begin() + std::ptrdiff_t(linesBefore), lines.end()), "action: 0");
    EXPECT_FALSE(items.empty());
    EXPECT_LT(items.size(), std::size_t(ATSPIAccessibility::kFocusSearchLimit));
}

// The element with the role and title below the application's windows, and how many elements the
// windows hold, read element by element.
std::optional<AXElement> elementTitled(const AXInspector& inspector, const RunningApplication& application,
                                       std::string_view role, std::string_view title, int& elements) {
    std::optional<AXElement> found;
    std::deque<AXElement> queue;
    for (AXElement& window : inspector.windows(application))
        queue.push_back(std::move(window));
    elements = 0;
    while (!queue.empty()) {
        ++elements;
        if (!found && inspector.string(queue.front(), kAXRole) == role &&
            inspector.string(queue.front(), kAXTitle) == title)
            found = queue.front();
        for (AXElement& child : inspector.children(queue.front()))
            queue.push_back(std::move(child));
        queue.pop_front();
    }
    return found;
}

TEST(ATSPIAccessibilityTest, AFindHandsTheAccessibilityThreadAFewCallsNotSomePerElement) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    for (const Toolkit toolkit : {Toolkit::qt, Toolkit::gtk, Toolkit::gtk4}) {
        SCOPED_TRACE(testsupport::toolkitName(toolkit));
        // A thousand elements, most of them labels; the one looked for among the last.
        FixtureApplication fixture(toolkit, {"--labels", "950"});
        ASSERT_TRUE(fixture.started());
        testsupport::X11TestDesktop desktop;
        const AXInspector inspector(desktop.desktop());
        std::optional<RunningApplication> application;
        std::optional<AXElement> label;
        int elements = 0;
        ASSERT_TRUE(eventually([&] {
            for (const RunningApplication& running : desktop.desktop().workspace.runningApplications()) {
                if (running.pid == fixture.pid()) application = running;
            }
            return application &&
                   (label = elementTitled(inspector, *application, "AXStaticText", "L900", elements));
        }));
        ElementSnapshot named = inspector.snapshot(*label);
        ASSERT_TRUE(named.frame);
        ElementSnapshot unnamed = named;
        unnamed.title.reset();

        const auto worker = ATSPIWorker::shared();
        for (const ElementSnapshot& recorded : {named, unnamed}) {
            SCOPED_TRACE(recorded.title ? "named" : "by its place");
            const std::uint64_t before = worker->callCount();
            const auto found = inspector.find(recorded);
            const std::uint64_t calls = worker->callCount() - before;
            ASSERT_TRUE(found);
            EXPECT_EQ(found->element, *label);
            EXPECT_EQ(found->frame, *named.frame);
            // Element by element, a find made two calls or more for each element it met.
            EXPECT_LT(calls, std::uint64_t(elements / 20)) << elements << " elements";
        }
    }
}

// A recording asks after every key whether the application has taken it in and where its focus went,
// while the accessibility thread may be searching a large window or waiting for a busy application for
// a second or more: those answers must not wait behind it, or the keys typed meanwhile stay in doubt.
TEST(ATSPIAccessibilityTest, TheFocusAndTheApplicationsAnswersDoNotWaitForTheAccessibilityThread) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    for (const Toolkit toolkit : {Toolkit::qt, Toolkit::gtk, Toolkit::gtk4}) {
        SCOPED_TRACE(testsupport::toolkitName(toolkit));
        FixtureApplication fixture(toolkit);
        ASSERT_TRUE(fixture.started());
        testsupport::X11TestDesktop desktop;
        std::optional<Rect> name;
        ASSERT_TRUE(eventually([&] {
            return (name = testsupport::controlFrame(desktop.desktop(), fixture.pid(), fixture.title(),
                                                     "AXTextField", "Name"))
                .has_value();
        }));
        ASSERT_TRUE(testsupport::movePointer(QPoint(static_cast<int>(name->x + name->width / 2),
                                                    static_cast<int>(name->y + name->height / 2))));
        ASSERT_TRUE(testsupport::xdotool({"click", "1"}));
        ASSERT_TRUE(testsupport::focusReaches(desktop.desktop(), "Name"));
        AccessibilityTree& tree = desktop.desktop().accessibility;
        const FocusAnswer before = tree.answeredFocusIdentity();
        ASSERT_TRUE(before.answered && before.mark.identity);

        // The accessibility thread is kept busy until the end of the case.
        auto release = std::make_shared<std::promise<void>>();
        auto entered = std::make_shared<std::promise<void>>();
        auto held = std::make_shared<std::atomic<bool>>(true);
        ATSPIWorker::shared()->post([release = release->get_future().share(), entered, held] {
            entered->set_value();
            release.wait_for(60s);
            *held = false;
        });
        struct Release {
            std::shared_ptr<std::promise<void>> promise;
            ~Release() { promise->set_value(); }
        } const releaseAtEnd{release};
        ASSERT_EQ(entered->get_future().wait_for(10s), std::future_status::ready);

        ASSERT_TRUE(testsupport::xdotool({"key", "Tab"}));
        FocusAnswer after;
        EXPECT_TRUE(eventually([&] {
            // The field announces its loss before the next control its gain: an answer between the two
            // names no element yet.
            after = tree.answeredFocusIdentity();
            return after.answered && after.mark.identity && after.mark.identity != before.mark.identity;
        })) << "the focus that moved to the next control was not heard of";
        EXPECT_GT(after.mark.announcements, before.mark.announcements);
        EXPECT_EQ(tree.focusMark(), after.mark);
        for (int round = 0; round < 3; ++round)
            EXPECT_TRUE(tree.answeredFocusIdentity().answered);
        EXPECT_TRUE(*held) << "the accessibility thread was let go early: the case proves nothing";
    }
}

// The recorder keeps a key's text only when the application's own answer, given after it took the key
// in, reads its focused element as a plain field: the answer says so at that turn of the application's
// loop, also for a field made a password field or shown again in place.
TEST(ATSPIAccessibilityTest, TheApplicationsAnswerTellsWhetherItsFocusedElementIsAPasswordField) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    for (const Toolkit toolkit : {Toolkit::qt, Toolkit::gtk}) {
        SCOPED_TRACE(testsupport::toolkitName(toolkit));
        FixtureApplication fixture(toolkit, {"--sign-in"});
        ASSERT_TRUE(fixture.started());
        testsupport::X11TestDesktop desktop;
        AccessibilityTree& tree = desktop.desktop().accessibility;
        for (const auto& [title, secure] : {std::pair{"Name", false}, {"Password", true}, {"Name", false}}) {
            SCOPED_TRACE(title);
            std::optional<Rect> field;
            ASSERT_TRUE(eventually([&] {
                return (field = testsupport::controlFrame(desktop.desktop(), fixture.pid(), fixture.title(),
                                                          "AXTextField", title))
                    .has_value();
            }));
            ASSERT_TRUE(testsupport::movePointer(QPoint(static_cast<int>(field->x + field->width / 2),
                                                        static_cast<int>(field->y + field->height / 2))));
            ASSERT_TRUE(testsupport::xdotool({"click", "1"}));
            ASSERT_TRUE(testsupport::focusReaches(desktop.desktop(), title));
            FocusAnswer answer;
            EXPECT_TRUE(eventually([&] {
                answer = tree.answeredFocusIdentity();
                return answer.answered && answer.mark.identity && answer.secure.has_value();
            })) << "the answer did not read the focused element";
            EXPECT_EQ(answer.secure, std::optional<bool>(secure));
        }
    }
}

TEST(ATSPIAccessibilityTest, StopEndsACallToAHungApplicationAndTheAbandonedWorkEnds) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    // The fixture stops itself (SIGSTOP) while it makes item 100.
    FixtureApplication fixture(Toolkit::crowd, {"--stall-at", "100"});
    ASSERT_TRUE(fixture.started());
    testsupport::X11TestDesktop desktop;
    std::optional<AXElement> list;
    ASSERT_TRUE(eventually([&] { return (list = crowdList(desktop, fixture)).has_value(); }));
    AccessibilityTree& tree = desktop.desktop().accessibility;

    std::stop_source stop;
    auto children = std::async(std::launch::async, [&] {
        const StopBinding bound(stop.get_token());
        return tree.attribute(*list, kAXChildren);
    });
    ASSERT_TRUE(fixture.printed("item: 100"));
    ASSERT_TRUE(eventually([&] { return isStopped(fixture.pid()); }));
    const auto stopped = std::chrono::steady_clock::now();
    stop.request_stop();
    // Without the stop the call would wait for the application up to its own bound (4 s).
    ASSERT_EQ(children.wait_for(2s), std::future_status::ready);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped);
    RecordProperty("stopMilliseconds", std::to_string(took.count()));
    EXPECT_EQ(children.get(), std::nullopt) << "the late answer is dropped";

    // The next request waits only for the request in flight, not for the rest of the abandoned read.
    auto pressed = std::async(std::launch::async, [&] { return tree.performAction(*list, kAXPress); });
    ASSERT_EQ(::kill(fixture.pid(), SIGCONT), 0);
    ASSERT_EQ(pressed.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(pressed.get());
    ASSERT_TRUE(fixture.printed("action: 0"));
    const std::vector<int> items = itemsBefore(fixture.lines(), "action: 0");
    // Item 100 and the few asked ahead of their turn were in flight when the stop came; one more is
    // asked for only if AT-SPI's 1 s time-out for item 100 ran out before the stop.
    ASSERT_FALSE(items.empty());
    EXPECT_GE(items.back(), 100);
    EXPECT_LE(items.back(), 100 + atspi::kChildrenAskedAhead);
}

TEST(ATSPIAccessibilityTest, NoExceptionLeavesTheWorkerAndAbandonedWorkLearnsOfIt) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the accessibility bus of tests/TestSupport/desktop-session.sh";
    const auto worker = ATSPIWorker::shared();
    EXPECT_EQ(worker->call([]() -> int { throw std::runtime_error("no"); }, 5s), std::nullopt);
    EXPECT_EQ(worker->call([]() -> int { throw std::bad_alloc(); }, 5s), std::nullopt);
    worker->post([] { throw 1; });
    EXPECT_EQ(worker->call([] { return 7; }, 5s), std::optional<int>(7));

    // Work whose caller gave up sees it and ends, and the worker serves the next call.
    auto sawAbandonment = std::make_shared<std::promise<bool>>();
    auto saw = sawAbandonment->get_future();
    EXPECT_EQ(worker->call(
                  [sawAbandonment] {
                      const auto until = std::chrono::steady_clock::now() + 10s;
                      while (!ATSPIWorker::abandoned() && std::chrono::steady_clock::now() < until)
                          std::this_thread::sleep_for(1ms);
                      sawAbandonment->set_value(ATSPIWorker::abandoned());
                      return 0;
                  },
                  50ms),
              std::nullopt);
    ASSERT_EQ(saw.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(saw.get());
    EXPECT_FALSE(worker->call([] { return ATSPIWorker::abandoned(); }, 5s).value_or(true));

    // A stopped token ends the wait as the bound does; one stopped before the call posts nothing.
    std::stop_source stop;
    stop.request_stop();
    bool ran = false;
    EXPECT_EQ(worker->call([&ran] { return ran = true; }, 5s, stop.get_token()), std::nullopt);
    EXPECT_EQ(worker->call([] { return 1; }, 5s), std::optional<int>(1));
    EXPECT_FALSE(ran);
}

// Whether a process has an application is told only by a list of applications read whole: one whose
// reading was given up says nothing of it, and so no "it has nothing to answer" either.
TEST(ATSPIAccessibilityTest, AListOfApplicationsNotReadWholeSaysNothingOfAProcess) {
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs the accessibility bus of tests/TestSupport/desktop-session.sh";
    FixtureApplication fixture(Toolkit::qt);
    ASSERT_TRUE(fixture.started());
    const auto worker = ATSPIWorker::shared();
    struct Listed {
        bool read = false;
        bool found = false;
    };
    const auto list = [](std::int32_t pid) {
        ATSPIState state;
        const atspi::ApplicationListing listing = atspi::listApplicationOf(state, pid);
        if (listing.application != nullptr) g_object_unref(listing.application);
        return Listed{listing.read, listing.application != nullptr};
    };
    // The fixture's application comes on the bus a little after its window.
    EXPECT_TRUE(eventually(
        [&] { return worker->call([&] { return list(fixture.pid()).found; }, 5s).value_or(false); }));
    // The process of the init system has no application.
    const auto none = worker->call([&] { return list(1); }, 5s);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->read);
    EXPECT_FALSE(none->found);

    auto given = std::make_shared<std::promise<Listed>>();
    auto listedLate = given->get_future();
    EXPECT_EQ(worker->call(
                  [given, list] {
                      const auto until = std::chrono::steady_clock::now() + 10s;
                      while (!ATSPIWorker::abandoned() && std::chrono::steady_clock::now() < until)
                          std::this_thread::sleep_for(1ms);
                      given->set_value(list(1));
                      return 0;
                  },
                  50ms),
              std::nullopt);
    ASSERT_EQ(listedLate.wait_for(5s), std::future_status::ready);
    const Listed late = listedLate.get();
    EXPECT_FALSE(late.read);
    EXPECT_FALSE(late.found);
}

// The accessibility library watches its direct connections to applications from GLib's default main
// context, and the accessibility thread uses them; a GUI thread dispatching that context as well
// handled them from two threads at once, which corrupted the heap or made libdbus abort.
TEST(ATSPIAccessibilityTest, TheGuiThreadLeavesGLibsDefaultContextAlone) {
    bool ran = false;
    const guint source = g_idle_add(
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &ran);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    if (!ran) g_source_remove(source);
}

} // namespace
} // namespace vantrel
