// The media warm-ups: what the first open of a movie, or a copy's first re-encoded frames,
// would otherwise wait for. Loading plugins and starting GStreamer are thread-safe in GStreamer
// itself (a plugin loads once, under its registry's lock), so a warm-up shares nothing with
// the user's first open but those locks.
#include "warm_up.h"

#include <dlfcn.h>
#include <gst/video/video.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gst_support.h"
#include "library_order.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace {

// Elements of the detector's pipeline and of the common movie formats; loading one feature
// loads its whole plugin (all libav decoders come with avdec_mpeg4).
constexpr const char* kElements[] = {
    "filesrc",      "decodebin",      "typefind", "appsink",        "fakesink",
    "queue",        "multiqueue",     "avidemux", "mpegpsdemux",    "tsdemux",
    "qtdemux",      "matroskademux",  "id3demux", "mpegvideoparse", "mpeg4videoparse",
    "h264parse",    "mpegaudioparse", "aacparse", "ac3parse",       "avdec_mpeg4",
    "videoconvert", "audioconvert"};

// The pipelines of a copy from AVI: the stored readers, the copy sources, the multiplexer and
// the converters of the graph around them.
constexpr const char* kCopyElements[] = {
    "filesrc",  "filesink",        "decodebin",    "typefind",       "appsrc",
    "appsink",  "fakesink",        "queue",        "multiqueue",     "avidemux",
    "avimux",   "mpeg4videoparse", "h264parse",    "mpegvideoparse", "mpegaudioparse",
    "ac3parse", "videoconvert",    "audioconvert", "audioresample"};
// The decoders (and MPEG-4 encoders) of the re-encoded frames: all of libav comes with one.
constexpr const char* kHeadElements[] = {"avdec_mpeg4"};
// Streaming threads the copy's opening takes while libav loads (it starts about a dozen).
constexpr guint kSpareThreads = 16;
constexpr gint64 kSpareThreadsWaitUs = G_USEC_PER_SEC;

void LoadElements() {
    for (const char* name : kElements) {
        // An instance, not only the plugin: the element's class is set up once per process.
        if (GstElement* element = gst_element_factory_make(name, nullptr))
            gst_object_unref(gst_object_ref_sink(element));
    }
}

/// Loads the plugins of `names` without making elements.
template <size_t N>
void LoadPlugins(const char* const (&names)[N]) {
    for (const char* name : names) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory) continue;
        if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)))
            gst_object_unref(loaded);
        gst_object_unref(factory);
    }
}

/// Starts `count` threads in GLib's shared thread pool and leaves them idle there: GStreamer
/// takes its streaming threads from that pool, and starting a thread waits while a library
/// loads.
void SpareThreads(guint count) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        guint running = 0;
        bool open = false;
    } gate;
    if (g_thread_pool_get_max_unused_threads() < gint(count))
        g_thread_pool_set_max_unused_threads(gint(count));
    // Each task holds its thread until all have one, so that each has a thread of its own.
    GThreadPool* pool = g_thread_pool_new(
        [](gpointer, gpointer data) {
            auto* g = static_cast<Gate*>(data);
            std::unique_lock lock(g->mutex);
            ++g->running;
            g->changed.notify_all();
            g->changed.wait(lock, [g] { return g->open; });
        },
        &gate, -1, FALSE, nullptr);
    guint pushed = 0;
    while (pushed < count && g_thread_pool_push(pool, GUINT_TO_POINTER(pushed + 1), nullptr))
        ++pushed;
    {
        std::unique_lock lock(gate.mutex);
        gate.changed.wait_for(lock, std::chrono::microseconds(kSpareThreadsWaitUs),
                              [&] { return gate.running >= pushed; });
        gate.open = true;
    }
    gate.changed.notify_all();
    g_thread_pool_free(pool, FALSE, TRUE);
}

