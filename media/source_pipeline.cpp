// The detector's pipeline on one file:
//   filesrc ! decodebin ! appsink        (the first video stream, decoded)
//                       ! fakesink       (each other stream, parsed, buffers dropped)
// Streams are reported in the container's order: decodebin exposes video before audio, so
// the order is taken from the demuxer's own pads, matched by stream id.
#include "source_pipeline.h"

#include <gst/video/video.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string_view>

#include "avi_picture_times.h"
#include "major_types.h"
#include "stream_end.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace {

// decodebin's autoplug-select answers (GstAutoplugSelectResult).
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugExpose = 1;

constexpr int kFrameQueueBuffers = 2;
// Threads of libav decoders. One decodes a movie through faster than frame threads do (each
// frame handed between threads costs more than the threads gain), seeks to a frame sooner, and
// holds fewer pictures (measured on MPEG-4 ASP, 640 x 480).
constexpr int kDecoderThreads = 1;

bool HasKlass(GstElementFactory* factory, const char* word) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return klass && std::string_view(klass).find(word) != std::string_view::npos;
}

bool IsVideoCaps(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return false;
    std::string_view name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    return name.starts_with("video/") || name.starts_with("image/");
}

bool IsAudioCaps(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return false;
    return std::string_view(gst_structure_get_name(gst_caps_get_structure(caps, 0)))
        .starts_with("audio/");
}

constexpr int kSoundQueueBuffers = 8;

/// audioconvert ! appsink named "frames", for 16-bit PCM in the stream's rate and channels.
GstElement* MakeSoundSink() {
    const std::string description =
        "audioconvert ! appsink name=frames caps=audio/x-raw,format=S16LE,layout=interleaved"
        " sync=false enable-last-sample=false max-buffers=" +
        std::to_string(kSoundQueueBuffers);
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    g_clear_error(&error);
    return bin;
}

std::string StreamIdOf(GstPad* pad) {
    gchar* id = gst_pad_get_stream_id(pad);
    std::string text = id ? id : "";
    g_free(id);
    return text;
}

/// The sink pad of the decoder behind one of decodebin's pads: it takes the stream's frames
/// one by one, in decoding order.
GstRef<GstPad> DecoderSinkOf(GstPad* exposed) {
    if (!GST_IS_GHOST_PAD(exposed)) return {};
    GstRef<GstPad> target = GstRef<GstPad>::Adopt(gst_ghost_pad_get_target(GST_GHOST_PAD(exposed)));
    if (!target) return {};
    GstRef<GstElement> decoder =
        GstRef<GstElement>::Adopt(gst_pad_get_parent_element(target.Get()));
    GstElementFactory* factory = decoder ? gst_element_get_factory(decoder.Get()) : nullptr;
    if (!factory || !HasKlass(factory, "Decoder")) return {};
    return GstRef<GstPad>::Adopt(gst_element_get_static_pad(decoder.Get(), "sink"));
}

GstPadProbeReturn DropBuffers(GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_DROP; }

/// Lets decoders hand over frames with their own strides (video meta) instead of copying
/// each one into a tightly packed buffer.
GstPadProbeReturn AcceptVideoMeta(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION)
        gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    return GST_PAD_PROBE_OK;
}

gint64 NowUs() { return g_get_monotonic_time(); }

constexpr GstClockTime kEndScanStep = 2 * GST_SECOND;
// Streams without a length header are read this long for it; a stream still without one
// keeps its length unknown.
constexpr GstClockTime kLengthScanTimeout = 5 * GST_SECOND;

StreamEnd::Ns TimeOrNone(GstClockTime t) {
    return GST_CLOCK_TIME_IS_VALID(t) ? StreamEnd::Ns(t) : std::nullopt;
}

/// What a pad probe sees of the parsed frames while it drops them: where the last one shows,
/// and whether the stream has ended. Only what follows the seek's flush counts: frames and an
/// end of stream still on their way from before the seek are stale. Timestamps are the
/// buffers' own, not stream times: some demuxers' segments (MPEG program streams) do not map
/// them to stream time.
struct TimestampScan {
    std::mutex mutex;
    std::condition_variable changed;
    StreamEnd end;
    GstClockTime frame_ns = 0;  // for frames without a duration
    bool flushed = false;
    bool ended = false;

