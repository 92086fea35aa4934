// The keyframes of a movie's first video stream, read from its stored packets, and where a copy
// can end when they are stored out of showing order.
#include <algorithm>
#include <optional>

#include "media/stream_copy/copy_run.h"
#include "media/stream_copy/stored_order.h"
#include "media/stream_copy/stored_video.h"
#include "media/stream_copy/stream_copy.h"
#include "media/stream_copy/video_format.h"
#include "media/timeline/clip_frames.h"

namespace media {

HRESULT ReadKeyframes(const std::string& path, std::vector<int64_t>* keyframes) {
    return ReadKeyframes(path, keyframes, nullptr);
}

HRESULT ReadKeyframes(const std::string& path, std::vector<int64_t>* keyframes,
                      std::vector<int64_t>* copy_ends) {
    if (!keyframes) return E_POINTER;
    keyframes->clear();
    if (copy_ends) copy_ends->clear();
    StoredVideo video;
    HRESULT hr = video.Open(path);
    if (FAILED(hr)) return hr;
    int num = 0, den = 1;
    if (!gst_structure_get_fraction(gst_caps_get_structure(video.caps(), 0), "framerate", &num,
                                    &den) ||
        num <= 0 || den <= 0)
        return VFW_E_INVALID_FILE_FORMAT;
    // Frame 0 is the earliest frame; keyframes are numbered once the order is known.
    std::vector<StoredPacket> keys;
    GstClockTime shown_first = GST_CLOCK_TIME_NONE, stored_first = GST_CLOCK_TIME_NONE;
    bool in_order = true;
    std::optional<StoredOrder> order;
    for (;;) {
        std::optional<StoredPacket> packet;
        hr = video.Next(&packet);
        if (FAILED(hr)) return hr;
        if (!packet) break;
        in_order = in_order && !ShowsOutOfOrder(video.caps(), packet->buffer.Get());
        shown_first = std::min(shown_first, packet->Time(false));
        stored_first = std::min(stored_first, packet->Time(true));
        if (copy_ends) {
            if (!order)
                order.emplace(video.caps(), StreamHeadersOf(video.caps(), packet->buffer.Get()));
            const GstClockTime t = packet->Time(true);
            const int64_t place =
                GST_CLOCK_TIME_IS_VALID(t)
                    ? int64_t(NearestFrame(double(t - stored_first) / GST_SECOND, num, den))
                    : -1;
            order->Add(video.caps(), packet->buffer.Get(), place, packet->keyframe);
        }
        if (packet->keyframe) {
            packet->buffer.Reset();
            keys.push_back(std::move(*packet));
        }
    }
    const GstClockTime origin = in_order ? stored_first : shown_first;
    for (const StoredPacket& key : keys) {
        const GstClockTime t = key.Time(in_order);
        if (GST_CLOCK_TIME_IS_VALID(t) && t >= origin)
            keyframes->push_back(int64_t(NearestFrame(double(t - origin) / GST_SECOND, num, den)));
    }
    std::sort(keyframes->begin(), keyframes->end());
    keyframes->erase(std::unique(keyframes->begin(), keyframes->end()), keyframes->end());
    if (copy_ends && !in_order && order && order->readable()) {
        std::vector<int64_t> shows = order->Shows(0);
        shows.resize(order->CopyLimit(shows));
        *copy_ends = CopyEndsOf(shows);
    }
    return S_OK;
}

}  // namespace media
