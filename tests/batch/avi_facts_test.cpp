// The quick check of a written file: what the AVI headers and index say, and the damaged files
// it must not pass.
#include "avi_facts.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_movies.h"

namespace {

// Runs ReadAviFacts on files of known content and compares the result with what is known of them.
// Sound movies must give the right frame count, rate and keyframe flags with an empty error.
// Damaged or unsuitable ones are built in memory from the test movies, written to the temporary
// folder and must give an error that names the trouble.
class AviFactsOfMovieTest : public testing::TestWithParam<TestMovie> {};

TEST_P(AviFactsOfMovieTest, CountsTheVideoFrames) {
    const MovieFacts& known = TestMovieFacts(GetParam());
    AviFacts facts = ReadAviFacts(QString::fromStdString(TestMoviePath(GetParam())));
    ASSERT_TRUE(facts.error.isEmpty()) << facts.error.toStdString();
    EXPECT_EQ(facts.video_frames, known.frames);
    EXPECT_DOUBLE_EQ(facts.video_rate, known.FrameRate());
}

// GStreamer's multiplexer, ffmpeg's with empty chunks, sound before the video, an odd rate.
INSTANTIATE_TEST_SUITE_P(Movies, AviFactsOfMovieTest,
                         testing::Values(TestMovie::Avi, TestMovie::DroppedFrames,
                                         TestMovie::AudioFirst, TestMovie::Ntsc),
                         [](const auto& info) { return TestMovieName(info.param); });

TEST(AviFactsTest, TellsWhichFramesTheIndexFlagsAsKeyframes) {
    // ffmpeg's MPEG-4 part 2 with a keyframe every 10 frames.
    const std::string path = testing::TempDir() + "avi-facts-gop10.avi";
    // The frame count, the keyframe distance and the absence of B-frames are fixed here because
    // the expected flags below follow from them.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=25 "
                           "-frames:v 25 -c:v mpeg4 -g 10 -bf 0 '" +
                           path + "'")
                              .c_str()),
              0);
    const AviFacts facts = ReadAviFacts(QString::fromStdString(path));
    ASSERT_TRUE(facts.error.isEmpty()) << facts.error.toStdString();
    // All 25 flags start false, and comparing whole vectors also checks that there is one flag per
    // frame.
    std::vector<bool> expected(25);
    expected[0] = expected[10] = expected[20] = true;
    EXPECT_EQ(facts.keyframes, expected);
}

// A file that cannot be opened gives an empty string, which the size check on the whole movie
// catches.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
    const std::string path = testing::TempDir() + "avi-facts-" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

/// The Avi movie with its video stream header's length one frame longer than its index.
std::string WithLongerHeader() {
    std::string bytes = Bytes(TestMoviePath(TestMovie::Avi));
    const size_t strh = bytes.find("strh");
    // An empty result makes the longer-header case fail, since its message would then be that of
    // an empty file.
    if (strh == std::string::npos) return {};
    // Skips the chunk's tag and size (8 bytes), then the 32 bytes of header fields that precede
    // the length.
    char* length = bytes.data() + strh + 8 + 32;
    // AVI numbers are little-endian whatever the host. The stored 75 becomes 76, while the index
    // still lists 75 frames.
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(length) + 1, length);
    return bytes;
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    const char* error;  // a part of the message
};

TEST(AviFactsTest, RefusesWhatIsNotAWholeAviWithVideo) {
    const std::string whole = Bytes(TestMoviePath(TestMovie::Avi));
    // Makes sure the movie was read and is long enough for the cuts below; `size() - 20` is
    // unsigned and would wrap on a shorter one.
    ASSERT_GT(whole.size(), 4096u);
    const DamagedCase cases[] = {
        {"cut-in-data", whole.substr(0, whole.size() / 2), "ends inside its data"},
        {"cut-in-index", whole.substr(0, whole.size() - 20), "ends inside its data"},
        {"program-stream", Bytes(TestMoviePath(TestMovie::Mpeg)), "not an AVI file"},
        {"empty", "", "not an AVI file"},
        {"sound-only", Bytes(TestMoviePath(TestMovie::AudioOnly)), "no video stream"},
        {"longer-header", WithLongerHeader(), "index holds 75 video frames, its header 76"},
    };
    for (const DamagedCase& c : cases) {
        // The case's name becomes part of the file name, so each case has a file of its own.
        AviFacts facts = ReadAviFacts(QString::fromStdString(WriteTemp(c.name, c.bytes)));
        EXPECT_TRUE(facts.error.contains(QLatin1String(c.error)))
            << c.name << ": " << facts.error.toStdString();
    }
}

TEST(AviFactsTest, NamesAFileThatCannotBeOpened) {
    AviFacts facts = ReadAviFacts(QStringLiteral("/nonexistent/clip.avi"));
    EXPECT_FALSE(facts.error.isEmpty());
}

}  // namespace
