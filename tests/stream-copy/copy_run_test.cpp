// Which stored frames a copy passes on when B-frames are stored after the frames they show
// before.
#include "media/stream_copy/copy_run.h"

#include <gtest/gtest.h>

namespace {

// Stored order I12 B10 B11 P15 B13 B14 P18 B16 B17 P21 B19 B20 (as ffmpeg stores MPEG-4 with
// two B-frames and a keyframe every 12 frames), from the keyframe at stored place 10 on.
const std::vector<int64_t> kPlaces = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
const std::vector<bool> kB = {false, true, true, false, true, true,
                              false, true, true, false, true, true};

TEST(ShowsOfDelayedPicturesTest, ReferencesShowAfterTheBFramesStoredBehindThem) {
    EXPECT_EQ(media::ShowsOfDelayedPictures(kPlaces, kB),
              (std::vector<int64_t>{12, 10, 11, 15, 13, 14, 18, 16, 17, 21, 19, 20}));
    EXPECT_EQ(media::ShowsOfDelayedPictures({0, 1, 2}, {false, false, false}),
              (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(media::ShowsOfDelayedPictures({}, {}), std::vector<int64_t>{});
}

struct RunCase {
    const char* what;
    int64_t last;
    std::vector<size_t> packets;
    int64_t shown_to;
};

class ContiguousRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ContiguousRunTest, EndsWhereTheCopiedFramesShowAnUnbrokenRun) {
    const RunCase& c = GetParam();
    const media::CopyRun run =
        media::ContiguousRun(media::ShowsOfDelayedPictures(kPlaces, kB), 12, c.last);
    EXPECT_EQ(run.packets, c.packets) << c.what;
    EXPECT_EQ(run.last, c.shown_to) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ContiguousRunTest,
    ::testing::Values(RunCase{"on a reference", 15, {0, 3, 4, 5}, 15},
                      RunCase{"on a B-frame: back to the reference before", 14, {0}, 12},
                      RunCase{"one after a reference", 16, {0, 3, 4, 5}, 15},
                      RunCase{"the keyframe alone", 12, {0}, 12},
                      RunCase{"before the keyframe", 11, {}, 11},
                      RunCase{"past the stored frames", 40, {0, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 21}));

TEST(ContiguousRunTest, FramesInShowingOrderAreCopiedUpToTheEnd) {
    const media::CopyRun run = media::ContiguousRun({5, 6, 7, 8}, 5, 7);
    EXPECT_EQ(run.packets, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(run.last, 7);
}

// ffmpeg's last group: I48 P51 B49 B50 ... P57 B55 B56, then I59 stored ahead of B58 alone.
TEST(EndOfSteadyDelayTest, StopsAtAKeyframeStoredAheadOfFewerBFrames) {
    std::vector<int64_t> places;
    for (int64_t p = 46; p < 60; ++p) places.push_back(p);
    const std::vector<bool> b = {false, true, true,  false, true, true,  false,
                                 true,  true, false, true,  true, false, true};
    std::vector<bool> keyframes(places.size(), false);
    keyframes[0] = keyframes[12] = true;
    const std::vector<int64_t> shows = media::ShowsOfDelayedPictures(places, b);
    EXPECT_EQ(media::EndOfSteadyDelay(places, shows, keyframes, 0), 12u);
    // Copied from the short group's own keyframe on, nothing stops it.
    EXPECT_EQ(media::EndOfSteadyDelay(places, shows, keyframes, 12), places.size());
    // Keyframes all stored ahead of two B-frames: to the end.
    std::vector<bool> regular(kPlaces.size(), false);
    regular[0] = regular[9] = true;
    EXPECT_EQ(
        media::EndOfSteadyDelay(kPlaces, media::ShowsOfDelayedPictures(kPlaces, kB), regular, 0),
        kPlaces.size());
}

}  // namespace
