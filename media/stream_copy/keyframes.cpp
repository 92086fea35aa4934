// The keyframes of a movie's first video stream, read from its stored packets, and where a copy
// can end when they are stored out of showing order.
#include <algorithm>
#include <optional>
#include <string_view>

#include "media/stream_copy/copy_run.h"
#include "media/stream_copy/h264_order.h"
#include "media/stream_copy/stored_video.h"
#include "media/stream_copy/stream_copy.h"
#include "media/stream_copy/video_format.h"
#include "media/timeline/clip_frames.h"

namespace media {
namespace {

/// Where H.264's stored pictures show, from their slice headers; given up on at the first
/// packet it cannot read.
class H264Order {
public:
    void Add(const GstCaps* caps, GstBuffer* packet) {
        if (!readable_) return;
        if (!sequence_) {
            const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
            if (std::string_view(name) == "video/x-h264")
                sequence_ = h264::ReadSequence(StreamHeadersOf(caps, packet));
            readable_ = sequence_ && sequence_->poc_type == 0;
            if (!readable_) return;
        }
        GstMapInfo map;
        if (!gst_buffer_map(packet, &map, GST_MAP_READ)) {
            readable_ = false;
            return;
        }
        const auto picture = h264::ReadPicture(*sequence_, map.data, map.size);
        gst_buffer_unmap(packet, &map);
        if (picture) pictures_.push_back(*picture);
        readable_ = picture.has_value();
    }

    /// The frames a copy can end on; empty when not known.
    std::vector<int64_t> CopyEnds() const {
        return readable_ ? CopyEndsOf(h264::ShowingFrames(*sequence_, pictures_, 0))
                         : std::vector<int64_t>{};
    }

private:
    bool readable_ = true;
    std::optional<h264::Sequence> sequence_;
    std::vector<h264::Picture> pictures_;
};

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
    // Frame 0 is the earliest frame; keyframes are numbered once the order is known.
    std::vector<StoredPacket> keys;
    GstClockTime shown_first = GST_CLOCK_TIME_NONE, stored_first = GST_CLOCK_TIME_NONE;
    bool in_order = true;
    H264Order order;
    for (;;) {
        std::optional<StoredPacket> packet;
        hr = video.Next(&packet);
        if (FAILED(hr)) return hr;
        if (!packet) break;
        in_order = in_order && !ShowsOutOfOrder(video.caps(), packet->buffer.Get());
        if (copy_ends) order.Add(video.caps(), packet->buffer.Get());
        shown_first = std::min(shown_first, packet->Time(false));
        stored_first = std::min(stored_first, packet->Time(true));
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
    if (copy_ends && !in_order) *copy_ends = order.CopyEnds();
    return S_OK;
}

}  // namespace media
