// Gives the MPEG-4 Part 2 and MPEG-1/2 keyframes of an AVI file the times they show at.
#include "avi_picture_times.h"

#include <optional>
#include <string_view>

#include "mpeg4_times.h"
#include "mpeg_video_times.h"

namespace {

struct PictureTimes {
    std::optional<bool> mpeg4;  // decided from the pad's caps at the first frame
    bool reordered = false;     // a frame other than a keyframe came unstamped: B-frames
    std::optional<uint32_t> resolution;
    std::optional<uint32_t> offset;  // the stream's clock against the stored order, in ticks
    std::optional<bool> mpeg12;
    std::optional<uint64_t> in_group;  // MPEG-1/2: stored place in the group of pictures
    bool for_decoder = false;          // every picture is timed once B-pictures show up
    bool b_pictures = false;
};

bool IsMpeg12(GstPad* pad) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int version = 0;
    const bool yes = gst_structure_has_name(s, "video/mpeg") &&
                     gst_structure_get_int(s, "mpegversion", &version) && version <= 2;
    gst_caps_unref(caps);
    return yes;
}

/// An MPEG-1/2 keyframe's time: avidemux stamps it with its stored place, and a keyframe with
/// B-frames stored after it shows as many frames later (its temporal reference against its
/// place in the group). Every frame is counted, to know each one's place in its group.
std::optional<GstClockTime> Mpeg12ShowTime(PictureTimes& t, GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return std::nullopt;
    const std::optional<mpeg_video::Picture> picture = mpeg_video::ReadPicture(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    if (!picture) return std::nullopt;
    if (picture->starts_group) t.in_group = 0;
    if (!t.in_group) return std::nullopt;
    const int64_t delay = mpeg_video::ShowDelay(picture->temporal_reference, (*t.in_group)++);
    const GstClockTime stored_ns = GST_BUFFER_PTS(buffer), frame_ns = GST_BUFFER_DURATION(buffer);
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT) || delay <= 0 ||
        !GST_CLOCK_TIME_IS_VALID(stored_ns) || !GST_CLOCK_TIME_IS_VALID(frame_ns))
        return std::nullopt;
    return stored_ns + GstClockTime(delay) * frame_ns;
}

bool IsMpeg4Part2(GstPad* pad) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const std::string_view name = gst_structure_get_name(s);
    int version = 0;
    const bool yes = name == "video/x-xvid" ||
                     (name == "video/mpeg" && gst_structure_get_int(s, "mpegversion", &version) &&
                      version == 4) ||
                     (name == "video/x-divx" && gst_structure_get_int(s, "divxversion", &version) &&
                      version >= 4);
    gst_caps_unref(caps);
    return yes;
}

/// The time a keyframe's picture shows at, when its header tells.
std::optional<GstClockTime> ShowTime(PictureTimes& t, GstBuffer* buffer) {
    const GstClockTime stored_ns = GST_BUFFER_DTS(buffer);
    GstMapInfo map;
    if (!GST_CLOCK_TIME_IS_VALID(stored_ns) || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return std::nullopt;
    if (auto resolution = mpeg4::TimeResolution(map.data, map.size)) t.resolution = resolution;
    std::optional<uint32_t> in_second;
    if (t.resolution) in_second = mpeg4::TimeInSecond(map.data, map.size, *t.resolution);
    gst_buffer_unmap(buffer, &map);
    if (!in_second) return std::nullopt;
    const uint32_t r = *t.resolution;
    const int64_t stored = int64_t(gst_util_uint64_scale_round(stored_ns, r, GST_SECOND));
    // The first picture shows where it is stored.
    if (!t.offset) t.offset = uint32_t(((int64_t(*in_second) - stored) % r + r) % r);
    if (!t.reordered) return std::nullopt;
    const int64_t tick = mpeg4::ShowTick(stored, *in_second, *t.offset, r);
    if (tick < 0) return std::nullopt;
    return gst_util_uint64_scale_round(uint64_t(tick), GST_SECOND, r);
}

bool IsBPicture(GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return false;
    const bool b = mpeg4::IsBPicture(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    return b;
}

// Keyframes are given their time, and the decoder places the frames between after them. That
// holds for the stored readers; a decoder fed avidemux's stored-order times, which put each
// B-picture's decoding time after the time it shows, pairs some pictures with their
// neighbours' times (frames repeated and lost around the keyframes). So once B-pictures show
// up, the pictures for a decoder all leave with their own times and no decoding time.
GstPadProbeReturn OnFrame(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto& t = *static_cast<PictureTimes*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!t.mpeg4) t.mpeg4 = IsMpeg4Part2(pad), t.mpeg12 = IsMpeg12(pad);
    if (*t.mpeg12) {
        if (const std::optional<GstClockTime> shows = Mpeg12ShowTime(t, buffer)) {
            buffer = gst_buffer_make_writable(buffer);
            GST_BUFFER_PTS(buffer) = *shows;
            GST_PAD_PROBE_INFO_DATA(info) = buffer;
        }
        return GST_PAD_PROBE_OK;
    }
    if (!*t.mpeg4) return GST_PAD_PROBE_OK;
    const bool delta = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    if (delta) t.reordered |= !GST_BUFFER_PTS_IS_VALID(buffer);
    if (t.for_decoder && !t.b_pictures) t.b_pictures = IsBPicture(buffer);
    const bool every = t.for_decoder && t.b_pictures;
    if (delta && !every) return GST_PAD_PROBE_OK;
    if (const std::optional<GstClockTime> shows = ShowTime(t, buffer)) {
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = *shows;
        if (every) GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

void Watch(GstElement* demuxer, GstPad* pad, bool for_decoder) {
    GstElementFactory* factory = gst_element_get_factory(demuxer);
    if (!factory || !g_str_equal(GST_OBJECT_NAME(factory), "avidemux") ||
        !g_str_has_prefix(GST_PAD_NAME(pad), "video_"))
        return;
    auto* times = new PictureTimes;
    times->for_decoder = for_decoder;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, OnFrame, times,
                      [](gpointer t) { delete static_cast<PictureTimes*>(t); });
}

}  // namespace

void FixAviPictureTimes(GstElement* demuxer, GstPad* pad) { Watch(demuxer, pad, false); }

void FixAviPictureTimesForDecoding(GstElement* demuxer, GstPad* pad) { Watch(demuxer, pad, true); }