    /// The probe's data is a std::shared_ptr<TimestampScan>*, freed with the probe (which may
    /// outlive gst_pad_remove_probe while a streaming thread is inside it).
    static GstPadProbeReturn OnData(GstPad*, GstPadProbeInfo* info, gpointer data) {
        TimestampScan* me = static_cast<std::shared_ptr<TimestampScan>*>(data)->get();
        std::lock_guard lock(me->mutex);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            const GstClockTime duration = GST_BUFFER_DURATION(buffer);
            if (me->flushed)
                me->end.Add(TimeOrNone(GST_BUFFER_PTS(buffer)), TimeOrNone(GST_BUFFER_DTS(buffer)),
                            GST_CLOCK_TIME_IS_VALID(duration) ? duration : me->frame_ns);
            return GST_PAD_PROBE_DROP;
        }
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) me->flushed = true;
        if (GST_EVENT_TYPE(event) == GST_EVENT_EOS && me->flushed) {
            me->ended = true;
            me->changed.notify_all();
        }
        return GST_PAD_PROBE_OK;
    }
    static void Release(gpointer data) {
        delete static_cast<std::shared_ptr<TimestampScan>*>(data);
    }
};

}  // namespace

HRESULT ResultOfError(const GError* error) {
    if (!error) return E_FAIL;
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
            case GST_STREAM_ERROR_TYPE_NOT_FOUND:
            case GST_STREAM_ERROR_WRONG_TYPE:
            case GST_STREAM_ERROR_CODEC_NOT_FOUND:
                return VFW_E_UNKNOWN_FILE_TYPE;
            default:
                return VFW_E_INVALID_FILE_FORMAT;
        }
    }
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
            case GST_RESOURCE_ERROR_NOT_FOUND:
                return HRESULT_FROM_WIN32(2);  // ERROR_FILE_NOT_FOUND
            case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            case GST_RESOURCE_ERROR_OPEN_READ:
                return E_ACCESSDENIED;
            default:
                return E_FAIL;
        }
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return VFW_E_UNKNOWN_FILE_TYPE;
    return E_FAIL;
}

SourcePipeline::~SourcePipeline() {
    if (pipeline_) gst_element_set_state(pipeline_.Get(), GST_STATE_NULL);
}

HRESULT SourcePipeline::Open(const std::string& path, GstClockTime timeout) {
    if (!EnsureGstreamer()) return E_FAIL;
    path_ = path;
    if (!Build(path)) return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    if (gst_element_set_state(pipeline_.Get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        hr = TakeError();
        if (SUCCEEDED(hr)) hr = E_FAIL;
    } else {
        hr = WaitForPreroll(timeout);
    }
    if (SUCCEEDED(hr)) {
        CollectStreams();
        if (streams_.empty()) hr = VFW_E_INVALID_FILE_FORMAT;
    }
    if (SUCCEEDED(hr) && decoded_stream_ >= 0) hr = DecodesSomething(timeout);
    if (SUCCEEDED(hr) && decoded_stream_ < 0) LearnMissingLengths(kLengthScanTimeout);
    if (FAILED(hr) || decoded_stream_ < 0) {
        gst_element_set_state(pipeline_.Get(), GST_STATE_NULL);
    } else {
        DropOtherStreams();
        // Frames are pulled as fast as they decode; the small appsink queue holds the
        // decoder back between grabs.
        gst_element_set_state(pipeline_.Get(), GST_STATE_PLAYING);
    }
    GST_INFO("opened %s: 0x%08x, %zu streams, video %d", path.c_str(), unsigned(hr),
             streams_.size(), decoded_stream_);
    return hr;
}

// A stream that decodes to nothing cannot be read from; one still decoding may be slow.
HRESULT SourcePipeline::DecodesSomething(GstClockTime timeout) {
    GstRef<GstSample> first = GstRef<GstSample>::Adopt(gst_app_sink_try_pull_preroll(frames(), 0));
    if (first) return S_OK;
    // A stream that starts with a gap (an MP4 whose edit list starts it later) prerolls on the
    // gap: its first frame comes once it plays.
    gst_element_set_state(pipeline_.Get(), GST_STATE_PLAYING);
    first = GstRef<GstSample>::Adopt(gst_app_sink_try_pull_sample(frames(), timeout));
    if (first) return S_OK;
    return gst_app_sink_is_eos(frames()) ? VFW_E_INVALID_FILE_FORMAT : VFW_E_TIMEOUT;
}

HRESULT SourcePipeline::Reopen(GstClockTime timeout) {
    GST_INFO("reopening %s", path_.c_str());
    if (pipeline_) gst_element_set_state(pipeline_.Get(), GST_STATE_NULL);
    {
        std::lock_guard lock(mutex_);
        exposed_.clear();
        demuxer_pads_.clear();
        appsink_.Reset();
    }
    pipeline_.Reset();
    if (!Build(path_)) return E_OUTOFMEMORY;
    gst_element_set_state(pipeline_.Get(), GST_STATE_PAUSED);
    HRESULT hr = WaitForPreroll(timeout);
    if (SUCCEEDED(hr) && !appsink_) hr = E_FAIL;
    gst_element_set_state(pipeline_.Get(), SUCCEEDED(hr) ? GST_STATE_PLAYING : GST_STATE_NULL);
    return hr;
}

bool SourcePipeline::Build(const std::string& path) {
    pipeline_ =
        GstRef<GstElement>::Adopt(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("media-det"))));
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* decodebin = gst_element_factory_make("decodebin", nullptr);
    if (!pipeline_ || !src || !decodebin) {
        if (src) gst_object_unref(src);
        if (decodebin) gst_object_unref(decodebin);
        return false;
    }
    g_object_set(src, "location", path.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline_.Get()), src, decodebin, nullptr);
    gst_element_link(src, decodebin);
    g_signal_connect(decodebin, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(decodebin, "autoplug-select", G_CALLBACK(OnAutoplugSelect), this);
    g_signal_connect(decodebin, "deep-element-added", G_CALLBACK(OnDeepElementAdded), this);
    return true;
}

