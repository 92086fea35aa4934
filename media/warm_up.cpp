// The media warm-up: what the first open of a movie would otherwise pay for. Loading plugins
// and starting GStreamer are thread-safe in GStreamer itself (a plugin loads once, under its
// registry's lock), so the warm-up shares nothing with the user's first open but those locks.
#include "warm_up.h"

#include <gst/video/video.h>

#include <mutex>
#include <thread>

#include "gst_support.h"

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

void LoadElements() {
    for (const char* name : kElements) {
        // An instance, not only the plugin: the element's class is set up once per process.
        if (GstElement* element = gst_element_factory_make(name, nullptr))
            gst_object_unref(gst_object_ref_sink(element));
    }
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

}  // namespace

void StartMediaWarmUp() {
    static std::once_flag once;
    std::call_once(once, [] {
        PrepareMediaEnvironment();  // on the caller's thread: it may set the environment
        WarmUpThread& warmer = Warmer();
        std::lock_guard lock(warmer.mutex);
        warmer.thread = std::thread(WarmUp);
    });
}

void FinishMediaWarmUp() { Warmer().Join(); }
