// Making media files for tests: the cache folder and GStreamer encodes.
//
// A pattern movie is, for example:
//   appsrc name=vsrc ! videoconvert ! avenc_msmpeg4 ! queue name=vq
//   audiotestsrc ! audioconvert ! lamemp3enc ! queue name=aq
//   avimux name=mux ! filesink name=sink
// An AVI with audio first is written video first (avimux's order) and then reordered.
#include "movie_maker.h"

#include <fcntl.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "test_movies.h"

// Produces media files by two routes: an in-process GStreamer pipeline fed with drawn pictures
// through appsrc, or a separate ffmpeg process that reads the same kind of pictures from a raw
// file. In the GStreamer route the order is fixed: start the library, parse the description, set
// the sink's path, link the queues to the muxer, play, push the pictures, then wait for end of
// stream. Makers report a failed encode as false, which CachedFile turns into an exception; on
// success it renames the maker's temporary file into place.
extern char** environ;

namespace {

// PatternDescription computes the sound's length from this but spells the rate out again in its
// caps string, so the two must change together.
constexpr int kAudioRate = 44100;
constexpr int kAudioSamplesPerBuffer = 1024;

void EnsureGstreamer() {
    static std::once_flag once;
    // If the initialiser throws, call_once leaves the flag unset, so the next caller tries again
    // instead of going on without GStreamer.
    std::call_once(once, [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            std::string text = error ? error->message : "unknown error";
            g_clear_error(&error);
            throw std::runtime_error("GStreamer did not start: " + text);
        }
    });
}

// An element must be in the NULL state before its last reference goes, so the order of the two
// calls matters. Early returns get the same shutdown through PipelinePtr.
struct PipelineDeleter {
    void operator()(GstElement* e) const {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_object_unref(e);
    }
};
using PipelinePtr = std::unique_ptr<GstElement, PipelineDeleter>;

PipelinePtr Parse(const std::string& description) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        g_printerr("test movie pipeline: %s\n", error->message);
        g_clear_error(&error);
        if (pipeline) gst_object_unref(pipeline);
        return nullptr;
    }
    return PipelinePtr(pipeline);
}

bool SetSinkLocation(GstElement* pipeline, const std::string& path) {
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    if (!sink) return false;
    g_object_set(sink, "location", path.c_str(), nullptr);
    gst_object_unref(sink);
    return true;
}

/// Waits for end of stream; false on an error or when the time runs out.
bool WaitForEos(GstElement* pipeline, int timeout_s) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg =
        gst_bus_timed_pop_filtered(bus, GstClockTime(timeout_s) * GST_SECOND,
                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg && !ok) {
        GError* error = nullptr;
        gst_message_parse_error(msg, &error, nullptr);
        g_printerr("test movie pipeline: %s\n", error ? error->message : "error");
        g_clear_error(&error);
    }
    if (msg) gst_message_unref(msg);
    gst_object_unref(bus);
    return ok;
}

// The queues are left unlinked at their far end, so LinkToMuxer must join vq and aq to mux before
// the pipeline can play.
std::string PatternDescription(const PatternMovieRecipe& r) {
    std::string d;
    if (!r.video_encoder.empty()) {
        d += "appsrc name=vsrc format=time caps=video/x-raw,format=RGB,width=" +
             std::to_string(r.width) + ",height=" + std::to_string(r.height) +
             ",framerate=" + std::to_string(r.fps_num) + "/" + std::to_string(r.fps_den) +
             ",pixel-aspect-ratio=1/1 ! videoconvert ! " + r.video_encoder + " ! queue name=vq ";
    }
    if (!r.audio_encoder.empty()) {
        // 50 frames at 25/1 give 88200 samples, which round up to 87 buffers, so the sound runs
        // slightly past the pictures. The 64-bit arithmetic matters: 60 frames at 30000/1001 reach
        // 2,648,646,000 before the division.
        long long samples = (long long)r.frames * kAudioRate * r.fps_den / r.fps_num;
        long long buffers = (samples + kAudioSamplesPerBuffer - 1) / kAudioSamplesPerBuffer;
        // num-buffers makes the source end by itself; without it the sound would go on and the
        // sink would not reach end of stream.
        d += "audiotestsrc wave=sine freq=440 num-buffers=" + std::to_string(buffers) +
             " samplesperbuffer=" + std::to_string(kAudioSamplesPerBuffer) +
             " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! " + r.audio_encoder +
             " ! queue name=aq ";
    }
    d += r.muxer + " name=mux ! filesink name=sink";
    return d;
}

