// Frame grabs through the real GStreamer: the picture in the bitmap is the movie's frame at
// that time, at exactly the asked size, bottom-up 24-bit, right side up and in true colour.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "com/com_ptr.h"
#include "media/media_det.h"
#include "test_movies.h"

namespace {

constexpr LONG kPanelWidth = 199;  // the selected panel's bitmap
constexpr LONG kPanelHeight = 177;

/// A detector open on one movie and a private folder for its bitmaps.
class Grabber {
public:
    explicit Grabber(TestMovie movie) : facts_(TestMovieFacts(movie)) {
        EXPECT_EQ(CreateMediaDet(det_.Put()), S_OK);
        EXPECT_EQ(det_->put_Filename(Bstr(TestMoviePath(movie)).Get()), S_OK);
        std::string pattern = ::testing::TempDir() + "/grab-XXXXXX";
        folder_ = mkdtemp(pattern.data());
        bmp_ = folder_ + "/bitmap.bmp";
    }
    ~Grabber() { std::filesystem::remove_all(folder_); }

    HRESULT Grab(double time_s, LONG width = kPanelWidth, LONG height = kPanelHeight) {
        return det_->WriteBitmapBits(time_s, width, height, Bstr(bmp_).Get());
    }
    /// The frame index shown by a grab at time_s; -1 when the grab or the picture fails.
    int FrameAt(double time_s) {
        if (FAILED(Grab(time_s))) return -1;
        auto bmp = ReadBmp(bmp_);
        return bmp ? FrameIndexInBitmap(*bmp) : -1;
    }
    double TimeOf(double frame) const { return frame / facts_.FrameRate(); }

    const MovieFacts& facts_;
    ComPtr<IMediaDet> det_;
    std::string folder_;
    std::string bmp_;
};

std::vector<TestMovie> VideoMovies() {
    std::vector<TestMovie> v;
    for (TestMovie m : AllTestMovies())
        if (TestMovieFacts(m).HasVideo()) v.push_back(m);
    return v;
}

}  // namespace

class FrameGrabTest : public ::testing::TestWithParam<TestMovie> {};

// Frame k starts k / rate after the first frame, whatever timestamp the container gives
// that; a dropped frame shows the picture before it.
TEST_P(FrameGrabTest, GrabShowsTheFrameNearestTheTime) {
    Grabber g(GetParam());
    const int last = g.facts_.frames - 1;
    // Out of order, so that most grabs seek, across keyframes both ways.
    for (int k : {0, last / 2, 1, last, 17, 16, 3, last - 1, 29, 13, 30, 2}) {
        const int shown = g.facts_.PictureOf(k);
        EXPECT_EQ(g.FrameAt(g.TimeOf(k)), shown) << "frame " << k;
        EXPECT_EQ(g.FrameAt(g.TimeOf(k + 0.4)), shown) << "just after frame " << k;
        if (k < last) {
            EXPECT_EQ(g.FrameAt(g.TimeOf(k + 0.6)), g.facts_.PictureOf(k + 1))
                << "just before " << k + 1;
        }
    }
}

TEST_P(FrameGrabTest, GrabsFrameAfterFrameShowConsecutiveFrames) {
    Grabber g(GetParam());
    for (int k = 0; k < g.facts_.frames; ++k)
        ASSERT_EQ(g.FrameAt(g.TimeOf(k)), g.facts_.PictureOf(k)) << "frame " << k;
}

TEST_P(FrameGrabTest, FreshGrabOfEachOfTheLastFramesShowsIt) {
    for (int back = 1; back <= 3; ++back) {
        Grabber g(GetParam());
        const int k = g.facts_.frames - back;
        EXPECT_EQ(g.FrameAt(g.TimeOf(k)), g.facts_.PictureOf(k)) << "frame " << k;
    }
}

