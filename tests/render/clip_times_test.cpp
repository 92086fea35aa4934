// The saved clip's times and the progress bar's maximum.
#include "render-recipe/clip_times.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipTimesTest, SelectionInSeconds) {
    const struct {
        int32_t start, length;
        double rate;
        ClipTimes want;
    } cases[] = {
        {10, 30, 25, {0.4, 1.2, 1.6}}, {30, 15, 0, {2.0, 1.0, 3.0}},  // no rate: 15 frames a second
        {30, 15, -5, {2.0, 1.0, 3.0}},                                // nor a negative one
        {0, 0, 25, {0, 0, 1.0}},                                      // stop 0 becomes 1 s
        {30, 0, 30, {1.0, 0, 2.0}},  // stop at the start moves 1 s on
    };
    for (const auto& c : cases) {
        ClipTimes t = ClipTimesOf(c.start, c.length, c.rate);
        EXPECT_DOUBLE_EQ(t.start, c.want.start) << c.start << " " << c.rate;
        EXPECT_DOUBLE_EQ(t.length, c.want.length) << c.start << " " << c.rate;
        EXPECT_DOUBLE_EQ(t.stop, c.want.stop) << c.start << " " << c.rate;
    }
}

TEST(ClipTimesTest, ProgressMaximumGrowsWithinTenOfTheValue) {
    EXPECT_EQ(NextProgressMax(30, 19.9f), 30);
    EXPECT_EQ(NextProgressMax(30, 20.5f), 40);
    EXPECT_EQ(NextProgressMax(0, 0), 10);
    // The value never passes the maximum as it grows cycle by cycle.
    float max = 12;
    for (float value = 0; value < 100; value += 3.5f) {
        max = NextProgressMax(max, value);
        EXPECT_GE(max, value);
    }
}

}  // namespace
