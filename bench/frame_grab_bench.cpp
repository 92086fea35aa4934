// Frame grab speed: the detector's grab at random times and of the next frame, each beside
// the reference `ffmpeg -ss T -i F -frames:v 1` run on the same times in the same run; and
// opening a movie up to its first frame, beside `ffprobe -show_streams`; and the first open
// in a fresh process (plugins not yet loaded), with and without the start-up warm-up, beside
// the same ffprobe figure.
//
// The movie: 640 x 480, 25 fps MPEG-4 ASP in AVI, a keyframe every 250 frames, 60 s, made
// once with GStreamer and cached beside the test movies. Each benchmark reports the median
// of its grabs as "median_ms".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "media/media_det.h"
#include "media/warm_up.h"
#include "movie_maker.h"

extern char** environ;

namespace {

constexpr int kFps = 25;
constexpr int kFrames = 60 * kFps;
constexpr LONG kWidth = 199;  // the selected panel's bitmap
constexpr LONG kHeight = 177;
constexpr int kGrabs = 60;

const std::string& BenchMovie() {
    static const std::string path =
        CachedFile("bench-640x480-mpeg4-gop250-v1.avi", [](const std::string& p) {
            return RunLaunchLine("videotestsrc pattern=smpte horizontal-speed=3 num-buffers=" +
                                     std::to_string(kFrames) +
                                     " ! video/x-raw,width=640,height=480,framerate=25/1"
                                     " ! timeoverlay font-desc=\"Sans 40\" ! videoconvert"
                                     " ! avenc_mpeg4 bitrate=2000000 gop-size=250 max-bframes=0"
                                     " ! avimux ! filesink name=sink",
                                 p, 600);
        });
    return path;
}

std::string BitmapPath(const char* name) {
    return TestMovieFolder() + "/bench-" + name + "-" + std::to_string(getpid()) + ".bmp";
}

/// Random frame times, the same in every benchmark of the run.
const std::vector<double>& RandomTimes() {
    static const std::vector<double> times = [] {
        std::mt19937 random(4711);
        std::uniform_int_distribution<int> frame(0, kFrames - 1);
        std::vector<double> t(kGrabs);
        for (double& v : t) v = frame(random) / double(kFps);
        return t;
    }();
    return times;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()      ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

ComPtr<IMediaDet> OpenDetector() {
    ComPtr<IMediaDet> det;
    if (FAILED(CreateMediaDet(det.Put())) || FAILED(det->put_Filename(Bstr(BenchMovie()).Get())))
        return {};
    return det;
}

/// Times one grab per iteration; `time_of(i)` gives the i-th grab's media time.
template <typename Grab>
void RunGrabs(benchmark::State& state, Grab&& grab) {
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!grab(i++)) {
            state.SkipWithError("grab failed");
            break;
        }
        const double elapsed = Seconds(start);
        samples.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    state.counters["median_ms"] = Median(samples) * 1000;
}

/// Runs a program with these arguments, its output discarded; true when it exits with 0.
bool RunTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunFfmpeg(double time_s, const std::string& out) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", time_s);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    return RunTool({"ffmpeg", "-v", "error", "-y", "-ss", t, "-i", BenchMovie(), "-frames:v", "1",
                    "-s", size, out});
}

void BM_RandomGrab(benchmark::State& state) {
    ComPtr<IMediaDet> det = OpenDetector();
    if (!det) return state.SkipWithError("cannot open the movie");
    const Bstr out(BitmapPath("random"));
    RunGrabs(state, [&](int i) {
        return SUCCEEDED(
            det->WriteBitmapBits(RandomTimes()[i % kGrabs], kWidth, kHeight, out.Get()));
    });
}

void BM_RandomGrabFfmpeg(benchmark::State& state) {
    const std::string out = BitmapPath("ffmpeg-random");
    RunGrabs(state, [&](int i) { return RunFfmpeg(RandomTimes()[i % kGrabs], out); });
}

// Step-through: from a random place, frame after frame. The first grab of each run of
// frames seeks and is not counted.
constexpr int kRunFrames = 30;

