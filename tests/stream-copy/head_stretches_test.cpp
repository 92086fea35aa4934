// How a re-encoded head is shared out among encoders side by side.
#include "media/stream_copy/head_stretches.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// `starts` holds the first frame of each stretch, counted from the head's start. It has a 0 even
// when there are no frames.
struct StretchCase {
    const char* what;
    uint64_t count;
    unsigned cores;
    std::vector<uint64_t> starts;
};

class HeadStretchesTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(HeadStretchesTest, CutsTheHeadIntoEvenStretches) {
    const StretchCase& c = GetParam();
    EXPECT_EQ(media::StretchStarts(c.count, c.cores), c.starts) << c.what;
}

// 125 frames in four stretches are 31 each with one over, which the first takes: 32, 31, 31, 31,
// so the starts are 0, 32, 63 and 94. A core count of 0 is treated like one core.
INSTANTIATE_TEST_SUITE_P(
    Heads, HeadStretchesTest,
    ::testing::Values(StretchCase{"no frames", 0, 8, {0}}, StretchCase{"one frame", 1, 8, {0}},
                      StretchCase{"too short for two", 49, 8, {0}},
                      StretchCase{"just long enough for two", 50, 8, {0, 25}},
                      StretchCase{"one core", 249, 1, {0}},
                      StretchCase{"two cores", 249, 2, {0, 125}},
                      StretchCase{"the extra frames go first", 125, 16, {0, 32, 63, 94}},
                      StretchCase{"never more than four", 1000, 64, {0, 250, 500, 750}},
                      StretchCase{"no processor told", 300, 0, {0}}));

TEST(HeadStretchesTest, EveryStretchHasEnoughFramesAndTheyCoverTheHead) {
    for (uint64_t count = 0; count < 400; ++count) {
        const std::vector<uint64_t> starts = media::StretchStarts(count, 6);
        // Stops the test here, as front() on an empty vector is undefined.
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.front(), 0u);
        // A single stretch skips this loop, so a short head may stay below the minimum.
        for (size_t i = 1; i < starts.size(); ++i) {
            // The last stretch has no successor and runs to the end of the head.
            const uint64_t end = i + 1 < starts.size() ? starts[i + 1] : count;
            EXPECT_GE(starts[i] - starts[i - 1], media::kMinStretchFrames) << count;
            EXPECT_GE(end - starts[i], media::kMinStretchFrames) << count;
        }
    }
}

}  // namespace
