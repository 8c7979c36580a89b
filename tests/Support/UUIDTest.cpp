// tests/Support/UUIDTest.cpp: shape and freshness of generated identifiers.
#include "VantrelCore/Support/UUID.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

TEST(UUIDTest, DashedFormIsVersion4) {
    const std::string id = makeUUID();
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(id[i], '-');
        } else {
            EXPECT_TRUE(isLowerHex(id[i]));
        }
    }
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
}

TEST(UUIDTest, HexFormIs32Digits) {
    const std::string id = makeHexID();
    ASSERT_EQ(id.size(), 32u);
    for (const char c : id)
        EXPECT_TRUE(isLowerHex(c));
    EXPECT_EQ(id[12], '4');
}

TEST(UUIDTest, IdentifiersDoNotRepeatAcrossThreads) {
    std::vector<std::string> fromOtherThread;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            fromOtherThread.push_back(makeUUID());
    });
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(makeUUID());
    worker.join();
    seen.insert(fromOtherThread.begin(), fromOtherThread.end());
    EXPECT_EQ(seen.size(), 2000u);
}

} // namespace
} // namespace vantrel
