// The stored packets of a file's first audio stream: parsebin demuxes and frames them, the
// first audio pad goes to an appsink and every other pad to a fakesink.
#include "media/stream_copy/stored_sound.h"

#include <cstring>

#include "media/source_pipeline.h"

// Runs a small pipeline that delivers one audio stream's packets, still encoded, to a caller who
// pulls them. Open() prerolls it and returns S_FALSE when there is no sound; pad and demuxer
// callbacks on streaming threads decide which, sharing appsink_ and told_no_sound_ under mutex_.
// It then learns the offset from packet timestamps to stream time, which uses up the first packet,
// so a caller who needs the sound from its start must Seek() before Next().
#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

constexpr gint64 kPullTimeoutUs = 10 * G_USEC_PER_SEC;
// Next() waits in slices this long, so that a pipeline error is noticed between them and not after
// the full timeout.
constexpr GstClockTime kPullPoll = 50 * GST_MSECOND;
constexpr guint kPacketQueue = 64;  // packets the appsink holds before the demuxer waits

constexpr int kExpose = 1;  // parsebin's GST_AUTOPLUG_SELECT_EXPOSE
constexpr int kTry = 0;

/// The other streams are dropped as they come out of the demuxer: no parser is plugged for
/// them (nor its plugin loaded), and their packets are not parsed.
int OnAutoplugSelect(GstElement*, GstPad*, GstCaps* caps, GstElementFactory* factory, gpointer) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const bool parser = klass && std::strstr(klass, "Parser");
    const bool audio =
        caps && gst_caps_get_size(caps) > 0 &&
        g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    return parser && !audio ? kExpose : kTry;
}

bool IsAudio(GstPad* pad) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // A pad that has no caps set yet is asked what it could carry; its first structure decides.
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const bool audio =
        caps && gst_caps_get_size(caps) > 0 &&
        g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (caps) gst_caps_unref(caps);
    return audio;
}

}  // namespace

// Going to NULL stops the streaming threads, whose callbacks hold a bare pointer to this object,
// before its members are destroyed.
StoredSound::~StoredSound() {
    if (pipeline_) gst_element_set_state(pipeline_.Get(), GST_STATE_NULL);
}

HRESULT StoredSound::Open(const std::string& path, GstClockTime timeout) {
    if (!EnsureGstreamer()) return E_FAIL;
    pipeline_ = GstRef<GstElement>::Adopt(
        GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("stored sound"))));
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* parse = gst_element_factory_make("parsebin", nullptr);
    if (!pipeline_ || !src || !parse) {
        if (src) gst_object_unref(gst_object_ref_sink(src));
        if (parse) gst_object_unref(gst_object_ref_sink(parse));
        return E_OUTOFMEMORY;
    }
    g_object_set(src, "location", path.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline_.Get()), src, parse, nullptr);
    gst_element_link(src, parse);
    g_signal_connect(parse, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(parse, "autoplug-select", G_CALLBACK(OnAutoplugSelect), nullptr);
    g_signal_connect(pipeline_.Get(), "deep-element-added", G_CALLBACK(OnDeepElementAdded), this);
    HRESULT hr = WaitForPreroll(timeout);
    if (FAILED(hr)) return hr;
    {
        std::lock_guard lock(mutex_);
        if (!appsink_) return S_FALSE;
    }
    // Packets are pulled as fast as they are read; the appsink's queue holds the demuxer back.
    gst_element_set_state(pipeline_.Get(), GST_STATE_PLAYING);
    // Stream time as the detector's pictures have it, after the same accurate seek to the
    // start: a transport stream's demuxer counts it from its own zero before such a seek and
    // from the seek's target after it.
    if (!gst_element_seek(pipeline_.Get(), 1.0, GST_FORMAT_TIME,
                          GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, -1))
        return E_FAIL;
    return LearnStreamTime();
}

// parsebin creates its demuxers itself once it knows the file type, so they are caught here as
// they are added at any depth.
void StoredSound::OnDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    // After parsebin's own handler, which exposes the streams it knows.
    if (klass && std::strstr(klass, "Demux"))
        g_signal_connect_after(element, "no-more-pads", G_CALLBACK(OnDemuxerDone), self);
}

void StoredSound::OnDemuxerDone(GstElement* demuxer, gpointer self) {
    if (!AnySourcePad(demuxer, IsAudio)) static_cast<StoredSound*>(self)->TellNoSound();
}

GstPadProbeReturn StoredSound::DropOtherStream(GstPad*, GstPadProbeInfo* info, gpointer self) {
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        // A file the demuxer does not list ahead (an elementary stream) is read to its end.
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
            static_cast<StoredSound*>(self)->TellNoSound();
        return GST_PAD_PROBE_OK;
    }
    // To the demuxer a dropped packet counts as delivered, so it reads on towards the sound.
    return GST_PAD_PROBE_DROP;
}

// May be called from several streaming threads and for several streams; the flag lets one message
// through. That message wakes WaitForPreroll(), and Open() then finds no appsink_.
void StoredSound::TellNoSound() {
    std::lock_guard lock(mutex_);
    // Without sound no sink waits for a packet, and so no preroll ends the wait for one.
    if (appsink_ || told_no_sound_) return;
    told_no_sound_ = true;
    GstElement* pipeline = pipeline_.Get();
    gst_element_post_message(
        pipeline,
        gst_message_new_application(GST_OBJECT(pipeline), gst_structure_new_empty("no-sound")));
}

