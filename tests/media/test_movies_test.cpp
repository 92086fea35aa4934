// The test movies checked by an independent reader (ffprobe): what they hold is what their
// facts say, in that stream order, so the detector's tests stand on firm ground.
#include "test_movies.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    while (std::getline(lines, line)) {
        // MPEG-2 video has side data (buffer sizes): an empty section after the stream's line.
        if (line.empty()) continue;
        if (line.back() == ',') line.pop_back();
        ASSERT_LT(i, facts.streams.size()) << line;
        if (facts.streams[i] == StreamKind::Audio) {
            EXPECT_EQ(line.substr(0, 5), "audio") << "stream " << i;
        } else {
            EXPECT_EQ(line, "video," + std::to_string(facts.width) + "," +
                                std::to_string(facts.height) + "," + std::to_string(facts.fps_num) +
                                "/" + std::to_string(facts.fps_den))
                << "stream " << i;
        }
        ++i;
    }
    EXPECT_EQ(i, facts.streams.size());
}

INSTANTIATE_TEST_SUITE_P(Movies, TestMovieProbeTest,
                         ::testing::Values(TestMovie::Avi, TestMovie::VideoOnly,
                                           TestMovie::AudioFirst, TestMovie::AudioOnly,
                                           TestMovie::Mpeg, TestMovie::Ntsc,
                                           TestMovie::MpegStartOffset, TestMovie::MpegUntimedEnd,
                                           TestMovie::MpegBFrames, TestMovie::DroppedFrames,
                                           TestMovie::Mp3),
                         [](const auto& info) { return TestMovieName(info.param); });

/// Video frames at the end of the movie whose packets carry no presentation time, as ffprobe
/// reads them.
int UntimedFramesAtTheEnd(const std::string& path) {
    const std::string out = Capture({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                     "-show_entries", "packet=pts", "-of", "csv=p=0", path});
    std::istringstream lines(out);
    int untimed = 0;
    for (std::string line; std::getline(lines, line);) untimed = line == "N/A" ? untimed + 1 : 0;
    return untimed;
}

class VideoMovieProbeTest : public ::testing::TestWithParam<TestMovie> {};

// Both forms of program stream are real: the detector's length must not depend on which.
TEST_P(VideoMovieProbeTest, LastFramesCarryTheStatedTimestamps) {
    EXPECT_EQ(UntimedFramesAtTheEnd(TestMoviePath(GetParam())),
              TestMovieFacts(GetParam()).untimed_end);
}

INSTANTIATE_TEST_SUITE_P(Movies, VideoMovieProbeTest,
                         ::testing::Values(TestMovie::Avi, TestMovie::Mpeg,
                                           TestMovie::MpegStartOffset, TestMovie::MpegUntimedEnd,
                                           TestMovie::MpegBFrames, TestMovie::DroppedFrames),
                         [](const auto& info) { return TestMovieName(info.param); });

namespace {

/// Runs the calling thread, and the programs it starts, on its first allowed core only.
class OnOneCore {
public:
    OnOneCore() {
        sched_getaffinity(0, sizeof all_, &all_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all_)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneCore() { sched_setaffinity(0, sizeof all_, &all_); }
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;

private:
    cpu_set_t all_;
};

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// ffmpeg sizes its thread pools by the cores it may use; a fixture that came out differently
// on a smaller machine once held other timestamps and failed the tests there.
TEST(TestMovieMakingTest, FfmpegMoviesAreTheSameOnEveryCoreCount) {
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one core: nothing to compare with";
    const std::string folder = ::testing::TempDir() + "/core-count-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    for (TestMovie movie : AllTestMovies()) {
        if (!MadeWithFfmpeg(movie)) continue;
        SCOPED_TRACE(TestMovieName(movie));
        const std::string many = folder + "/many", one = folder + "/one";
        ASSERT_TRUE(MakeTestMovie(movie, many));
        {
            OnOneCore single;
            ASSERT_TRUE(MakeTestMovie(movie, one));
        }
        const std::string bytes = FileBytes(many);
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == FileBytes(one)) << "the movie depends on the core count";
    }
    std::filesystem::remove_all(folder);
}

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
