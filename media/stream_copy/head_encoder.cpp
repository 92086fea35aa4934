// Each stretch: a reader of its own decodes the frames, and
//   appsrc ! videoconvert ! I420 ! encoder ! appsink
// runs to its end for them.
#include "media/stream_copy/head_encoder.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

#include "media/source_pipeline.h"
#include "media/stream_copy/head_stretches.h"
#include "media/stream_copy/mpeg4_retime.h"
#include "media/stream_copy/video_format.h"
#include "media/timeline/clip_frames.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

constexpr GstClockTime kPacketTimeout = 30 * GST_SECOND;
// Decoded frames waiting for the encoder: enough to keep both busy, few enough that a long head
// of large pictures is never held in memory whole.
constexpr guint64 kQueuedFrames = 8;

HRESULT ErrorOf(GstElement* pipeline) {
    return TakePipelineError(pipeline) == S_OK ? S_OK : E_FAIL;
}

/// Waits while the encoder has enough frames queued; fails when it has stopped with an error or
/// takes none for as long as a packet may take.
HRESULT WaitForRoom(GstAppSrc* src, GstBus* bus) {
    const gint64 deadline_us = g_get_monotonic_time() + gint64(kPacketTimeout / GST_USECOND);
    while (gst_app_src_get_current_level_buffers(src) >= kQueuedFrames) {
        GstRef<GstMessage> error = GstRef<GstMessage>::Adopt(
            gst_bus_timed_pop_filtered(bus, GST_MSECOND, GST_MESSAGE_ERROR));
        if (error) return E_FAIL;
        if (g_get_monotonic_time() > deadline_us) return VFW_E_TIMEOUT;
    }
    return S_OK;
}

/// Pushes the frames, stamped one frame apart from 0.
HRESULT PushFrames(GstAppSrc* src, GstBus* bus, FrameReader& reader, FrameSpan frames, int num,
                   int den) {
    for (guint64 i = 0; i < frames.count; ++i) {
        if (HRESULT hr = WaitForRoom(src, bus); FAILED(hr)) return hr;
        GstSample* sample = nullptr;
        HRESULT hr = reader.FrameAt(double(frames.first + i) * den / num, &sample);
        if (FAILED(hr)) return hr;
        if (i == 0) {
            GstCaps* caps = gst_caps_copy(gst_sample_get_caps(sample));
            gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, num, den, nullptr);
            gst_app_src_set_caps(src, caps);
            gst_caps_unref(caps);
        }
        GstBuffer* copy = gst_buffer_copy(gst_sample_get_buffer(sample));
        GST_BUFFER_PTS(copy) = FrameTime(i, num, den);
        GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(copy) = FrameTime(i + 1, num, den) - FrameTime(i, num, den);
        if (gst_app_src_push_buffer(src, copy) != GST_FLOW_OK) return E_FAIL;
    }
    gst_app_src_end_of_stream(src);
    return S_OK;
}

/// Frames [first, first + count) of `reader` (at `num` / `den` frames a second) through
/// `encoder`, as coded packets in stored order.
HRESULT EncodeFrames(const std::string& encoder, FrameReader& reader, FrameSpan frames, int num,
                     int den, std::vector<GstRef<GstBuffer>>* packets) {
    packets->clear();
    if (frames.count == 0) return S_OK;
    const std::string description =
        "appsrc name=raw format=time ! videoconvert ! video/x-raw,format=I420 ! " + encoder +
        " ! appsink name=coded sync=false enable-last-sample=false";
    GError* error = nullptr;
    GstRef<GstElement> pipeline = GstRef<GstElement>::Adopt(
        GST_ELEMENT(gst_object_ref_sink(gst_parse_launch(description.c_str(), &error))));
    g_clear_error(&error);
    if (!pipeline) return E_FAIL;
    GstRef<GstElement> src =
        GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(pipeline.Get()), "raw"));
    GstRef<GstElement> sink =
        GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(pipeline.Get()), "coded"));
    gst_element_set_state(pipeline.Get(), GST_STATE_PLAYING);
    GstRef<GstBus> bus = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline.Get()));
    HRESULT hr = PushFrames(GST_APP_SRC(src.Get()), bus.Get(), reader, frames, num, den);
    while (SUCCEEDED(hr)) {
        GstRef<GstSample> sample = GstRef<GstSample>::Adopt(
            gst_app_sink_try_pull_sample(GST_APP_SINK(sink.Get()), kPacketTimeout));
        if (!sample) {
            hr = ErrorOf(pipeline.Get());
            if (SUCCEEDED(hr) && !gst_app_sink_is_eos(GST_APP_SINK(sink.Get()))) hr = VFW_E_TIMEOUT;
            break;
        }
        packets->push_back(GstRef<GstBuffer>::Ref(gst_sample_get_buffer(sample.Get())));
    }
    gst_element_set_state(pipeline.Get(), GST_STATE_NULL);
    if (SUCCEEDED(hr) && packets->size() != frames.count) hr = E_FAIL;
    return hr;
}

/// Frames [from, to) of the clip, decoded and re-encoded as the copy passes them on.
EncodedStretch EncodeStretch(const StretchEncoding& how, guint64 from, guint64 to) {
    EncodedStretch made;
    if (from >= to) return made;
    std::unique_ptr<SourcePipeline> source;
    std::unique_ptr<FrameReader> reader;
    PictureFactsCache pictures;
    FrameSpan span;
    int num = 0, den = 1;
    HRESULT hr = OpenFrames(how.plan, pictures, &source, &reader, &span, &num, &den);
    if (SUCCEEDED(hr))
        hr = EncodeFrames(how.encoder, *reader, {from, to - from}, num, den, &made.packets);
    if (SUCCEEDED(hr)) hr = JoinEncodedFrames(how.stored_caps.Get(), how.headers, &made.packets);
    if (SUCCEEDED(hr) && how.clock) {
        // Readers of AVI place MPEG-4 keyframes (and, with B-frames, every picture) by their
        // own times: the re-encoded ones go on the copied clock.
        Mpeg4Clock clock = *how.clock;
        clock.num = num, clock.den = den;
        hr = RetimePackets(clock, int64_t(from), &made.packets);
    }
    made.result = hr;
    return made;
}

}  // namespace

// mpeg2enc is not known to be safe in several threads at once: its frames are made in one
// stretch.
std::deque<std::future<EncodedStretch>> StartStretches(const StretchEncoding& how, guint64 from,
                                                       guint64 to) {
    const std::vector<uint64_t> starts = IsMpeg12(how.stored_caps.Get())
                                             ? std::vector<uint64_t>{0}
                                             : StretchStarts(to - from, g_get_num_processors());
    std::deque<std::future<EncodedStretch>> stretches;
    for (size_t i = 0; i < starts.size() && from < to; ++i) {
        const guint64 end = i + 1 < starts.size() ? from + starts[i + 1] : to;
        stretches.push_back(std::async(std::launch::async | std::launch::deferred, EncodeStretch,
                                       how, from + starts[i], end));
    }
    return stretches;
}

}  // namespace media
