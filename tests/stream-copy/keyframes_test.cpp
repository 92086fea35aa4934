// The keyframes of movies written with a known keyframe interval, read without decoding.
#include <gtest/gtest.h>

#include <algorithm>

#include "copy_movies.h"
#include "media/stream_copy/stream_copy.h"

namespace {

using copy_test::CopyMovie;

class KeyframesTest : public ::testing::TestWithParam<CopyMovie> {};

TEST_P(KeyframesTest, AreTheFramesDecodingCanStartFrom) {
    const CopyMovie& movie = GetParam();
    std::vector<int64_t> keyframes;
    ASSERT_EQ(media::ReadKeyframes(copy_test::CopyMoviePath(movie), &keyframes), S_OK);
    EXPECT_EQ(keyframes, copy_test::KnownKeyframes(movie));
    // With sound the second chunk is empty: every later picture is a frame later.
    for (int64_t k = 0; k < copy_test::kFrames; k += movie.intra_only ? 1 : copy_test::kKeyInterval)
        EXPECT_TRUE(std::ranges::count(keyframes, k + (k > 0 && movie.sound_s > 0))) << k;
}

// Values() takes the movies when the tests are registered, after every global is set up.
INSTANTIATE_TEST_SUITE_P(Movies, KeyframesTest,
                         ::testing::Values(copy_test::kMjpeg, copy_test::kMpeg4,
                                           copy_test::kMpeg4BFrames, copy_test::kMpeg4Sound,
                                           copy_test::kH264, copy_test::kMp4H264BFrames,
                                           copy_test::kMpeg2AviBFrames, copy_test::kMpeg1AviBFrames,
                                           copy_test::kMpeg2Ps, copy_test::kMpeg2Ts),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy ends where no frame stored before shows later: on an I- or P-frame of these.
class CopyEndsTest : public ::testing::TestWithParam<CopyMovie> {};

TEST_P(CopyEndsTest, AreTheFramesThatAreNotBFrames) {
    const std::string path = copy_test::CopyMoviePath(GetParam());
    std::vector<int64_t> keyframes, ends;
    ASSERT_EQ(media::ReadKeyframes(path, &keyframes, &ends), S_OK);
    EXPECT_EQ(keyframes, copy_test::KnownKeyframes(GetParam()));
    std::vector<int64_t> expected;
    const std::string types = copy_test::PictureTypes(path);
    for (size_t k = 0; k < types.size(); ++k)
        if (types[k] != 'B') expected.push_back(int64_t(k));
    EXPECT_EQ(ends, expected);
}

INSTANTIATE_TEST_SUITE_P(Movies, CopyEndsTest,
                         ::testing::Values(copy_test::kH264BFrames, copy_test::kMp4H264BFrames,
                                           copy_test::kMpeg2AviBFrames,
                                           copy_test::kMpeg2AviClosedGop, copy_test::kMpeg2Ps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyEndsTest, AreLeftEmptyForFramesStoredInShowingOrder) {
    std::vector<int64_t> keyframes, ends{1};
    ASSERT_EQ(media::ReadKeyframes(copy_test::CopyMoviePath(copy_test::kH264), &keyframes, &ends),
              S_OK);
    EXPECT_TRUE(ends.empty());
}

TEST(KeyframesTest, FilesWithoutVideoSayWhy) {
    std::vector<int64_t> keyframes{1, 2};
    EXPECT_FALSE(SUCCEEDED(media::ReadKeyframes("/nonexistent/movie.avi", &keyframes)));
    EXPECT_TRUE(keyframes.empty());
    EXPECT_EQ(media::ReadKeyframes("x", nullptr), E_POINTER);
}

}  // namespace