void StoredSound::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
    auto* me = static_cast<StoredSound*>(self);
    std::lock_guard lock(me->mutex_);
    GstElement* sink = nullptr;
    if (!me->appsink_ && IsAudio(pad)) {
        sink = gst_element_factory_make("appsink", nullptr);
        g_object_set(sink, "sync", FALSE, "enable-last-sample", FALSE, "max-buffers", kPacketQueue,
                     nullptr);
        me->appsink_ = GstRef<GstElement>::Ref(sink);
        if (sink) me->batch_.Watch(sink);
    } else {
        // The other streams' packets are dropped before their sink: a sink holding one while
        // the pipeline prerolls would hold the demuxer, and the sound would never come.
        gst_pad_add_probe(
            pad,
            GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                            GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
            DropOtherStream, me, nullptr);
        sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE, nullptr);
    }
    if (!sink) return;
    gst_bin_add(GST_BIN(me->pipeline_.Get()), sink);
    GstPad* sink_pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sink_pad);
    gst_object_unref(sink_pad);
    gst_element_sync_state_with_parent(sink);
}

HRESULT StoredSound::WaitForPreroll(GstClockTime timeout) {
    if (gst_element_set_state(pipeline_.Get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        const HRESULT hr = TakeError();
        return FAILED(hr) ? hr : E_FAIL;
    }
    GstRef<GstBus> bus = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline_.Get()));
    // One deadline covers the whole wait, so messages that don't end it cannot extend it.
    const gint64 deadline_us = g_get_monotonic_time() + gint64(timeout / GST_USECOND);
    for (;;) {
        const gint64 left_us = deadline_us - g_get_monotonic_time();
        if (left_us <= 0) return VFW_E_TIMEOUT;
        GstRef<GstMessage> msg = GstRef<GstMessage>::Adopt(gst_bus_timed_pop_filtered(
            bus.Get(), GstClockTime(left_us) * GST_USECOND,
            GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_APPLICATION)));
        if (!msg) return VFW_E_TIMEOUT;
        if (GST_MESSAGE_TYPE(msg.Get()) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(msg.Get(), &error, nullptr);
            GST_INFO("stored sound: %s", error ? error->message : "");
            const HRESULT hr = ResultOfError(error);
            g_clear_error(&error);
            return hr;
        }
        // An application message is the one from TellNoSound(); otherwise the pipeline itself has
        // to report that its state change is done.
        if (GST_MESSAGE_TYPE(msg.Get()) == GST_MESSAGE_APPLICATION ||
            GST_MESSAGE_SRC(msg.Get()) == GST_OBJECT(pipeline_.Get()))
            return S_OK;
    }
}

HRESULT StoredSound::TakeError() { return TakePipelineError(pipeline_.Get()); }

HRESULT StoredSound::Seek(GstClockTime stream_time) {
    const bool ok =
        gst_element_seek(pipeline_.Get(), 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH,
                         GST_SEEK_TYPE_SET, gint64(stream_time), GST_SEEK_TYPE_NONE, -1);
    batch_.Clear();
    return ok ? S_OK : E_FAIL;
}

HRESULT StoredSound::Next(GstSample** packet) {
    *packet = nullptr;
    GstAppSink* sink = GST_APP_SINK(appsink_.Get());
    const gint64 deadline_us = g_get_monotonic_time() + kPullTimeoutUs;
    for (;;) {
        if ((*packet = batch_.Take(sink, kPullPoll))) return S_OK;
        if (gst_app_sink_is_eos(sink)) return S_OK;
        const HRESULT hr = TakeError();
        if (FAILED(hr)) return hr;
        if (g_get_monotonic_time() > deadline_us) return VFW_E_TIMEOUT;
    }
}

HRESULT StoredSound::LearnStreamTime() {
    GstSample* first = nullptr;
    HRESULT hr = Next(&first);
    if (FAILED(hr) || !first) return FAILED(hr) ? hr : VFW_E_INVALID_FILE_FORMAT;
    caps_ = GstRef<GstCaps>::Ref(gst_sample_get_caps(first));
    GstBuffer* buffer = gst_sample_get_buffer(first);
    const GstSegment* segment = gst_sample_get_segment(first);
    if (buffer && segment && GST_BUFFER_PTS_IS_VALID(buffer)) {
        // Packets may start before the segment does (a demuxer's first sound a little ahead of
        // its pictures): placed before its start, not dropped.
        guint64 stream = 0;
        // The sign tells on which side of stream time 0 the packet lies. If the segment starts at
        // 1 s for stream time 0, a packet at 0.98 s gives -0.02 s and an offset of -1 s; a later
        // packet at 3 s is then placed at 2 s.
        const int sign = gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME,
                                                         GST_BUFFER_PTS(buffer), &stream);
        if (sign != 0)
            pts_to_stream_ =
                (sign > 0 ? gint64(stream) : -gint64(stream)) - gint64(GST_BUFFER_PTS(buffer));
    }
    gst_sample_unref(first);
    return caps_ && pts_to_stream_ ? S_OK : VFW_E_INVALID_FILE_FORMAT;
}

std::optional<gint64> StoredSound::StreamTimeOf(GstBuffer* packet) const {
    // No value tells SoundRange::NextPacket() to carry on from the end of the packet before.
    if (!pts_to_stream_ || !packet || !GST_BUFFER_PTS_IS_VALID(packet)) return std::nullopt;
    return gint64(GST_BUFFER_PTS(packet)) + *pts_to_stream_;
}

}  // namespace media