void LoadTypeFinders() {
    // decodebin tries every type finder on a new file.
    GList* finders = gst_type_find_factory_get_list();
    for (GList* f = finders; f; f = f->next)
        if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(f->data)))
            gst_object_unref(loaded);
    gst_plugin_feature_list_free(finders);
}

/// Converts one small picture as a grab does, so the converter's code is generated now.
void RunConverterOnce() {
    GstVideoInfo in, out;
    gst_video_info_set_format(&in, GST_VIDEO_FORMAT_I420, 64, 48);
    gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGR, 32, 24);
    GstVideoConverter* converter = gst_video_converter_new(&in, &out, nullptr);
    GstBuffer* src = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&in), nullptr);
    GstBuffer* dst = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&out), nullptr);
    GstVideoFrame a, b;
    if (converter && src && dst && gst_video_frame_map(&a, &in, src, GST_MAP_READ)) {
        if (gst_video_frame_map(&b, &out, dst, GST_MAP_WRITE)) {
            gst_video_converter_frame(converter, &a, &b);
            gst_video_frame_unmap(&b);
        }
        gst_video_frame_unmap(&a);
    }
    if (dst) gst_buffer_unref(dst);
    if (src) gst_buffer_unref(src);
    if (converter) gst_video_converter_free(converter);
}

void WarmUp() {
    const gint64 start_us = g_get_monotonic_time();
    if (!EnsureGstreamer()) return;
    LoadElements();
    LoadTypeFinders();
    RunConverterOnce();
    GST_INFO("media warm-up took %" G_GINT64_FORMAT " ms",
             (g_get_monotonic_time() - start_us) / 1000);
}

/// Opens the library of a plugin, its dependencies first one at a time, then the plugin (with
/// what is left of its tree) binding its symbols as they are first called: for libav's 177
/// libraries inside QvBatch, 35-40 ms against the 40-60 of GStreamer's one load binding
/// everything (the more, the busier the machine).
void OpenPluginLibraries(const char* plugin_name) {
    GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), plugin_name);
    if (!plugin) return;
    if (const gchar* file = gst_plugin_get_filename(plugin);
        file && !gst_plugin_is_loaded(plugin)) {
        media::LoadDependencies(file);
        dlopen(file, RTLD_LAZY | RTLD_LOCAL);  // kept open, as GStreamer keeps its plugins
    }
    gst_object_unref(plugin);
}

void WarmUpForCopy() {
    if (!EnsureGstreamer()) return;
    OpenPluginLibraries("libav");
    LoadPlugins(kHeadElements);
    GST_INFO("libav loaded for a copy");
}

/// The warm-up thread; joined at exit, so it never runs while the process tears down.
struct WarmUpThread {
    std::mutex mutex;
    std::thread thread;
    ~WarmUpThread() { Join(); }
    void Join() {
        std::lock_guard lock(mutex);
        if (thread.joinable()) thread.join();
    }
};

WarmUpThread& Warmer() {
    static WarmUpThread warmer;
    return warmer;
}

/// Starts `warm_up` on the warm-up thread, after `first` on the caller's; only the first
/// warm-up of the process starts.
void StartWarmUp(void (*first)(), void (*warm_up)()) {
    static std::once_flag once;
    std::call_once(once, [&] {
        PrepareMediaEnvironment();  // on the caller's thread: it may set the environment
        if (first) first();
        WarmUpThread& warmer = Warmer();
        std::lock_guard lock(warmer.mutex);
        warmer.thread = std::thread(warm_up);
    });
}

}  // namespace

void StartMediaWarmUp() { StartWarmUp(nullptr, WarmUp); }

void StartCopyWarmUp() {
    StartWarmUp(
        [] {
            if (!EnsureGstreamer()) return;
            LoadPlugins(kCopyElements);
            if (GstPlugin* finders = gst_plugin_load_by_name("typefindfunctions"))
                gst_object_unref(finders);  // the probe's type finding
            SpareThreads(kSpareThreads);
        },
        WarmUpForCopy);
}

void FinishMediaWarmUp() { Warmer().Join(); }
