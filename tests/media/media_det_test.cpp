// The media detector through the real GStreamer: streams, their order, types, lengths and
// rates, and files it must refuse.
#include "media/media_det.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "com/com_ptr.h"
#include "test_movies.h"

namespace {

// Each test drives a detector as a client would: create it, open a movie, select a stream, then
// query it. Type, length and rate are answered for the current stream, so the loops call
// put_CurrentStream before asking. Expected values come from the facts kept with each test movie.
// The parameterized tests run over the movies that have streams, while the single tests pin down
// refusals, replaced files, bad indexes and reference counts. Each test makes its own detector, so
// no selection or open file carries over between them.
const std::string kVideoType = "{73646976-0000-0010-8000-00AA00389B71}";
const std::string kAudioType = "{73647561-0000-0010-8000-00AA00389B71}";

ComPtr<IMediaDet> NewDetector() {
    ComPtr<IMediaDet> det;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_EQ(CreateMediaDet(det.Put()), S_OK);
    return det;
}

HRESULT OpenFile(IMediaDet* det, const std::string& path) {
    // The temporary Bstr lives until the end of the full expression, so its pointer is valid for
    // the whole call.
    return det->put_Filename(Bstr(path).Get());
}

// Leaves `stream` selected on the detector, which later queries in the same test will see.
std::string TypeOf(IMediaDet* det, LONG stream) {
    EXPECT_EQ(det->put_CurrentStream(stream), S_OK);
    Bstr type;
    EXPECT_EQ(det->get_StreamTypeB(type.Put()), S_OK);
    return type.Utf8();
}

std::vector<TestMovie> ReadableMovies() {
    std::vector<TestMovie> v;
    for (TestMovie m : AllTestMovies())
        if (!TestMovieFacts(m).streams.empty()) v.push_back(m);
    return v;
}

// Container timestamps and MP3 padding leave audio lengths a little off the video's.
constexpr double kAudioLengthTolerance_s = 0.25;
// The video stream's length is what its frames span; the Mpeg movie's encoder gives its
// frames timestamps a little off the frame rate's grid.
double LengthTolerance_s(TestMovie m) { return m == TestMovie::Mpeg ? 1e-4 : 1e-6; }

}  // namespace

class ReadableMovieTest : public ::testing::TestWithParam<TestMovie> {};

TEST_P(ReadableMovieTest, ReportsStreamsInContainerOrder) {
    const MovieFacts& facts = TestMovieFacts(GetParam());
    ComPtr<IMediaDet> det = NewDetector();
    ASSERT_EQ(OpenFile(det.Get(), TestMoviePath(GetParam())), S_OK);
    LONG count = -1;
    ASSERT_EQ(det->get_OutputStreams(&count), S_OK);
    // Fatal on a mismatch, because the loop below uses the detector's count to index the expected
    // streams.
    ASSERT_EQ(count, LONG(facts.streams.size()));
    for (LONG i = 0; i < count; ++i)
        EXPECT_EQ(TypeOf(det.Get(), i),
                  facts.streams[size_t(i)] == StreamKind::Video ? kVideoType : kAudioType)
            << "stream " << i;
}

