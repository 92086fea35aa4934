// One reader decodes the frames in turn; each stretch runs
//   appsrc ! videoconvert ! I420 ! encoder ! appsink
// of its own, fed as its frames come.
#include "media/stream_copy/head_encoder.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

#include <system_error>

#include "media/source_pipeline.h"
#include "media/stream_copy/head_stretches.h"
#include "media/stream_copy/mpeg4_retime.h"
#include "media/stream_copy/video_format.h"
#include "media/timeline/clip_frames.h"

// Runs a stretch of frames through a short-lived encoding pipeline and collects the coded buffers.
// All frames are pushed first and the stream is ended, then packets are pulled until the sink runs
// dry. Success requires one packet for each frame.
#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

constexpr GstClockTime kPacketTimeout = 30 * GST_SECOND;
// Decoded frames waiting for the encoders: enough to keep them all busy, few enough that a
// long head of large pictures is never held in memory whole.
constexpr guint64 kQueuedBytes = 128 << 20;

/// One stretch's encoder, running from its first frame until its packets are taken.
class StretchEncoder {
public:
    StretchEncoder() = default;
    StretchEncoder(const StretchEncoder&) = delete;
    StretchEncoder& operator=(const StretchEncoder&) = delete;
    ~StretchEncoder() { Stop(); }

    HRESULT Start(const std::string& encoder) {
        const std::string description =
            "appsrc name=raw format=time ! videoconvert ! video/x-raw,format=I420 ! " + encoder +
            " ! appsink name=coded sync=false enable-last-sample=false";
        GError* error = nullptr;
        pipeline_ = GstRef<GstElement>::Adopt(
            GST_ELEMENT(gst_object_ref_sink(gst_parse_launch(description.c_str(), &error))));
        g_clear_error(&error);
        if (!pipeline_) return E_FAIL;
        src_ = GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.Get()), "raw"));
        sink_ = GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.Get()), "coded"));
        bus_ = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline_.Get()));
        gst_element_set_state(pipeline_.Get(), GST_STATE_PLAYING);
        return S_OK;
    }

    /// Frame `k` of the stretch (counted from 0) at `num` / `den` frames a second.
    HRESULT Push(GstSample* sample, guint64 k, int num, int den) {
        GstAppSrc* src = GST_APP_SRC(src_.Get());
        if (k == 0) {
            GstCaps* caps = gst_caps_copy(gst_sample_get_caps(sample));
            gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, num, den, nullptr);
            gst_app_src_set_caps(src, caps);
            gst_caps_unref(caps);
        }
        GstBuffer* copy = gst_buffer_copy(gst_sample_get_buffer(sample));
        GST_BUFFER_PTS(copy) = FrameTime(k, num, den);
        GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(copy) = FrameTime(k + 1, num, den) - FrameTime(k, num, den);
        return gst_app_src_push_buffer(src, copy) == GST_FLOW_OK ? S_OK : E_FAIL;
    }

    void End() {
        if (src_) gst_app_src_end_of_stream(GST_APP_SRC(src_.Get()));
    }

    guint64 queued_bytes() const {
        return src_ ? gst_app_src_get_current_level_bytes(GST_APP_SRC(src_.Get())) : 0;
    }

    /// Whether it has stopped with an error.
    bool Failed() const {
        if (!bus_) return false;
        GstRef<GstMessage> error =
            GstRef<GstMessage>::Adopt(gst_bus_pop_filtered(bus_.Get(), GST_MESSAGE_ERROR));
        return bool(error);
    }

    void Stop() {
        if (pipeline_) gst_element_set_state(pipeline_.Get(), GST_STATE_NULL);
        pipeline_ = {}, src_ = {}, sink_ = {};
        bus_ = {};
    }

    /// The packets of `count` frames, in stored order, once it has ended.
    HRESULT Collect(guint64 count, std::vector<GstRef<GstBuffer>>* packets) {
        if (!sink_) return E_FAIL;
        GstAppSink* sink = GST_APP_SINK(sink_.Get());
        for (;;) {
            GstRef<GstSample> sample =
                GstRef<GstSample>::Adopt(gst_app_sink_try_pull_sample(sink, kPacketTimeout));
            if (!sample) break;
            packets->push_back(GstRef<GstBuffer>::Ref(gst_sample_get_buffer(sample.Get())));
        }
        if (TakePipelineError(pipeline_.Get()) != S_OK) return E_FAIL;
        if (!gst_app_sink_is_eos(sink)) return VFW_E_TIMEOUT;
        return packets->size() == count ? S_OK : E_FAIL;
    }

private:
    GstRef<GstElement> pipeline_, src_, sink_;
    GstRef<GstBus> bus_;
};

/// Waits while the encoders hold kQueuedBytes of decoded frames or more; fails when one has
/// stopped with an error, the making is to stop, or none takes a frame for as long as a
/// packet may take.
HRESULT WaitForRoom(const std::vector<StretchEncoder>& encoders, const std::stop_token& stop) {
    const gint64 deadline_us = g_get_monotonic_time() + gint64(kPacketTimeout / GST_USECOND);
    for (;;) {
        if (stop.stop_requested()) return E_ABORT;
        guint64 queued = 0;
        for (const StretchEncoder& e : encoders) {
            if (e.Failed()) return E_FAIL;
            queued += e.queued_bytes();
        }
        if (queued < kQueuedBytes) return S_OK;
        if (g_get_monotonic_time() > deadline_us) return VFW_E_TIMEOUT;
        g_usleep(G_USEC_PER_SEC / 1000);
    }
}