int SourcePipeline::OnAutoplugSelect(GstElement*, GstPad*, GstCaps* caps,
                                     GstElementFactory* factory, gpointer self) {
    // Only the decoded kind is decoded; other streams stop at their parser, which still knows
    // their length.
    const bool sound = static_cast<SourcePipeline*>(self)->decode_ == Decode::Sound;
    if (HasKlass(factory, "Decoder") && !(sound ? IsAudioCaps(caps) : IsVideoCaps(caps)))
        return kAutoplugExpose;
    return kAutoplugTry;
}

void SourcePipeline::OnDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && HasKlass(factory, "Demux"))
        g_signal_connect(element, "pad-added", G_CALLBACK(OnDemuxerPadAdded), self);
    if (!factory || !HasKlass(factory, "Decoder")) return;
    FixMpegPictureTimes(element, static_cast<SourcePipeline*>(self)->mpeg_lag_);
    GObjectClass* klass = G_OBJECT_GET_CLASS(element);
    if (g_object_class_find_property(klass, "max-threads"))
        g_object_set(element, "max-threads", kDecoderThreads, nullptr);
}

void SourcePipeline::OnDemuxerPadAdded(GstElement* demuxer, GstPad* pad, gpointer self) {
    auto* me = static_cast<SourcePipeline*>(self);
    FixAviPictureTimesForDecoding(demuxer, pad);
    std::lock_guard lock(me->mutex_);
    me->demuxer_pads_.push_back(GstRef<GstPad>::Ref(pad));
}

void SourcePipeline::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
    auto* me = static_cast<SourcePipeline*>(self);
    GstRef<GstCaps> caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
    if (!caps) caps = GstRef<GstCaps>::Adopt(gst_pad_query_caps(pad, nullptr));
    const char* raw = me->decode_ == Decode::Sound ? "audio/x-raw" : "video/x-raw";
    bool decoded = false;
    {
        std::lock_guard lock(me->mutex_);
        decoded = !me->appsink_ && caps &&
                  gst_structure_has_name(gst_caps_get_structure(caps.Get(), 0), raw);
        me->exposed_.push_back({GstRef<GstPad>::Ref(pad), {}, decoded});
    }
    me->LinkStream(pad, decoded);
}

void SourcePipeline::LinkStream(GstPad* pad, bool decoded) {
    GstElement* sink = nullptr;
    const bool as_video = decoded && decode_ == Decode::Video;
    if (decoded && !as_video) {
        sink = MakeSoundSink();
        GstElement* frames = sink ? gst_bin_get_by_name(GST_BIN(sink), "frames") : nullptr;
        std::lock_guard lock(mutex_);
        appsink_ = GstRef<GstElement>::Adopt(frames);
    } else if (as_video) {
        sink = gst_element_factory_make("appsink", nullptr);
        GstCaps* raw = gst_caps_new_empty_simple("video/x-raw");
        g_object_set(sink, "caps", raw, "sync", FALSE, "max-buffers", kFrameQueueBuffers, "drop",
                     FALSE, "enable-last-sample", FALSE, "qos", FALSE, nullptr);
        gst_caps_unref(raw);
        std::lock_guard lock(mutex_);
        appsink_ = GstRef<GstElement>::Ref(sink);
    } else {
        sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE, nullptr);
        gst_pad_add_probe(
            pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            DropBuffers, nullptr, nullptr);
    }
    if (!sink) return;
    if (as_video) {
        GstPad* frames_pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(frames_pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, AcceptVideoMeta, nullptr,
                          nullptr);
        gst_object_unref(frames_pad);
    }
    gst_bin_add(GST_BIN(pipeline_.Get()), sink);
    GstPad* sinkpad = gst_element_get_static_pad(sink, "sink");
    if (gst_pad_link(pad, sinkpad) != GST_PAD_LINK_OK)
        GST_WARNING("could not link %" GST_PTR_FORMAT, pad);
    gst_object_unref(sinkpad);
    gst_element_sync_state_with_parent(sink);
}