TEST_P(ReadableMovieTest, ReportsLengthAndRateOfEachStream) {
    const MovieFacts& facts = TestMovieFacts(GetParam());
    ComPtr<IMediaDet> det = NewDetector();
    ASSERT_EQ(OpenFile(det.Get(), TestMoviePath(GetParam())), S_OK);
    for (size_t i = 0; i < facts.streams.size(); ++i) {
        SCOPED_TRACE("stream " + std::to_string(i));
        ASSERT_EQ(det->put_CurrentStream(LONG(i)), S_OK);
        // Neither value can be a right answer, so a getter that returns S_OK without writing its
        // result is caught.
        double length_s = -1, rate = -1;
        ASSERT_EQ(det->get_StreamLength(&length_s), S_OK);
        ASSERT_EQ(det->get_FrameRate(&rate), S_OK);
        if (facts.streams[i] == StreamKind::Video) {
            EXPECT_NEAR(length_s, facts.VideoLength_s(), LengthTolerance_s(GetParam()));
            EXPECT_DOUBLE_EQ(rate, facts.FrameRate());
        } else {
            EXPECT_EQ(rate, 0.0);
            // A movie's sound is expected to last as long as its picture; only a movie without
            // video is measured against its own sound length.
            const double expected_s = facts.HasVideo() ? facts.VideoLength_s() : facts.sound_s;
            EXPECT_NEAR(length_s, expected_s, kAudioLengthTolerance_s);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, ReadableMovieTest, ::testing::ValuesIn(ReadableMovies()),
                         [](const auto& info) { return TestMovieName(info.param); });

// A program stream stamps only the first frame that starts in each packet, so its last frames
// may carry no timestamp; they still count, in showing order where frames are reordered.
TEST(MediaDetTest, ProgramStreamLengthCountsFramesWithoutTimestamps) {
    for (TestMovie movie :
         {TestMovie::MpegStartOffset, TestMovie::MpegUntimedEnd, TestMovie::MpegBFrames}) {
        SCOPED_TRACE(TestMovieName(movie));
        const MovieFacts& facts = TestMovieFacts(movie);
        ComPtr<IMediaDet> det = NewDetector();
        ASSERT_EQ(OpenFile(det.Get(), TestMoviePath(movie)), S_OK);
        ASSERT_EQ(det->put_CurrentStream(1), S_OK);  // the sound comes first
        double length_s = 0;
        ASSERT_EQ(det->get_StreamLength(&length_s), S_OK);
        // The tolerance is far below one frame, so a single uncounted frame fails: at 25 frames a
        // second it would shorten the length by 0.04 s.
        EXPECT_NEAR(length_s, facts.VideoLength_s(), 1e-6);
    }
}

TEST(MediaDetTest, NtscRateIsTheExactFraction) {
    ComPtr<IMediaDet> det = NewDetector();
    ASSERT_EQ(OpenFile(det.Get(), TestMoviePath(TestMovie::Ntsc)), S_OK);
    double rate = 0;
    // No stream is selected first, so this also relies on the video stream being current right
    // after opening.
    ASSERT_EQ(det->get_FrameRate(&rate), S_OK);
    // The fraction is about 29.97003, so a rate rounded to 29.97 would fail.
    EXPECT_DOUBLE_EQ(rate, 30000.0 / 1001.0);
}

TEST(MediaDetTest, RefusesFilesItCannotRead) {
    const std::string folder = ::testing::TempDir();
    struct Case {
        std::string name;
        std::string path;
    };
    std::vector<Case> cases = {
        {"empty", TestMoviePath(TestMovie::Empty)},
        {"truncated", TestMoviePath(TestMovie::Truncated)},
        {"random bytes", TestMoviePath(TestMovie::RandomBytes)},
        {"missing", folder + "/no-such-movie.avi"},
        {"folder", folder},
        {"empty name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new detector for each case, so that a refusal can't be the after-effect of an earlier
        // one.
        ComPtr<IMediaDet> det = NewDetector();
        EXPECT_TRUE(FAILED(OpenFile(det.Get(), c.path)));
        LONG count = -1;
        EXPECT_TRUE(FAILED(det->get_OutputStreams(&count)));
        // The failing call must still overwrite the -1 with zero, so a caller that ignores the
        // result code sees no streams.
        EXPECT_EQ(count, 0);
    }
}

TEST(MediaDetTest, RefusesFileWithoutReadPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = ::testing::TempDir() + "/unreadable.avi";
    // Works on a copy, so the shared test movie keeps its permissions.
    std::filesystem::copy_file(TestMoviePath(TestMovie::Avi), path,
                               std::filesystem::copy_options::overwrite_existing);
    chmod(path.c_str(), 0);
    ComPtr<IMediaDet> det = NewDetector();
    // The other refusals accept any failure code; a permission problem must be reported as exactly
    // this one.
    EXPECT_EQ(OpenFile(det.Get(), path), E_ACCESSDENIED);
    // Removing a file needs write permission on its folder, not on the file, so mode 0 doesn't get
    // in the way.
    std::filesystem::remove(path);
}

TEST(MediaDetTest, DetectorWithoutFileAnswersNothing) {
    ComPtr<IMediaDet> det = NewDetector();
    LONG count = -1;
    double value = -1;
    Bstr type;
    EXPECT_TRUE(FAILED(det->get_OutputStreams(&count)));
    EXPECT_TRUE(FAILED(det->put_CurrentStream(0)));
    EXPECT_TRUE(FAILED(det->get_StreamTypeB(type.Put())));
    EXPECT_TRUE(type.IsNull());
    EXPECT_TRUE(FAILED(det->get_StreamLength(&value)));
    EXPECT_TRUE(
        FAILED(det->WriteBitmapBits(0, 10, 10, Bstr(::testing::TempDir() + "/never.bmp").Get())));
    EXPECT_FALSE(std::filesystem::exists(::testing::TempDir() + "/never.bmp"));
}

TEST(MediaDetTest, StreamIndexMustExist) {
    ComPtr<IMediaDet> det = NewDetector();
    ASSERT_EQ(OpenFile(det.Get(), TestMoviePath(TestMovie::Avi)), S_OK);
    // This movie has streams 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(det->put_CurrentStream(2), E_INVALIDARG);
    EXPECT_EQ(det->put_CurrentStream(-1), E_INVALIDARG);
    EXPECT_EQ(TypeOf(det.Get(), 1), kAudioType);  // the last good choice still holds
}

TEST(MediaDetTest, NextFileReplacesThePreviousOne) {
    ComPtr<IMediaDet> det = NewDetector();
    LONG count = 0;
    ASSERT_EQ(OpenFile(det.Get(), TestMoviePath(TestMovie::Avi)), S_OK);
    ASSERT_EQ(OpenFile(det.Get(), TestMoviePath(TestMovie::VideoOnly)), S_OK);
    ASSERT_EQ(det->get_OutputStreams(&count), S_OK);
    // One stream, not three: the second file's streams take the place of the first's and are not
    // added to them.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(FAILED(OpenFile(det.Get(), TestMoviePath(TestMovie::RandomBytes))));
    // A failed open also drops the file that was open before, so the detector no longer answers
    // for the video-only movie.
    EXPECT_TRUE(FAILED(det->get_OutputStreams(&count)));
}

TEST(MediaDetTest, AnswersOnlyItsOwnInterfaces) {
    ComPtr<IMediaDet> det = NewDetector();
    // Starts as a non-null value so that the check below proves a refused query clears the
    // pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(det->QueryInterface(MakeGuid("00000001-0000-0000-C000-000000000046"), &p),
              E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(det->QueryInterface(IID_IUnknown, &p), S_OK);
    // COM identity rule: asking an object for IUnknown must give the same pointer through
    // whichever interface it is asked.
    EXPECT_EQ(static_cast<IUnknown*>(p), static_cast<IUnknown*>(det.Get()));
    // The successful query added a reference; giving it back leaves only the one held by `det`.
    EXPECT_EQ(static_cast<IUnknown*>(p)->Release(), 1u);
    // Detach hands over the last reference without releasing it, so the Release below is the only
    // one and its count of 0 shows nothing leaked a reference.
    IMediaDet* raw = det.Detach();
    EXPECT_EQ(raw->Release(), 0u);
}
