// Gives MPEG-1/2 video pictures without a timestamp the time they show at (see
// mpeg_video_times.h). Private to media/.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

/// The lag of showing behind decoding that a file's stamped pictures have shown, kept for the
/// pipelines built on the file one after another (a fresh one may start with a seek).
struct MpegLag {
    static constexpr int64_t kUnknown = std::numeric_limits<int64_t>::min();
    std::atomic<int64_t> ns{kUnknown};
};

/// Watches a decoder's input: unstamped MPEG-1/2 pictures get the time their header gives,
/// once a stamped picture has shown the stream's lag; anything else passes as it is.
void FixMpegPictureTimes(GstElement* decoder, std::shared_ptr<MpegLag> lag);
