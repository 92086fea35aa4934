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
namespace {

/// The frame of `t` counted from `first`; -1 without a time.
int64_t FrameFrom(GstClockTime t, GstClockTime first, int num, int den) {
    if (!GST_CLOCK_TIME_IS_VALID(t) || !GST_CLOCK_TIME_IS_VALID(first) || t < first) return -1;
    return int64_t(NearestFrame(double(t - first) / GST_SECOND, num, den));
}

/// `shows` counted from the earliest of them.
std::vector<int64_t> ShownFromZero(std::vector<int64_t> shows) {
    const int64_t earliest = shows.empty() ? 0 : *std::min_element(shows.begin(), shows.end());
    for (int64_t& show : shows) show -= earliest;
    return shows;
}

}  // namespace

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
    // Frame 0 is the earliest frame; keyframes are numbered once the order is known. A
    // program stream leaves some MPEG-1/2 keyframes without a showing time: their pictures
    // tell where they show.
    const bool mpeg12 = IsMpeg12(video.caps());
    std::vector<StoredPacket> keys;
    std::vector<bool> stored_keys;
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
        if (copy_ends || mpeg12) {
            if (!order)
                order.emplace(video.caps(), StreamHeadersOf(video.caps(), packet->buffer.Get()));
            const int64_t place = FrameFrom(packet->Time(true), stored_first, num, den);
            // Where the container tells showing times apart (a program stream's).
            const int64_t told = GST_CLOCK_TIME_IS_VALID(packet->stored)
                                     ? FrameFrom(packet->shows, stored_first, num, den)
                                     : -1;
            order->Add(video.caps(), packet->buffer.Get(), place, packet->keyframe, told);
        }
        stored_keys.push_back(packet->keyframe);
        if (packet->keyframe) {
            packet->buffer.Reset();
            keys.push_back(std::move(*packet));
        }
    }
    std::vector<int64_t> shows;
    if (!in_order && order && order->readable()) shows = ShownFromZero(order->Shows(0));
    if (mpeg12 && !shows.empty()) {
        for (size_t i = 0; i < shows.size(); ++i)
            if (order->StartsCopy(i)) keyframes->push_back(shows[i]);
    } else {
        const GstClockTime origin = in_order ? stored_first : shown_first;
        for (const StoredPacket& key : keys) {
            const GstClockTime t = key.Time(in_order);
            if (GST_CLOCK_TIME_IS_VALID(t) && t >= origin)
                keyframes->push_back(FrameFrom(t, origin, num, den));
        }
    }
    std::sort(keyframes->begin(), keyframes->end());
    keyframes->erase(std::unique(keyframes->begin(), keyframes->end()), keyframes->end());
    if (copy_ends && !shows.empty()) {
        shows.resize(order->CopyLimit(shows));
        *copy_ends = CopyEndsOf(shows);
    }
    return S_OK;
}

}  // namespace media
