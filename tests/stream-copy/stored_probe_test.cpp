// A copy's probe reads from the stored frames the same facts the media detector decodes, and
// leaves every movie it cannot read them from to the detector.
#include <gtest/gtest.h>

#include "copy_movies.h"
#include "media/media_det.h"
#include "media/stream_copy/stream_copy.h"
#include "test_movies.h"

namespace {

// Runs a table of movies through ProbeStoredMovie and checks each result code against the table's
// flag. Where the probe answers S_OK, the same file goes through an IMediaDet, and length, frame
// rate and presence of sound must agree. Where S_FALSE is expected, the case ends there, with
// nothing to compare.
struct DetectedFacts {
    double length_s = 0, rate = 0;
    bool has_sound = false;
};

DetectedFacts Detect(const std::string& path) {
    DetectedFacts facts;
    IMediaDet* detector = nullptr;
    EXPECT_EQ(CreateMediaDet(&detector), S_OK);
    Bstr name(path);
    EXPECT_EQ(detector->put_Filename(name.Get()), S_OK);
    LONG streams = 0;
    detector->get_OutputStreams(&streams);
    for (LONG i = 0; i < streams; ++i) {
        detector->put_CurrentStream(i);
        // Starts at 0 for each stream, so a call that leaves it untouched cannot pass on the
        // previous stream's rate.
        double rate = 0;
        detector->get_FrameRate(&rate);
        // The first stream with a rate gives both facts, its length read while it is still
        // current; a second such stream matches neither branch.
        if (rate > 0 && facts.rate == 0) {
            facts.rate = rate;
            detector->get_StreamLength(&facts.length_s);
        } else if (rate == 0) {
            facts.has_sound = true;
        }
    }
    detector->Release();
    return facts;
}

struct ProbeCase {
    const char* name;
    // A function, so that a movie's path is asked for when its case runs, not while the table is
    // initialised.
    std::string (*path)();
    bool stored;  // the probe reads it without decoding
};

std::string Of(TestMovie movie) { return TestMoviePath(movie); }

const ProbeCase kCases[] = {
    {"Avi", [] { return Of(TestMovie::Avi); }, true},
    {"VideoOnly", [] { return Of(TestMovie::VideoOnly); }, true},
    {"AudioFirst", [] { return Of(TestMovie::AudioFirst); }, true},
    {"Ntsc", [] { return Of(TestMovie::Ntsc); }, true},
    {"DroppedFrames", [] { return Of(TestMovie::DroppedFrames); }, true},
    {"Mpeg4Sound", [] { return copy_test::CopyMoviePath(copy_test::kMpeg4Sound); }, true},
    {"Mjpeg", [] { return copy_test::CopyMoviePath(copy_test::kMjpeg); }, true},
    {"Mpeg4BFrames", [] { return copy_test::CopyMoviePath(copy_test::kMpeg4BFrames); }, false},
    {"H264BFrames", [] { return copy_test::CopyMoviePath(copy_test::kH264BFrames); }, false},
    {"Mp4H264", [] { return copy_test::CopyMoviePath(copy_test::kMp4H264); }, false},
    {"Mpeg", [] { return Of(TestMovie::Mpeg); }, false},
    {"MpegBFrames", [] { return Of(TestMovie::MpegBFrames); }, false},
    {"AudioOnly", [] { return Of(TestMovie::AudioOnly); }, false},
    {"Mp3", [] { return Of(TestMovie::Mp3); }, false},
    {"Truncated", [] { return Of(TestMovie::Truncated); }, false},
    {"RandomBytes", [] { return Of(TestMovie::RandomBytes); }, false},
};

class StoredProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(StoredProbeTest, TellsWhatTheDetectorDecodes) {
    const std::string path = GetParam().path();
    media::StoredMovieFacts stored;
    const HRESULT hr = media::ProbeStoredMovie(path, &stored);
    // S_FALSE is a success code too, so SUCCEEDED could not tell the two outcomes apart.
    ASSERT_EQ(hr, GetParam().stored ? S_OK : S_FALSE);
    if (hr != S_OK) return;
    const DetectedFacts detected = Detect(path);
    EXPECT_NEAR(stored.length_s, detected.length_s, 1e-6);
    // The cast comes before the division: as integers, 30000 / 1001 would give 29 instead of about
    // 29.97.
    EXPECT_DOUBLE_EQ(double(stored.rate_num) / stored.rate_den, detected.rate);
    EXPECT_EQ(stored.has_sound, detected.has_sound);
}

INSTANTIATE_TEST_SUITE_P(Movies, StoredProbeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredProbeTest, RefusesAMissingFile) {
    media::StoredMovieFacts stored;
    EXPECT_EQ(media::ProbeStoredMovie("/nonexistent/movie.avi", &stored), S_FALSE);
    // The null result pointer is reported ahead of the missing file, which alone gives S_FALSE.
    EXPECT_EQ(media::ProbeStoredMovie("/nonexistent/movie.avi", nullptr), E_POINTER);
}

}  // namespace
