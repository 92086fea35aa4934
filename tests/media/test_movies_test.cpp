// The test movies checked by an independent reader (ffprobe): what they hold is what their
// facts say, in that stream order, so the detector's tests stand on firm ground.
#include "test_movies.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <sstream>

namespace {

/// Output of a program run without a shell; empty when it fails.
std::string Capture(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

}  // namespace

class TestMovieProbeTest : public ::testing::TestWithParam<TestMovie> {};

TEST_P(TestMovieProbeTest, IndependentReaderSeesTheStatedStreams) {
    const MovieFacts& facts = TestMovieFacts(GetParam());
    const std::string out = Capture({"ffprobe", "-v", "error", "-show_entries",
                                     "stream=codec_type,width,height,r_frame_rate", "-of",
                                     "csv=p=0", TestMoviePath(GetParam())});
    ASSERT_FALSE(out.empty()) << "ffprobe could not read the movie";
    std::istringstream lines(out);
    std::string line;
    size_t i = 0;
    for (; std::getline(lines, line); ++i) {
        ASSERT_LT(i, facts.streams.size()) << line;
        if (facts.streams[i] == StreamKind::Audio) {
            EXPECT_EQ(line.substr(0, 5), "audio") << "stream " << i;
        } else {
            EXPECT_EQ(line, "video," + std::to_string(facts.width) + "," +
                                std::to_string(facts.height) + "," + std::to_string(facts.fps_num) +
                                "/" + std::to_string(facts.fps_den))
                << "stream " << i;
        }
    }
    EXPECT_EQ(i, facts.streams.size());
}

INSTANTIATE_TEST_SUITE_P(Movies, TestMovieProbeTest,
                         ::testing::Values(TestMovie::Avi, TestMovie::VideoOnly,
                                           TestMovie::AudioFirst, TestMovie::AudioOnly,
                                           TestMovie::Mpeg, TestMovie::Ntsc,
                                           TestMovie::MpegStartOffset, TestMovie::DroppedFrames,
                                           TestMovie::Mp3),
                         [](const auto& info) { return TestMovieName(info.param); });

TEST(FramePictureTest, ReadsBackEveryDrawnIndexAndRefusesDamagedPictures) {
    const int w = 37, h = 29, stride = w * 3 + 1;
    std::vector<uint8_t> rgb(size_t(stride) * h);
    for (int index : {0, 1, 5, 1000, 4095}) {
        DrawFramePicture(index, rgb.data(), w, h, stride);
        EXPECT_EQ(FrameIndexInPicture(rgb.data(), w, h, stride), index);
    }
    // Upside down: the marker row is at the bottom.
    std::vector<uint8_t> flipped(rgb.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&rgb[size_t(y) * stride], stride, &flipped[size_t(h - 1 - y) * stride]);
    EXPECT_EQ(FrameIndexInPicture(flipped.data(), w, h, stride), -1);
    // Red and blue swapped.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::swap(rgb[size_t(y) * stride + x * 3], rgb[size_t(y) * stride + x * 3 + 2]);
    EXPECT_EQ(FrameIndexInPicture(rgb.data(), w, h, stride), -1);
}