void BM_NextFrameGrab(benchmark::State& state) {
    ComPtr<IMediaDet> det = OpenDetector();
    if (!det) return state.SkipWithError("cannot open the movie");
    const Bstr out(BitmapPath("next"));
    std::vector<double> samples;
    int grab = 0;
    for (auto _ : state) {
        const int run = grab / kRunFrames, step = grab % kRunFrames;
        const int first = int(RandomTimes()[run % kGrabs] * kFps) % (kFrames - kRunFrames - 1);
        if (step == 0) det->WriteBitmapBits(first / double(kFps), kWidth, kHeight, out.Get());
        const auto start = std::chrono::steady_clock::now();
        if (FAILED(det->WriteBitmapBits((first + step + 1) / double(kFps), kWidth, kHeight,
                                        out.Get())))
            return state.SkipWithError("grab failed");
        const double elapsed = Seconds(start);
        samples.push_back(elapsed);
        state.SetIterationTime(elapsed);
        ++grab;
    }
    state.counters["median_ms"] = Median(samples) * 1000;
}

void BM_NextFrameGrabFfmpeg(benchmark::State& state) {
    const std::string out = BitmapPath("ffmpeg-next");
    const int first = int(RandomTimes()[0] * kFps) % (kFrames - kRunFrames - 1);
    RunGrabs(state, [&](int i) { return RunFfmpeg((first + 1 + i) / double(kFps), out); });
}

bool OpenAsTheOpenCommandDoes() {
    const Bstr out(BitmapPath("open"));
    ComPtr<IMediaDet> det = OpenDetector();
    LONG streams = 0;
    if (!det || FAILED(det->get_OutputStreams(&streams))) return false;
    for (LONG i = 0; i < streams; ++i) {
        Bstr type;
        double length_s = 0, rate = 0;
        det->put_CurrentStream(i);
        det->get_StreamTypeB(type.Put());
        det->get_StreamLength(&length_s);
        det->get_FrameRate(&rate);
    }
    return SUCCEEDED(det->WriteBitmapBits(0, kWidth, kHeight, out.Get()));
}

// Opening as the Open command does: a new detector on the file, every stream's type, length
// and rate, then the first frame.
void BM_OpenToFirstFrame(benchmark::State& state) {
    RunGrabs(state, [&](int) { return OpenAsTheOpenCommandDoes(); });
}

constexpr const char* kFirstOpenFlag = "--first-open-child=";

/// In a child process: optionally the warm-up (as the splash time allows it to finish), then
/// one timed open; prints the milliseconds, or nothing on failure.
int FirstOpenChild(const std::string& mode) {
    BenchMovie();  // made (or found) before the clock starts
    if (mode == "warm") {
        StartMediaWarmUp();
        FinishMediaWarmUp();
    }
    const auto start = std::chrono::steady_clock::now();
    if (!OpenAsTheOpenCommandDoes()) return 1;
    std::printf("%.3f\n", Seconds(start) * 1000);
    return 0;
}

/// Runs this program as a first-open child; its figure in seconds, or a negative number.
double RunFirstOpenChild(const char* mode) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::string self = "/proc/self/exe", flag = std::string(kFirstOpenFlag) + mode;
    char* argv[] = {self.data(), flag.data(), nullptr};
    posix_spawn_file_actions_t to_pipe;
    posix_spawn_file_actions_init(&to_pipe);
    posix_spawn_file_actions_adddup2(&to_pipe, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&to_pipe, fds[0]);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &to_pipe, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&to_pipe);
    close(fds[1]);
    std::string out;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(fds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return -1;
    return std::atof(out.c_str()) / 1000;
}

/// The first open of a fresh process, the process start not counted.
void FirstOpen(benchmark::State& state, const char* mode) {
    std::vector<double> samples;
    for (auto _ : state) {
        const double elapsed = RunFirstOpenChild(mode);
        if (elapsed < 0) return state.SkipWithError("first open failed");
        samples.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    state.counters["median_ms"] = Median(samples) * 1000;
}

void BM_FirstOpenCold(benchmark::State& state) { FirstOpen(state, "cold"); }
void BM_FirstOpenWarmedUp(benchmark::State& state) { FirstOpen(state, "warm"); }

void BM_OpenFfprobe(benchmark::State& state) {
    RunGrabs(state, [&](int) {
        return RunTool({"ffprobe", "-v", "error", "-show_streams", BenchMovie()});
    });
}

}  // namespace

BENCHMARK(BM_OpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenFfprobe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstOpenCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstOpenWarmedUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RandomGrab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kGrabs);
BENCHMARK(BM_RandomGrabFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kGrabs);
BENCHMARK(BM_NextFrameGrab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK(BM_NextFrameGrabFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]).rfind(kFirstOpenFlag, 0) == 0)
        return FirstOpenChild(argv[1] + std::strlen(kFirstOpenFlag));
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "movie: %s\n", BenchMovie().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