TEST_P(FrameGrabTest, GrabAtOrPastTheEndShowsTheLastFrame) {
    const MovieFacts& facts = TestMovieFacts(GetParam());
    const int last = facts.PictureOf(facts.frames - 1);
    for (double extra_frames : {0.0, 0.5, 1.0, 25.0, 1e9}) {
        Grabber g(GetParam());  // fresh each time: the first grab goes straight to the end
        const double time_s = g.TimeOf(g.facts_.frames + extra_frames);
        EXPECT_EQ(g.FrameAt(time_s), last) << "at " << time_s << " s";
        EXPECT_EQ(g.FrameAt(g.TimeOf(2)), facts.PictureOf(2));
        EXPECT_EQ(g.FrameAt(time_s), last) << "again at " << time_s << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, FrameGrabTest, ::testing::ValuesIn(VideoMovies()),
                         [](const auto& info) { return TestMovieName(info.param); });

TEST(FrameGrabSizeTest, BitmapHasExactlyTheAskedSize) {
    Grabber g(TestMovie::Avi);
    const struct {
        LONG width, height;
    } sizes[] = {{199, 177}, {1, 1}, {2, 3}, {200, 1}, {1, 300}, {641, 481}, {160, 120}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        ASSERT_EQ(g.Grab(g.TimeOf(21), s.width, s.height), S_OK);
        auto bmp = ReadBmp(g.bmp_);
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->width, s.width);
        EXPECT_EQ(bmp->height, s.height);
        EXPECT_EQ(bmp->bits_per_pixel, 24);
        EXPECT_TRUE(bmp->bottom_up);
        const auto row_bytes = (uintmax_t(s.width) * 3 + 3) / 4 * 4;
        EXPECT_EQ(std::filesystem::file_size(g.bmp_), 54 + row_bytes * uintmax_t(s.height));
        if (s.width >= 16 && s.height >= 16) {
            EXPECT_EQ(FrameIndexInBitmap(*bmp), 21);
        }
    }
}

TEST(FrameGrabSizeTest, StretchesToTheAskedShape) {
    Grabber g(TestMovie::Avi);
    ASSERT_EQ(g.Grab(g.TimeOf(9), 400, 60), S_OK);
    auto bmp = ReadBmp(g.bmp_);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(FrameIndexInBitmap(*bmp), 9);
    // The top-left quarter of the picture is the red marker, however stretched.
    const uint8_t* p = &bmp->rgb[(size_t(5) * 400 + 40) * 3];
    EXPECT_GT(p[0], 180);
    EXPECT_LT(p[2], 80);
}

TEST(FrameGrabErrorTest, BadArgumentsFailAndLeaveThePreviousBitmap) {
    Grabber g(TestMovie::Avi);
    ASSERT_EQ(g.FrameAt(g.TimeOf(12)), 12);
    const struct {
        const char* name;
        double time_s;
        LONG width, height;
    } cases[] = {{"negative time", -1, 199, 177},
                 {"not a number", std::nan(""), 199, 177},
                 {"zero width", 1, 0, 177},
                 {"negative height", 1, 199, -5},
                 {"absurd size", 1, 100000, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FAILED(g.Grab(c.time_s, c.width, c.height)));
        auto bmp = ReadBmp(g.bmp_);
        ASSERT_TRUE(bmp);
        EXPECT_EQ(FrameIndexInBitmap(*bmp), 12);
    }
    EXPECT_TRUE(FAILED(g.det_->WriteBitmapBits(1, 10, 10, nullptr)));
}

TEST(FrameGrabErrorTest, UnwritableTargetFails) {
    Grabber g(TestMovie::VideoOnly);
    EXPECT_TRUE(
        FAILED(g.det_->WriteBitmapBits(0, 10, 10, Bstr(g.folder_ + "/missing/bitmap.bmp").Get())));
    EXPECT_TRUE(FAILED(g.det_->WriteBitmapBits(0, 10, 10, Bstr(g.folder_).Get())));
    if (std::filesystem::exists("/dev/full")) {  // every write fails: disk full
        EXPECT_TRUE(FAILED(g.det_->WriteBitmapBits(0, 10, 10, Bstr("/dev/full").Get())));
    }
}

TEST(FrameGrabErrorTest, AudioOnlyMovieHasNoFrames) {
    ComPtr<IMediaDet> det;
    ASSERT_EQ(CreateMediaDet(det.Put()), S_OK);
    ASSERT_EQ(det->put_Filename(Bstr(TestMoviePath(TestMovie::AudioOnly)).Get()), S_OK);
    const std::string bmp = ::testing::TempDir() + "/audio-only.bmp";
    EXPECT_TRUE(FAILED(det->WriteBitmapBits(0, 10, 10, Bstr(bmp).Get())));
    EXPECT_FALSE(std::filesystem::exists(bmp));
}

TEST(FrameGrabTest, GrabsFromTheVideoStreamWhateverStreamIsCurrent) {
    Grabber g(TestMovie::AudioFirst);
    ASSERT_EQ(g.det_->put_CurrentStream(0), S_OK);  // the audio stream
    EXPECT_EQ(g.FrameAt(g.TimeOf(7)), 7);
}
