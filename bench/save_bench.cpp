// Saving speed and memory: 30 s of a 60 s, 640 x 480, 25 fps MPEG-4 movie with MP3 sound,
// saved through the timeline, the render engine, the writer filters and (for the compressed
// case) Trellon's compressor insertion, each beside ffmpeg doing the same range in the same
// run. Both sides run as whole child processes, so their times include start-up and their
// peak memory is the child's maximum resident size.
//
// Counters: ours_s, ffmpeg_s (median of the iterations), ratio = ours / ffmpeg, and the peak
// resident size of each child in MiB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "codec-component/trellon.h"
#include "com/activation.h"
#include "com/bstr.h"
#include "movie_maker.h"
#include "render-recipe/render_recipe.h"

namespace {

// Times a save by starting each side as a child process and waiting for it to end. This program is
// also its own child: main looks for "--save" before the benchmark library sees the arguments, and
// SaveInThisProcess then does one save and returns its exit code. In the parent, Save runs a pair
// of children per iteration through RunChild and turns their figures into counters. Both sides
// take the range from kStart and kLength and the input from BenchMovie, so these must stay shared
// for the ratio to mean anything.
constexpr double kStart = 15, kLength = 30;
constexpr const char* kVideoCodec = "avenc_msmpeg4";
constexpr const char* kAudioCodec = "lamemp3enc";

// Where the saves are written: the test movies' folder on disk, or memory (/dev/shm), where
// the disk's write-back, which swings from run to run, plays no part.
enum class Target { Disk, Memory };

std::string OutPath(const char* name, Target target) {
    const std::string folder = target == Target::Memory ? "/dev/shm" : TestMovieFolder();
    return folder + "/bench-save-" + name + "-" + std::to_string(getpid()) + ".avi";
}

// A child that could not be started leaves the defaults: zero figures and ok false.
struct ChildRun {
    double seconds = 0;
    double peak_mib = 0;
    bool ok = false;
};

ChildRun RunChild(const std::vector<std::string>& args) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = SpawnQuiet(args);
    ChildRun run;
    if (pid < 0) return run;
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and fills in the usage of that child, so one side's peak does not
    // mix with the other's.
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB: 204800 becomes 200 MiB.
    run.peak_mib = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::vector<std::string> FfmpegArgs(bool compressed, const std::string& out) {
    // Placed before -i, -ss and -t act on the input: ffmpeg seeks to 15 s and reads 30 s from
    // there.
    std::vector<std::string> args = {"ffmpeg", "-v",
                                     "error",  "-y",
                                     "-ss",    std::to_string(kStart),
                                     "-t",     std::to_string(kLength),
                                     "-i",     BenchMovie()};
    std::vector<std::string> codecs =
        compressed ? std::vector<std::string>{"-c:v", "msmpeg4", "-c:a", "libmp3lame"}
                   : std::vector<std::string>{"-c:v",  "rawvideo", "-pix_fmt",
                                              "bgr24", "-c:a",     "pcm_s16le"};
    // ffmpeg applies codec options to the next file named, so they have to stand between the input
    // and the output path.
    args.insert(args.end(), codecs.begin(), codecs.end());
    args.push_back(out);
    return args;
}

void Save(benchmark::State& state, bool compressed, Target target = Target::Disk) {
    const std::string movie = BenchMovie();
    std::vector<double> ours, theirs;
    double ours_peak = 0, theirs_peak = 0;
    bool theirs_first = true;
    for (auto _ : state) {
        // Each side starts on a clean disk: without the file the last iteration left (up to
        // 690 MB to truncate) and with nothing of the other's left to write back; and the
        // sides take turns at going first.
        std::remove(OutPath("ffmpeg", target).c_str());
        std::remove(OutPath("ours", target).c_str());
        const auto theirs_run = [&] {
            sync();
            return RunChild(FfmpegArgs(compressed, OutPath("ffmpeg", target)));
        };
        const auto ours_run = [&] {
            sync();
            return RunChild({SelfPath(), "--save", compressed ? "compressed" : "plain",
                             OutPath("ours", target)});
        };
        ChildRun reference, run;
        if (theirs_first) {
            reference = theirs_run();
            run = ours_run();
        } else {
            run = ours_run();
            reference = theirs_run();
        }
        theirs_first = !theirs_first;
        if (!reference.ok || !run.ok) {
            state.SkipWithError("a save failed");
            break;
        }
        theirs.push_back(reference.seconds);
        ours.push_back(run.seconds);
        theirs_peak = std::max(theirs_peak, reference.peak_mib);
        ours_peak = std::max(ours_peak, run.peak_mib);
        state.SetIterationTime(run.seconds);
    }
    state.counters["ours_s"] = Median(ours);
    state.counters["ffmpeg_s"] = Median(theirs);
    state.counters["ratio"] = Median(theirs) > 0 ? Median(ours) / Median(theirs) : 0;
    state.counters["ours_peak_MiB"] = ours_peak;
    state.counters["ffmpeg_peak_MiB"] = theirs_peak;
    std::remove(OutPath("ffmpeg", target).c_str());
    std::remove(OutPath("ours", target).c_str());
}

void BM_SaveMsMpeg4Mp3(benchmark::State& state) { Save(state, true); }
void BM_SaveUncompressed(benchmark::State& state) { Save(state, false); }
void BM_SaveUncompressedInMemory(benchmark::State& state) { Save(state, false, Target::Memory); }
BENCHMARK(BM_SaveMsMpeg4Mp3)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUncompressed)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUncompressedInMemory)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

