// Which frames of a range a smart copy re-encodes and which it copies.
#include <gtest/gtest.h>

#include "media/stream_copy/stream_copy.h"

namespace {

// Both first and last belong to the range, so a range that is not empty has last - first + 1
// frames, shared between the two counts.
struct SplitCase {
    const char* what;
    std::vector<int64_t> keyframes;
    int64_t first, last;
    int64_t reencoded, copied;
};

class CopySplitTest : public ::testing::TestWithParam<SplitCase> {};

// Frames before the first keyframe in the range are re-encoded and the rest copied: with a
// keyframe at 25, the range 20 to 40 gives 5 and 16.
TEST_P(CopySplitTest, SplitsAtTheFirstKeyframeInTheRange) {
    const SplitCase& c = GetParam();
    const media::CopySplit split = media::SplitForCopy(c.keyframes, c.first, c.last);
    // The cases are only numbered in the test names, so the text tells which one failed.
    EXPECT_EQ(split.reencoded, c.reencoded) << c.what;
    EXPECT_EQ(split.copied, c.copied) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CopySplitTest,
    ::testing::Values(SplitCase{"starts on a keyframe", {0, 25, 50}, 25, 40, 0, 16},
                      SplitCase{"starts mid-GOP", {0, 25, 50}, 20, 40, 5, 16},
                      SplitCase{"one frame before a keyframe", {0, 25, 50}, 24, 30, 1, 6},
                      SplitCase{"no keyframe inside", {0, 25, 50}, 26, 49, 24, 0},
                      SplitCase{"past the last keyframe", {0, 25, 50}, 51, 60, 10, 0},
                      SplitCase{"one frame, a keyframe", {0, 25, 50}, 50, 50, 0, 1},
                      SplitCase{"every frame a keyframe", {0, 1, 2, 3, 4, 5}, 2, 4, 0, 3},
                      SplitCase{"no keyframes known", {}, 0, 9, 10, 0},
                      SplitCase{"end before start", {0, 25}, 10, 9, 0, 0}));

}  // namespace
