// The keyframes of a movie's first video stream, read from its stored packets.
#include <algorithm>

#include "media/stream_copy/stored_video.h"
#include "media/stream_copy/stream_copy.h"
#include "media/timeline/clip_frames.h"

namespace media {

HRESULT ReadKeyframes(const std::string& path, std::vector<int64_t>* keyframes) {
    if (!keyframes) return E_POINTER;
    keyframes->clear();
    StoredVideo video;
    HRESULT hr = video.Open(path);
    if (FAILED(hr)) return hr;
    int num = 0, den = 1;
    if (!gst_structure_get_fraction(gst_caps_get_structure(video.caps(), 0), "framerate", &num,
                                    &den) ||
        num <= 0 || den <= 0)
        return VFW_E_INVALID_FILE_FORMAT;
    // The first frame shown is where frame 0 is: the earliest time of any packet.
    GstClockTime origin = GST_CLOCK_TIME_NONE;
    std::vector<GstClockTime> times;
    for (;;) {
        std::optional<StoredPacket> packet;
        hr = video.Next(&packet);
        if (FAILED(hr)) return hr;
        if (!packet) break;
        if (!GST_CLOCK_TIME_IS_VALID(packet->time)) continue;
        origin = std::min(origin, packet->time);
        if (packet->keyframe) times.push_back(packet->time);
    }
    for (const GstClockTime t : times)
        keyframes->push_back(int64_t(NearestFrame(double(t - origin) / GST_SECOND, num, den)));
    std::sort(keyframes->begin(), keyframes->end());
    keyframes->erase(std::unique(keyframes->begin(), keyframes->end()), keyframes->end());
    return S_OK;
}

}  // namespace media
