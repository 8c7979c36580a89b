// tests/Platform/FocusTallyTest.cpp: how the focus events are counted. Every change counts as an
// announcement; only a gain by an element other than the one that gained last counts as a move, so that
// a field that lost the focus for none and got it back is told from one that the focus left for another.
#include "Platform/FocusTally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {
namespace {

struct Event {
    bool gained;
    std::string name;
};

struct TallyCase {
    std::string what;
    std::vector<Event> events;
    std::string name;
    std::uint64_t announcements;
    std::uint64_t moves;
};

TEST(FocusTallyTest, CountsChangesAndMovesToAnotherElement) {
    const TallyCase cases[] = {
        {"a gain", {{true, "a"}}, "a", 1, 1},
        {"a gain announced again", {{true, "a"}, {true, "a"}}, "a", 1, 1},
        {"a loss and a regain", {{true, "a"}, {false, "a"}, {true, "a"}}, "a", 3, 1},
        {"lost for good", {{true, "a"}, {false, "a"}}, "", 2, 1},
        {"another element between",
         {{true, "a"}, {false, "a"}, {true, "b"}, {false, "b"}, {true, "a"}},
         "a",
         5,
         3},
        {"another's loss after the gain it led to", {{true, "a"}, {true, "b"}, {false, "a"}}, "b", 2, 2},
        {"a loss of none", {{false, "a"}}, "", 0, 0},
    };
    for (const TallyCase& test : cases) {
        SCOPED_TRACE(test.what);
        FocusTally tally;
        for (const Event& event : test.events) {
            if (event.gained) {
                (void)tally.gain(event.name);
            } else {
                (void)tally.lose(event.name);
            }
        }
        EXPECT_EQ(tally.name, test.name);
        EXPECT_EQ(tally.announcements, test.announcements);
        EXPECT_EQ(tally.moves, test.moves);
    }
}

} // namespace
} // namespace vantrel
