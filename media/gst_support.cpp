// GStreamer start-up for the media layer and its debug category ("qvmedia").
#include "gst_support.h"

#include <mutex>

GST_DEBUG_CATEGORY(qv_media_debug);

bool EnsureGstreamer() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        started = gst_init_check(nullptr, nullptr, &error);
        if (!started) {
            g_printerr("GStreamer could not start: %s\n", error ? error->message : "unknown");
            g_clear_error(&error);
            return;
        }
        GST_DEBUG_CATEGORY_INIT(qv_media_debug, "qvmedia", 0, "QvSplitter media layer");
    });
    return started;
}
