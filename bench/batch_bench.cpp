// Batch cutting speed: ten 30 s cuts (15 s to 45 s) of the 60 s, 640 x 480, 25 fps MPEG-4 movie
// with MP3 sound, re-encoded to MS-MPEG-4 v3 and MP3, by one QvBatch run with --jobs 4 beside
// ten ffmpeg runs of the same cuts started four at a time, in the same run. And the fixed cost
// of a cut: one frame (at 30 s) uncompressed, QvBatch beside ffmpeg, in turns. And smart
// copy (--video copy --audio copy) of 30 s: from a keyframe (frame 251) beside ffmpeg's copy of
// the same range, and from mid-GOP (frame 375, 15 s) beside ffmpeg's re-encode of it, since
// ffmpeg's copy snaps to a keyframe and so is not frame-exact. Beside the one-frame cut, the
// same cut by a plain GStreamer pipeline, as the floor the framework sets. The movie stores a
// keyframe every 250 frames; as ffmpeg's AVI muxer leaves frame 1 out (an empty chunk), they are
// frames 0, 251, 501 and so on.
//
// Counters: ours_s, ffmpeg_s (median over the iterations, whole batch), ratio = ours / ffmpeg.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "movie_maker.h"

namespace {

constexpr int kCuts = 10, kParallel = 4;

bool Succeeded(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The inputs: ten links to the movie, so each cut has its own name.
std::vector<std::string> Inputs(const std::string& dir) {
    std::vector<std::string> inputs;
    for (int i = 0; i < kCuts; ++i) {
        std::string link = dir + "/in" + std::to_string(i) + ".avi";
        std::filesystem::remove(link);
        std::filesystem::create_symlink(BenchMovie(), link);
        inputs.push_back(link);
    }
    return inputs;
}

// Ten ffmpeg runs, never more than four at once.
bool FfmpegBatch(const std::vector<std::string>& inputs, const std::string& out_dir) {
    std::vector<pid_t> running;
    bool ok = true;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (running.size() == kParallel) {
            ok = Succeeded(running.front()) && ok;
            running.erase(running.begin());
        }
        running.push_back(SpawnQuiet({"ffmpeg", "-v", "error", "-y", "-ss", "15", "-t", "30", "-i",
                                      inputs[i], "-c:v", "msmpeg4", "-c:a", "libmp3lame",
                                      out_dir + "/ff" + std::to_string(i) + ".avi"}));
    }
    for (pid_t pid : running) ok = Succeeded(pid) && ok;
    return ok;
}

bool QvBatchRun(const std::vector<std::string>& inputs, const std::string& out_dir) {
    std::vector<std::string> args = {QVBATCH_PATH, "--quiet",      "--force",       "--jobs",
                                     "4",          "--start",      "15s",           "--end",
                                     "45s",        "--video",      "avenc_msmpeg4", "--audio",
                                     "lamemp3enc", "--output-dir", out_dir};
    args.insert(args.end(), inputs.begin(), inputs.end());
    return Succeeded(SpawnQuiet(args));
}

template <typename F>
double Seconds(F&& run, bool& ok) {
    auto start = std::chrono::steady_clock::now();
    ok = run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Runs ffmpeg's side and ours in turns, one pair an iteration, and reports their medians.
template <typename Theirs, typename Ours>
void RunPaired(benchmark::State& state, Theirs&& theirs_run, Ours&& ours_run) {
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        bool ffmpeg_ok = false, ours_ok = false;
        theirs.push_back(Seconds(theirs_run, ffmpeg_ok));
        ours.push_back(Seconds(ours_run, ours_ok));
        if (!ffmpeg_ok || !ours_ok) {
            state.SkipWithError("a cut failed");
            break;
        }
        state.SetIterationTime(ours.back());
    }
    state.counters["ours_s"] = Median(ours);
    state.counters["ffmpeg_s"] = Median(theirs);
    state.counters["ratio"] = Median(theirs) > 0 ? Median(ours) / Median(theirs) : 0;
}

void BM_TenCutsFourAtATime(benchmark::State& state) {
    std::string dir = TestMovieFolder() + "/bench-batch-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::vector<std::string> inputs = Inputs(dir);
    RunPaired(
        state, [&] { return FfmpegBatch(inputs, dir); }, [&] { return QvBatchRun(inputs, dir); });
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_TenCutsFourAtATime)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ffmpeg's cut of the one frame at 30 s, uncompressed.
bool FfmpegOneFrame(const std::string& out) {
    return Succeeded(
        SpawnQuiet({"ffmpeg", "-v", "error", "-y", "-ss", "30", "-t", "0.04", "-i", BenchMovie(),
                    "-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le", out}));
}

// The one frame at 30 s cut by the command `ours` makes for an output path, beside ffmpeg.
template <typename Command>
void OneFrameBeside(benchmark::State& state, const std::string& name, Command ours) {
    const std::string dir = TestMovieFolder() + "/bench-" + name + "-" + std::to_string(getpid());
    const std::string ours_out = dir + ".avi", theirs_out = dir + "-ff.avi";
    RunPaired(
        state, [&] { return FfmpegOneFrame(theirs_out); },
        [&] { return Succeeded(SpawnQuiet(ours(ours_out))); });
    std::filesystem::remove(ours_out);
    std::filesystem::remove(theirs_out);
}

void BM_OneFrameCut(benchmark::State& state) {
    OneFrameBeside(state, "one", [](const std::string& out) {
        return std::vector<std::string>{QVBATCH_PATH, "--quiet",   "--force", "--start",
                                        "750",        "--end",     "751",     "-o",
                                        out,          BenchMovie()};
    });
}

BENCHMARK(BM_OneFrameCut)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The child: the same one-frame cut by a plain GStreamer pipeline, with none of the frame
// rule, the probe, the type finding or the check: what the framework itself needs for the
// job. 0 when written.
int PlainPipelineCut(const char* movie, const char* out) {
    gst_init(nullptr, nullptr);
    // The bench movie's own decoders, as a tool for this one kind of file would pick them.
    const std::string description =
        std::string("filesrc location=\"") + movie + "\" ! avidemux name=d d.video_0 ! queue ! " +
        "avdec_mpeg4 max-threads=1 ! videoconvert ! video/x-raw,format=BGR ! queue ! " +
        "avimux name=m ! filesink location=\"" + out + "\" d.audio_0 ! queue ! mpegaudioparse ! " +
        "avdec_mp3 ! audioconvert ! audio/x-raw,format=S16LE ! queue ! m.";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return 1;
    GstBus* bus = gst_element_get_bus(pipeline);
    const auto wait = [bus](GstMessageType type) {
        GstMessage* m = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                                   GstMessageType(type | GST_MESSAGE_ERROR));
        const bool ok = m && GST_MESSAGE_TYPE(m) == type;
        if (m) gst_message_unref(m);
        return ok;
    };
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    bool ok = wait(GST_MESSAGE_ASYNC_DONE) &&
              gst_element_seek(pipeline, 1.0, GST_FORMAT_TIME,
                               GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                               GST_SEEK_TYPE_SET, 30 * GST_SECOND, GST_SEEK_TYPE_SET,
                               30 * GST_SECOND + 40 * GST_MSECOND);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    ok = ok && wait(GST_MESSAGE_EOS);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return ok ? 0 : 2;
}