bool LinkToMuxer(GstElement* pipeline, const char* queue_name) {
    GstElement* queue = gst_bin_get_by_name(GST_BIN(pipeline), queue_name);
    GstElement* mux = gst_bin_get_by_name(GST_BIN(pipeline), "mux");
    bool ok = queue && mux && gst_element_link(queue, mux);
    if (queue) gst_object_unref(queue);
    if (mux) gst_object_unref(mux);
    return ok;
}

bool PushPictures(GstElement* pipeline, const PatternMovieRecipe& r) {
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "vsrc");
    if (!src) return false;
    // Rows are packed here, while GStreamer's default layout pads RGB rows to a multiple of 4
    // bytes. The two agree only when width * 3 divides by 4, as with 160, which gives 480.
    const int stride = r.width * 3;
    bool ok = true;
    for (int i = 0; i < r.frames && ok; ++i) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size_t(stride) * r.height, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        DrawFramePicture(i, map.data, r.width, r.height, stride);
        gst_buffer_unmap(buffer, &map);
        // Each time is scaled from the index, so rounding does not add up, and the duration is the
        // distance to the next start. At 30000/1001 frame 1 starts at 33366666 ns and lasts
        // 33366667 ns.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(i, GST_SECOND * r.fps_den, r.fps_num);
        GST_BUFFER_DURATION(buffer) =
            gst_util_uint64_scale(i + 1, GST_SECOND * r.fps_den, r.fps_num) -
            GST_BUFFER_PTS(buffer);
        // The push takes over the buffer even when it fails, so it must not be unreffed here.
        ok = gst_app_src_push_buffer(GST_APP_SRC(src), buffer) == GST_FLOW_OK;
    }
    // Sent after a failed push too. The muxer finishes the file only on end of stream, and
    // WaitForEos relies on it.
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    gst_object_unref(src);
    return ok;
}

bool WriteRawPictures(const FfmpegMovieRecipe& r, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const int stride = r.width * 3;
    std::vector<uint8_t> picture(size_t(stride) * r.height);
    for (int i = 0; i < r.frames && out; ++i) {
        DrawFramePicture(i, picture.data(), r.width, r.height, stride);
        out.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    }
    return bool(out.flush());
}

/// ffmpeg's select filter that leaves out the dropped frames; with passthrough timing the
/// frames keep their own timestamps, so the muxer sees the gaps.
std::vector<std::string> DropArgs(const std::vector<int>& dropped) {
    if (dropped.empty()) return {};
    std::string expr;
    // The sum is non-zero when one term matches: {1, 30} becomes eq(n,1)+eq(n,30), and not() then
    // keeps the other frames.
    for (int n : dropped) expr += (expr.empty() ? "eq(n," : "+eq(n,") + std::to_string(n) + ")";
    return {"-vf", "select='not(" + expr + ")'", "-fps_mode", "passthrough"};
}

}  // namespace

pid_t SpawnQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only standard output goes to /dev/null; standard error stays the caller's, so ffmpeg's error
    // messages still show.
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    return spawned == 0 ? pid : -1;
}