HRESULT SourcePipeline::WaitForPreroll(GstClockTime timeout) {
    GstRef<GstBus> bus = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline_.Get()));
    const gint64 deadline_us = NowUs() + gint64(timeout / GST_USECOND);
    for (;;) {
        const gint64 left_us = deadline_us - NowUs();
        if (left_us <= 0) return VFW_E_TIMEOUT;
        GstRef<GstMessage> msg = GstRef<GstMessage>::Adopt(
            gst_bus_timed_pop_filtered(bus.Get(), GstClockTime(left_us) * GST_USECOND,
                                       GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE)));
        if (!msg) return VFW_E_TIMEOUT;
        if (GST_MESSAGE_TYPE(msg.Get()) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(msg.Get(), &error, &debug);
            GST_INFO("open failed: %s (%s)", error ? error->message : "", debug ? debug : "");
            HRESULT hr = ResultOfError(error);
            g_clear_error(&error);
            g_free(debug);
            return hr;
        }
        if (GST_MESSAGE_SRC(msg.Get()) == GST_OBJECT(pipeline_.Get())) return S_OK;
    }
}

void SourcePipeline::CollectStreams() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> demuxer_ids;
    for (const auto& pad : demuxer_pads_) demuxer_ids.push_back(StreamIdOf(pad.Get()));
    auto order_of = [&demuxer_ids](const std::string& id) {
        auto it = std::find(demuxer_ids.begin(), demuxer_ids.end(), id);
        return id.empty() || it == demuxer_ids.end() ? demuxer_ids.size()
                                                     : size_t(it - demuxer_ids.begin());
    };
    for (auto& e : exposed_) e.stream_id = StreamIdOf(e.pad.Get());
    std::stable_sort(exposed_.begin(), exposed_.end(), [&](const Exposed& a, const Exposed& b) {
        return order_of(a.stream_id) < order_of(b.stream_id);
    });
    streams_.clear();
    decoded_stream_ = -1;
    video_decoder_sink_.Reset();
    for (const auto& e : exposed_) {
        if (e.decoded) {
            decoded_stream_ = int(streams_.size());
            video_decoder_sink_ = DecoderSinkOf(e.pad.Get());
        }
        streams_.push_back(FactsOf(e.pad.Get()));
    }
}

/// Once the streams are known, only the decoded one is read on: the others' buffers go at the
/// demuxer, before they are queued and parsed for nothing.
void SourcePipeline::DropOtherStreams() {
    std::lock_guard lock(mutex_);
    const std::string& decoded = exposed_[size_t(decoded_stream_)].stream_id;
    for (const auto& pad : demuxer_pads_) {
        if (decoded.empty() || StreamIdOf(pad.Get()) == decoded) continue;
        gst_pad_add_probe(
            pad.Get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            DropBuffers, nullptr, nullptr);
    }
}