/// The stretch that frame `k` (counted from the first) falls in.
size_t StretchOf(const std::vector<uint64_t>& starts, guint64 k) {
    size_t i = 0;
    while (i + 1 < starts.size() && starts[i + 1] <= k) ++i;
    return i;
}

/// Decodes the frames in turn and feeds each to its stretch's encoder, started at the
/// stretch's first frame; every started encoder is ended, whatever happens.
HRESULT FeedEncoders(const StretchEncoding& how, guint64 from, guint64 to,
                     const std::vector<uint64_t>& starts, const std::stop_token& stop,
                     FrameReader& reader, int num, int den, std::vector<StretchEncoder>* encoders) {
    HRESULT hr = S_OK;
    for (guint64 k = 0; SUCCEEDED(hr) && from + k < to; ++k) {
        const size_t i = StretchOf(starts, k);
        if (k == starts[i]) hr = (*encoders)[i].Start(how.encoder);
        if (SUCCEEDED(hr)) hr = WaitForRoom(*encoders, stop);
        GstSample* sample = nullptr;
        if (SUCCEEDED(hr)) hr = reader.FrameAt(double(from + k) * den / num, &sample);
        if (SUCCEEDED(hr)) hr = (*encoders)[i].Push(sample, k - starts[i], num, den);
        if (SUCCEEDED(hr) && (i + 1 == starts.size() ? from + k + 1 == to : k + 1 == starts[i + 1]))
            (*encoders)[i].End();
    }
    for (StretchEncoder& e : *encoders) e.End();
    return hr;
}

/// A stretch's packets (frames [first, end) of the clip) from its ended encoder, joined to
/// the copied stream's headers and put on its clock.
EncodedStretch Collect(const StretchEncoding& how, StretchEncoder& encoder, guint64 first,
                       guint64 end, int num, int den) {
    EncodedStretch made;
    HRESULT hr = encoder.Collect(end - first, &made.packets);
    if (SUCCEEDED(hr)) hr = JoinEncodedFrames(how.stored_caps.Get(), how.headers, &made.packets);
    if (SUCCEEDED(hr) && how.clock) {
        // Readers of AVI place MPEG-4 keyframes (and, with B-frames, every picture) by their
        // own times: the re-encoded ones go on the copied clock.
        Mpeg4Clock clock = *how.clock;
        clock.num = num, clock.den = den;
        hr = RetimePackets(clock, int64_t(first), &made.packets);
    }
    made.result = hr;
    return made;
}

/// Makes frames [from, to) of the clip in stretches from `starts` (counted from `from`), and
/// hands each over as soon as it and those before it are made.
void MakeStretches(const std::stop_token& stop, const StretchEncoding& how, guint64 from,
                   guint64 to, const std::vector<uint64_t>& starts,
                   std::vector<std::promise<EncodedStretch>>& made) {
    std::unique_ptr<SourcePipeline> source;
    std::unique_ptr<FrameReader> reader;
    PictureFactsCache pictures;
    FrameSpan span;
    int num = 0, den = 1;
    HRESULT hr = OpenFrames(how.plan, pictures, &source, &reader, &span, &num, &den);
    std::vector<StretchEncoder> encoders(starts.size());
    if (SUCCEEDED(hr)) hr = FeedEncoders(how, from, to, starts, stop, *reader, num, den, &encoders);
    for (size_t i = 0; i < starts.size(); ++i) {
        const guint64 end = i + 1 < starts.size() ? from + starts[i + 1] : to;
        if (FAILED(hr)) {
            made[i].set_value({hr, {}});
            continue;
        }
        EncodedStretch stretch = Collect(how, encoders[i], from + starts[i], end, num, den);
        if (FAILED(stretch.result)) hr = stretch.result;  // the later stretches would not follow
        made[i].set_value(std::move(stretch));
        encoders[i].Stop();
    }
}

}  // namespace

// mpeg2enc is not known to be safe in several threads at once: its frames are made in one
// stretch.
HeadStretches::HeadStretches(const StretchEncoding& how, guint64 from, guint64 to) {
    if (from >= to) return;
    std::vector<uint64_t> starts = IsMpeg12(how.stored_caps.Get())
                                       ? std::vector<uint64_t>{0}
                                       : StretchStarts(to - from, g_get_num_processors());
    auto made = std::make_shared<std::vector<std::promise<EncodedStretch>>>(starts.size());
    for (std::promise<EncodedStretch>& p : *made) made_.push_back(p.get_future());
    auto make = [how, from, to, starts = std::move(starts), made](std::stop_token stop) {
        MakeStretches(stop, how, from, to, starts, *made);
    };
    try {
        maker_ = std::jthread(make);
    } catch (const std::system_error&) {
        make(std::stop_token());
    }
}

EncodedStretch HeadStretches::Take() {
    EncodedStretch stretch = made_.front().get();
    made_.pop_front();
    return stretch;
}

}  // namespace media