bool RunProgram(const std::vector<std::string>& args) {
    const pid_t pid = SpawnQuiet(args);
    if (pid < 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeFfmpegPatternMovie(const FfmpegMovieRecipe& r, const std::string& path) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
    // The sound goes in first so that it is input 0 and the pictures input 1, which maps such as
    // 0:a and 1:v depend on. Without sound the pictures are input 0.
    if (r.audio_s > 0) {
        const std::string rate = std::to_string(r.audio_rate), length = std::to_string(r.audio_s);
        // The backslashes keep lavfi from taking the commas as filter separators. In the beep
        // expression t = 2.03 leaves 0.03, below 0.05, so the tone sounds; t = 2.5 gives silence.
        args.insert(args.end(),
                    {"-f", "lavfi", "-i",
                     r.beeps ? "aevalsrc=exprs='if(lt(mod(t\\,1)\\,0.05)\\,0.8*sin(2*PI*1000*t)"
                               "\\,0)':s=" +
                                   rate + ":d=" + length
                             : "sine=frequency=440:sample_rate=" + rate + ":duration=" + length});
    }
    const std::string raw = path + ".rgb";
    if (r.width > 0) {
        if (!WriteRawPictures(r, raw)) return false;
        args.insert(args.end(),
                    {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                     std::to_string(r.width) + "x" + std::to_string(r.height), "-framerate",
                     std::to_string(r.fps) + "/" + std::to_string(r.fps_den), "-i", raw});
        for (auto& a : DropArgs(r.dropped)) args.push_back(a);
    }
    // One encoder thread: with more, the encoder's output (and so the muxer's packets)
    // depends on the cores the machine has.
    args.insert(args.end(), {"-threads", "1"});
    // CachedFile passes a path ending in .part, from which ffmpeg cannot tell the format, so
    // output_args needs an explicit -f.
    args.insert(args.end(), r.output_args.begin(), r.output_args.end());
    args.push_back(path);
    const bool ok = RunProgram(args);
    std::error_code ec;
    std::filesystem::remove(raw, ec);
    return ok;
}

std::string TestMovieFolder() {
    const char* env = std::getenv("QV_TEST_MOVIES");
    std::string folder = env && *env ? env : QV_TEST_MOVIES_DEFAULT;
    std::filesystem::create_directories(folder);
    return folder;
}

std::string CachedFile(const std::string& name,
                       const std::function<bool(const std::string&)>& make) {
    static std::recursive_mutex mutex;  // Truncated is made from Avi
    static std::atomic<int> counter{0};
    std::lock_guard lock(mutex);
    const std::string path = TestMovieFolder() + "/" + name;
    if (std::filesystem::exists(path)) return path;
    // The process id keeps processes apart and the counter keeps calls within one apart, as in
    // .Avi-v3.avi.4242.0.part. Staying in the same folder keeps the rename on one file system,
    // where it is atomic.
    const std::string temp = TestMovieFolder() + "/." + name + "." + std::to_string(getpid()) +
                             "." + std::to_string(counter++) + ".part";
    bool ok = make(temp);
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("could not make test file " + name);
    }
    return path;
}

bool RunLaunchLine(const std::string& description, const std::string& path, int timeout_s) {
    EnsureGstreamer();
    PipelinePtr pipeline = Parse(description);
    if (!pipeline || !SetSinkLocation(pipeline.get(), path)) return false;
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    return WaitForEos(pipeline.get(), timeout_s);
}

bool MakePatternMovie(const PatternMovieRecipe& recipe, const std::string& path) {
    EnsureGstreamer();
    PipelinePtr pipeline = Parse(PatternDescription(recipe));
    if (!pipeline || !SetSinkLocation(pipeline.get(), path)) return false;
    if (!recipe.video_encoder.empty() && !LinkToMuxer(pipeline.get(), "vq")) return false;
    if (!recipe.audio_encoder.empty() && !LinkToMuxer(pipeline.get(), "aq")) return false;
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    // appsrc refuses buffers until it has been started, so the pictures are pushed after the
    // change to PLAYING.
    if (!recipe.video_encoder.empty() && !PushPictures(pipeline.get(), recipe)) return false;
    if (!WaitForEos(pipeline.get(), 120)) return false;
    return !recipe.audio_first || PutSecondAviStreamFirst(path);
}