/// Parsers of streams without a length header (MPEG audio without a Xing header) learn the
/// length from the frames they parse: the streams are run, their buffers dropped, until the
/// parser tells the length or the file ends.
void SourcePipeline::LearnMissingLengths(GstClockTime timeout) {
    auto missing = [this] {
        return std::any_of(streams_.begin(), streams_.end(),
                           [](const StreamFacts& s) { return s.length_s <= 0; });
    };
    if (!missing()) return;
    GstRef<GstBus> bus = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline_.Get()));
    gst_element_set_state(pipeline_.Get(), GST_STATE_PLAYING);
    const gint64 deadline_us = NowUs() + gint64(timeout / GST_USECOND);
    for (bool ended = false; !ended && missing();) {
        const gint64 left_us = deadline_us - NowUs();
        if (left_us <= 0) break;
        GstRef<GstMessage> msg = GstRef<GstMessage>::Adopt(gst_bus_timed_pop_filtered(
            bus.Get(), GstClockTime(left_us) * GST_USECOND,
            GstMessageType(GST_MESSAGE_DURATION_CHANGED | GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (!msg) break;
        ended = GST_MESSAGE_TYPE(msg.Get()) != GST_MESSAGE_DURATION_CHANGED;
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < streams_.size(); ++i)
            if (streams_[i].length_s <= 0)
                streams_[i].length_s = FactsOf(exposed_[i].pad.Get()).length_s;
    }
}

SourcePipeline::VideoEnd SourcePipeline::FindVideoEnd(GstClockTime timeout) {
    if (!video_decoder_sink_ || decoded_stream_ < 0) return {};
    StreamFacts& video = streams_[size_t(decoded_stream_)];
    // Some demuxers (MPEG transport streams) tell the length only once they play; without it
    // the scan reads the whole stream.
    if (video.length_s <= 0)
        video.length_s = FactsOf(exposed_[size_t(decoded_stream_)].pad.Get()).length_s;
    const GstClockTime estimate = GstClockTime(video.length_s * GST_SECOND);
    GstPad* pad = video_decoder_sink_.Get();
    VideoEnd found;
    for (GstClockTime back = kEndScanStep;; back *= 4) {
        const GstClockTime start = estimate > back ? estimate - back : 0;
        auto scan = std::make_shared<TimestampScan>();
        if (video.fps_num > 0)
            scan->frame_ns = gst_util_uint64_scale(GST_SECOND, video.fps_den, video.fps_num);
        const gulong probe = gst_pad_add_probe(
            pad,
            GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                            GST_PAD_PROBE_TYPE_EVENT_FLUSH),
            TimestampScan::OnData, new std::shared_ptr<TimestampScan>(scan),
            TimestampScan::Release);
        bool ended = false;
        if (gst_element_seek_simple(pipeline_.Get(), GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH,
                                    gint64(start))) {
            std::unique_lock lock(scan->mutex);
            ended = scan->changed.wait_for(lock, std::chrono::nanoseconds(timeout),
                                           [&scan] { return scan->ended; });
        }
        gst_pad_remove_probe(pad, probe);
        std::lock_guard lock(scan->mutex);
        if (!ended) return {};
        found = {scan->end.last_start().value_or(GST_CLOCK_TIME_NONE), scan->end.exact()};
        if (GST_CLOCK_TIME_IS_VALID(found.last_start) || start == 0) break;
    }
    GST_INFO("last video frame at %" GST_TIME_FORMAT "%s", GST_TIME_ARGS(found.last_start),
             found.exact ? "" : " (estimated)");
    return found;
}

StreamFacts SourcePipeline::FactsOf(GstPad* pad) const {
    StreamFacts facts;
    GstRef<GstCaps> caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
    facts.major_type = MajorTypeOfCaps(caps.Get());
    if (caps && IsVideoCaps(caps.Get())) {
        int n = 0, d = 1;
        if (gst_structure_get_fraction(gst_caps_get_structure(caps.Get(), 0), "framerate", &n,
                                       &d) &&
            n > 0 && d > 0)
            facts.fps_num = n, facts.fps_den = d;
    }
    gint64 duration = -1;
    if (!gst_pad_query_duration(pad, GST_FORMAT_TIME, &duration) || duration <= 0)
        gst_element_query_duration(pipeline_.Get(), GST_FORMAT_TIME, &duration);
    if (duration > 0) facts.length_s = double(duration) / GST_SECOND;
    return facts;
}

HRESULT SourcePipeline::TakeError(bool* in_stream) {
    return TakePipelineError(pipeline_.Get(), in_stream);
}

HRESULT TakePipelineError(GstElement* pipeline, bool* in_stream) {
    if (in_stream) *in_stream = false;
    GstRef<GstBus> bus = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline));
    GstRef<GstMessage> msg =
        GstRef<GstMessage>::Adopt(gst_bus_pop_filtered(bus.Get(), GST_MESSAGE_ERROR));
    if (!msg) return S_OK;
    GError* error = nullptr;
    gst_message_parse_error(msg.Get(), &error, nullptr);
    GST_INFO("pipeline error: %s", error ? error->message : "");
    if (in_stream) *in_stream = error && error->domain == GST_STREAM_ERROR;
    HRESULT hr = ResultOfError(error);
    g_clear_error(&error);
    return hr;
}
