// Gives MPEG-1/2 video pictures without a timestamp the time they show at.
#include "mpeg_picture_times.h"

#include <optional>

#include "mpeg_video_times.h"

namespace {

// Fills in missing presentation times on buffers entering a decoder, from a probe on its sink pad.
// OnData passes each MPEG-1/2 buffer to ShowTime, which counts pictures from the last group
// header. Stamped pictures teach it the lag, and unstamped ones get a time from their decoding
// time, their delay and that lag. The count belongs to one probe, while the lag is shared, so a
// later pipeline can start with it.
struct PictureTimes {
    std::optional<bool> mpeg;          // decided from the pad's caps at the first picture
    std::optional<uint64_t> in_group;  // stored place in the group; unknown after a flush
    std::shared_ptr<MpegLag> lag;
};

bool IsMpegVideo(GstPad* pad) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int version = 0;
    gboolean system = FALSE;
    gst_structure_get_boolean(s, "systemstream", &system);
    const bool yes = gst_structure_has_name(s, "video/mpeg") && !system &&
                     gst_structure_get_int(s, "mpegversion", &version) &&
                     (version == 1 || version == 2);
    gst_caps_unref(caps);
    return yes;
}

std::optional<mpeg_video::Picture> PictureIn(GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return std::nullopt;
    std::optional<mpeg_video::Picture> picture = mpeg_video::ReadPicture(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    return picture;
}

/// The time an unstamped picture shows at, learning the stream's lag from stamped ones.
std::optional<GstClockTime> ShowTime(PictureTimes& t, GstBuffer* buffer) {
    const GstClockTime dts = GST_BUFFER_DTS(buffer);
    const GstClockTime frame_ns = GST_BUFFER_DURATION(buffer);
    const std::optional<mpeg_video::Picture> picture = PictureIn(buffer);
    if (!picture) return std::nullopt;
    if (picture->starts_group) t.in_group = 0;
    if (!t.in_group) return std::nullopt;
    // Counted before the time checks, so a picture without usable times still takes its place.
    // Pictures stored with temporal references 0, 3, 1, 2 get delays of 0, 2, -1 and -1 frames.
    const int64_t delay = mpeg_video::ShowDelay(picture->temporal_reference, (*t.in_group)++);
    if (!GST_CLOCK_TIME_IS_VALID(dts) || !GST_CLOCK_TIME_IS_VALID(frame_ns) || frame_ns == 0)
        return std::nullopt;
    if (GST_BUFFER_PTS_IS_VALID(buffer)) {
        // With 40 ms frames, a picture decoded at 40 ms, shown at 160 ms and delayed by 2 frames
        // gives a lag of 40 ms.
        t.lag->ns = mpeg_video::LagOf(GST_BUFFER_PTS(buffer), dts, delay, frame_ns);
        return std::nullopt;
    }
    const int64_t lag_ns = t.lag->ns;
    if (lag_ns == MpegLag::kUnknown) return std::nullopt;
    return mpeg_video::ShowTime(dts, delay, frame_ns, lag_ns);
}

GstPadProbeReturn OnData(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto& t = *static_cast<PictureTimes*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
            t.in_group.reset();
        return GST_PAD_PROBE_OK;
    }
    if (!t.mpeg) t.mpeg = IsMpegVideo(pad);
    if (!*t.mpeg) return GST_PAD_PROBE_OK;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (const std::optional<GstClockTime> shows = ShowTime(t, buffer)) {
        // This may return a copy in place of the buffer passed in, so the result has to go back
        // into the probe info.
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = *shows;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

}  // namespace

void FixMpegPictureTimes(GstElement* decoder, std::shared_ptr<MpegLag> lag) {
    GstPad* sink = gst_element_get_static_pad(decoder, "sink");
    if (!sink) return;
    // The probe owns the PictureTimes and deletes it through the last argument when it is removed.
    gst_pad_add_probe(sink,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      OnData, new PictureTimes{{}, {}, std::move(lag)},
                      [](gpointer t) { delete static_cast<PictureTimes*>(t); });
    gst_object_unref(sink);
}
