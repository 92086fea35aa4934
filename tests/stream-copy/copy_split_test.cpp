// Which frames of a range a smart copy re-encodes and which it copies.
#include <gtest/gtest.h>

#include "media/stream_copy/copy_run.h"
#include "media/stream_copy/stream_copy.h"

namespace {

// Both ends of the range belong to it: 25 to 40 is 16 frames. The re-encoded and copied frames
// together make up the whole range.
struct SplitCase {
    const char* what;
    // Left empty in the CopyEndsSplitTest cases, which all use kKeyframes.
    std::vector<int64_t> keyframes;
    int64_t first, last;
    int64_t reencoded, copied;
    // The re-encoded frames behind the copy. They are already counted in `reencoded`, so they must
    // not be added again.
    int64_t after = 0;
};

class CopySplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CopySplitTest, SplitsAtTheFirstKeyframeInTheRange) {
    const SplitCase& c = GetParam();
    // Without a list of copy ends, a copy may run to the last frame of the range.
    const media::CopySplit split = media::SplitForCopy(c.keyframes, c.first, c.last);
    EXPECT_EQ(split.reencoded, c.reencoded) << c.what;
    EXPECT_EQ(split.copied, c.copied) << c.what;
}

// From 20 to 40 the first keyframe is 25: frames 20 to 24 are re-encoded, 5 in all, and 25 to 40
// copied, 16. A range without a keyframe is re-encoded whole, and a reversed one gives zeros.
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

// Frames stored as x264 stores I B B P B B P B B P B P, a keyframe every 12 frames: a copy ends
// on an I- or P-frame.
const std::vector<int64_t> kKeyframes = {0, 12, 24};
// Places 0, 3, 6, 9 and 11 of the pattern, repeated from 12 and from 24.
const std::vector<int64_t> kCopyEnds = {0, 3, 6, 9, 11, 12, 15, 18, 21, 23, 24, 27, 30, 33, 35};

class CopyEndsSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CopyEndsSplitTest, ReencodesTheFramesAfterTheLastEndToo) {
    const SplitCase& c = GetParam();
    const media::CopySplit split = media::SplitForCopy(kKeyframes, c.first, c.last, kCopyEnds);
    EXPECT_EQ(split.reencoded, c.reencoded) << c.what;
    EXPECT_EQ(split.copied, c.copied) << c.what;
    EXPECT_EQ(split.after, c.after) << c.what;
}

// From 17 to 28, the copy starts at keyframe 24 and ends at 27, the last end not past 28. That
// copies 4 frames and re-encodes 17 to 23 and 28: 7 + 1 = 8, with 1 of them after.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CopyEndsSplitTest,
    ::testing::Values(SplitCase{"ends on a P-frame", {}, 12, 27, 0, 16},
                      SplitCase{"ends on a B-frame", {}, 12, 25, 1, 13, 1},
                      SplitCase{"starts mid-GOP, ends on a B-frame", {}, 17, 28, 8, 4, 1},
                      SplitCase{"the keyframe alone, then B-frames", {}, 24, 26, 2, 1, 2},
                      SplitCase{"no keyframe inside", {}, 25, 30, 6, 0}));

// `shows` lists, in stored order, the frame each stored picture shows; `ends` holds frame numbers,
// not stored places.
struct EndsCase {
    const char* what;
    std::vector<int64_t> shows, ends;
};

class CopyEndsOfTest : public ::testing::TestWithParam<EndsCase> {};

TEST_P(CopyEndsOfTest, EndWhereTheFramesStoredSoFarShowAnUnbrokenRun) {
    EXPECT_EQ(media::CopyEndsOf(GetParam().shows), GetParam().ends) << GetParam().what;
}

// In 0 3 1 2, storing 3 leaves a gap that closes only once 1 and 2 are in, so the ends are 0 and
// then 3. In 2 0 1 the first end is 2, reached with the third picture.
INSTANTIATE_TEST_SUITE_P(
    Orders, CopyEndsOfTest,
    ::testing::Values(EndsCase{"B-frames behind their P-frame", {0, 3, 1, 2, 6, 4, 5}, {0, 3, 6}},
                      EndsCase{"in showing order", {0, 1, 2}, {0, 1, 2}},
                      EndsCase{"B-frames behind their keyframe", {2, 0, 1, 5, 3, 4}, {2, 5}},
                      EndsCase{"nothing stored", {}, {}}));

}  // namespace
