// Tests of the main queue over Qt: order, never at once, work from other threads, and the cut.
#include "App/GuiLink.h"

#include "VantrelCore/Support/LifetimeGuard.h"

#include "RoadFixture.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

// Runs the event loop until `done` holds, with a generous bound.
template <class Done> bool spinUntil(Done done) {
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

class GuiLinkTest : public testing::Test {
protected:
    GuiLinkTest() { apptest::ensureEventLoop(); }
};

TEST_F(GuiLinkTest, RunsWorkLaterInOrderAlsoWhenGivenOnTheGuiThread) {
    GuiLink link;
    std::vector<int> ran;
    link.async([&] {
        ran.push_back(1);
        // Work given while work runs goes after everything given before it.
        link.async([&] { ran.push_back(3); });
    });
    link.async([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty()) << "nothing runs inside async";
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(GuiLinkTest, WorkFromOtherThreadsRunsOnTheGuiThreadInEachThreadsOrder) {
    auto link = std::make_shared<GuiLink>();
    constexpr int kEach = 200;
    std::vector<int> first;
    std::vector<int> second;
    bool offThread = false;
    const auto gui = std::this_thread::get_id();
    {
        std::jthread a([&, link] {
            for (int i = 0; i < kEach; ++i)
                link->async([&, i] {
                    offThread |= std::this_thread::get_id() != gui;
                    first.push_back(i);
                });
        });
        std::jthread b([&, link] {
            for (int i = 0; i < kEach; ++i)
                link->async([&, i] { second.push_back(i); });
        });
    }
    ASSERT_TRUE(spinUntil([&] { return first.size() == kEach && second.size() == kEach; }));
    EXPECT_FALSE(offThread);
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(first[i], i);
        EXPECT_EQ(second[i], i);
    }
}

// Once cut, waiting work is dropped and later work is refused, also from a worker that outlives the
// owner; and work bound through a guard does nothing once its owner is gone.
TEST_F(GuiLinkTest, CutDropsWaitingAndLaterWorkAndTheGuardOutlivedOwners) {
    auto link = std::make_shared<GuiLink>();
    int ran = 0;
    link->async([&] { ++ran; });
    link->cut();
    std::jthread([link, &ran] { link->async([&ran] { ++ran; }); }).join();
    link.reset();

    GuiLink queue;
    struct Owner {
        int calls = 0;
        LifetimeGuard<Owner> guard{*this};
    };
    auto owner = std::make_unique<Owner>();
    std::optional<int> seen;
    queue.async(owner->guard.bind([&](Owner& alive) { seen = ++alive.calls; }));
    queue.async(owner->guard.bind([&](Owner& alive) { seen = ++alive.calls; }));
    bool marker = false;
    queue.async([&] {
        owner.reset(); // the owner goes between its two queued calls: the second does nothing
        marker = true;
    });
    queue.async(owner->guard.bind([&](Owner& alive) { seen = ++alive.calls + 100; }));
    ASSERT_TRUE(spinUntil([&] { return marker; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(seen, 2);
}

} // namespace
} // namespace vantrel