// The floor under the one-frame cut: a plain GStreamer pipeline beside ffmpeg, in turns.
void BM_OneFramePlainPipeline(benchmark::State& state) {
    OneFrameBeside(state, "plain", [](const std::string& out) {
        return std::vector<std::string>{SelfPath(), "--plain-cut", BenchMovie(), out};
    });
}

BENCHMARK(BM_OneFramePlainPipeline)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// 30 s from frame `first` copied by QvBatch, beside ffmpeg with `ffmpeg_codecs` on the same
// range.
void CopyBeside(benchmark::State& state, int first, std::vector<std::string> ffmpeg_codecs) {
    const std::string dir = TestMovieFolder();
    const std::string ours_out = dir + "/bench-copy-" + std::to_string(getpid()) + ".avi";
    const std::string theirs_out = dir + "/bench-copy-ff-" + std::to_string(getpid()) + ".avi";
    std::vector<std::string> ffmpeg = {
        "ffmpeg", "-v",         "error", "-y", "-ss", std::to_string(first / 25.0),
        "-i",     BenchMovie(), "-t",    "30"};
    ffmpeg.insert(ffmpeg.end(), ffmpeg_codecs.begin(), ffmpeg_codecs.end());
    ffmpeg.push_back(theirs_out);
    const std::string start = std::to_string(first), end = std::to_string(first + 750);
    RunPaired(
        state, [&] { return Succeeded(SpawnQuiet(ffmpeg)); },
        [&] {
            return Succeeded(
                SpawnQuiet({QVBATCH_PATH, "--quiet", "--force", "--start", start, "--end", end,
                            "--video", "copy", "--audio", "copy", "-o", ours_out, BenchMovie()}));
        });
    std::filesystem::remove(ours_out);
    std::filesystem::remove(theirs_out);
}

// Target: ratio at most 1.5.
void BM_CopyFromKeyframe(benchmark::State& state) { CopyBeside(state, 251, {"-c", "copy"}); }
BENCHMARK(BM_CopyFromKeyframe)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Target: ratio at most 0.25.
void BM_CopyFromMidGop(benchmark::State& state) {
    CopyBeside(state, 375, {"-c:v", "mpeg4", "-c:a", "libmp3lame"});
}
BENCHMARK(BM_CopyFromMidGop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--plain-cut") == 0)
        return PlainPipelineCut(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
