// GStreamer start-up for the media layer and its debug category ("qvmedia"), and the choice
// of how ORC (the run-time code generator of the video and audio converters) runs.
//
// ORC writes the code it generates into a file it maps from the first of $XDG_RUNTIME_DIR,
// $HOME, $TMPDIR and /tmp where it can create one. The file is sparse: on a full file system
// the first write of code into it raises SIGBUS and the program dies. Where that folder cannot
// take the code, ORC is told to run its precompiled fallback code instead, which is slower
// (measured on 640 x 480: a grab's conversion 1.3 -> 4.4 ms, a conversion to RGB 0.5 -> 1.9 ms
// a frame), so it is used only where it is needed.
#include "gst_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <string>

GST_DEBUG_CATEGORY(qv_media_debug);

namespace {

// ORC maps 64 KiB at a time; room for a few of them.
constexpr off_t kOrcCodeRoom = 1024 * 1024;

/// Whether ORC's code file can be created in `folder`: false when ORC would skip it.
/// `fits` tells whether the code would fit there.
bool OrcWouldUse(const char* folder, bool* fits) {
    std::string name = std::string(folder) + "/.qv-orc-room-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    unlink(name.c_str());
    *fits = posix_fallocate(fd, 0, kOrcCodeRoom) == 0;
    close(fd);
    return true;
}

}  // namespace

void PrepareMediaEnvironment() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (getenv("ORC_CODE")) return;  // the user's choice stands
        const char* folders[] = {getenv("XDG_RUNTIME_DIR"), getenv("HOME"), getenv("TMPDIR"),
                                 "/tmp"};
        for (const char* folder : folders) {
            bool fits = false;
            if (!folder || !*folder || !OrcWouldUse(folder, &fits)) continue;
            if (!fits) setenv("ORC_CODE", "backup", 0);
            return;
        }
    });
}

bool EnsureGstreamer() {
    static std::once_flag once;
    static bool started = false;
    PrepareMediaEnvironment();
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