template <typename T>
HRESULT Make(const CLSID& clsid, ComPtr<T>& out) {
    // PutVoid drops the pointer's type, so the interface asked for has to be T's own.
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, T::iid, out.PutVoid());
}

std::string Moniker(const char* category, const char* factory) {
    return std::string("@device:cm:") + category + "\\" + factory;
}

// The child: the save as the program does it, without the window. 0 when the file is written.
int SaveInThisProcess(bool compressed, const std::string& out) {
    ComPtr<IAMTimeline> timeline;
    ComPtr<IRenderEngine> engine;
    Make(CLSID_AMTimeline, timeline);
    Make(CLSID_SmartRenderEngine, engine);
    Bstr target(out);
    // Start, length and end: 15, 30 and 45 s.
    const ClipTimes times{kStart, kLength, kStart + kLength};
    const QString source = QString::fromStdString(BenchMovie());
    GroupNodes video, audio;
    if (FAILED(BuildGroup(timeline.Get(), 0, times, source, video)) ||
        FAILED(BuildGroup(timeline.Get(), 1, times, source, audio)))
        return 1;
    video.group->SetRecompFormatFromSource(audio.source.Get());
    engine->SetTimelineObject(timeline.Get());
    // The engine needs its timeline before this call, and the graph fetched below is the one it
    // builds here.
    if (FAILED(engine->ConnectFrontEnd())) return 2;
    ComPtr<IGraphBuilder> graph;
    engine->GetFilterGraph(graph.Put());
    auto control = graph.As<IMediaControl>(IMediaControl::iid);
    // The writer filters go in before the group pins are rendered, so that they are already in the
    // graph at that point.
    AddWriterFilters(control.Get(), target.Get());
    RenderGroupPins(engine.Get(), timeline.Get());
    if (compressed) {
        ComPtr<ITrellonObj> trellon;
        Make(CLSID_Trellon, trellon);
        Bstr video_id(Moniker("{33D9A760-90C8-11D0-BD43-00A0C911CE86}", kVideoCodec));
        Bstr audio_id(Moniker("{33D9A761-90C8-11D0-BD43-00A0C911CE86}", kAudioCodec));
        // Starts as an error, so a call that returns without setting it ends in exit code 4 and
        // does not pass for success.
        tagTrellonError result = tlErrorGeneric;
        if (!trellon) return 3;
        trellon->InsertCompressorIntoRenderedGraph(graph.Get(), video_id.Get(), audio_id.Get(),
                                                   &result);
        if (result != tlErrorNoError) return 4;
    }
    if (FAILED(control->Run())) return 5;
    LONG code = 0;
    // Waits without a time limit. The code tells which event ended the run, and anything but
    // EC_COMPLETE, such as an abort, makes the exit code 6.
    graph.As<IMediaEvent>(IMediaEvent::iid)->WaitForCompletion(INFINITE_WAIT, &code);
    control->Stop();
    engine->ScrapIt();
    return code == EC_COMPLETE ? 0 : 6;
}

}  // namespace

int main(int argc, char** argv) {
    // The child form has exactly three arguments after the program: the flag, the mode and the
    // output path. Any mode other than "compressed" saves uncompressed.
    if (argc == 4 && std::strcmp(argv[1], "--save") == 0)
        return SaveInThisProcess(std::strcmp(argv[2], "compressed") == 0, argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
