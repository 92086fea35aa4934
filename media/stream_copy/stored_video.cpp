// The stored video stream: filesrc ! parsebin, stopping before any parser, the first video
// stream into an appsink, every other stream dropped. parsebin, unlike decodebin, puts no
// queue after the demuxer: each packet is handed between threads once less.
#include "media/stream_copy/stored_video.h"

#include <gst/app/gstappsink.h>

#include <string_view>

#include "media/avi_picture_times.h"
#include "media/source_pipeline.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

constexpr int kExpose = 1;  // parsebin's GST_AUTOPLUG_SELECT_EXPOSE
constexpr int kTry = 0;
// When this many packets wait, the appsink blocks the streaming thread, so a slow reader holds the
// demuxer back instead of filling memory.
constexpr int kQueuedPackets = 64;
constexpr GstClockTime kPullTimeout = 10 * GST_SECOND;

// The class is a slash-separated text such as "Codec/Demuxer", so a part of a word like "Demux" is
// enough to match.
bool HasKlass(GstElementFactory* factory, const char* word) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return klass && std::string_view(klass).find(word) != std::string_view::npos;
}

// Empty for null, empty and ANY caps, which have no first structure to ask for a name; the
// comparisons made by the callers then simply come out false.
std::string_view NameOf(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return {};
    return gst_structure_get_name(gst_caps_get_structure(caps, 0));
}

bool IsVideo(const GstCaps* caps) {
    const std::string_view name = NameOf(caps);
    // Motion JPEG comes as image/jpeg, so image types count as video too.
    return name.starts_with("video/") || name.starts_with("image/");
}

/// MPEG-1/2 video out of a program or transport stream comes in arbitrary pieces: only its
/// parser makes frames of them.
bool NeedsFraming(const GstCaps* caps) {
    int version = 0;
    // The name is tested first, so that the structure is only read from caps that have one.
    // Version 2 gives true and version 4 false; caps without a version give false as well.
    return NameOf(caps) == "video/mpeg" &&
           gst_structure_get_int(gst_caps_get_structure(caps, 0), "mpegversion", &version) &&
           version < 4;
}

// True for both avc and avc3, where each NAL unit follows its length instead of a start code.
// LinkVideo() converts these to byte-stream.
bool IsLengthPrefixedH264(const GstCaps* caps) {
    if (NameOf(caps) != "video/x-h264") return false;
    const char* format = gst_structure_get_string(gst_caps_get_structure(caps, 0), "stream-format");
    return format && std::string_view(format).starts_with("avc");
}

// Times pass unchanged without a time segment. Otherwise the full variant also maps a time outside
// the segment: with start and time both 2 s, 1.5 s stays 1.5 s. A negative stream time or a failed
// mapping gives GST_CLOCK_TIME_NONE, as the result has no sign.
GstClockTime StreamTime(const GstSegment* segment, GstClockTime t) {
    if (!segment || !GST_CLOCK_TIME_IS_VALID(t) || segment->format != GST_FORMAT_TIME) return t;
    guint64 stream = 0;
    return gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, t, &stream) > 0
               ? stream
               : GST_CLOCK_TIME_NONE;
}

}  // namespace

StoredVideo::~StoredVideo() {
    // Stops the streaming threads, whose callbacks hold a plain pointer to this object, before the
    // members go.
    if (pipeline_) gst_element_set_state(pipeline_.Get(), GST_STATE_NULL);
}

// Prerolling in PAUSED makes parsebin find the streams, and OnPadAdded() links the sinks
// meanwhile, so appsink_ and the caps can only be looked at after WaitForPreroll(). SeekBefore()
// and Next() need an Open() that succeeded.
HRESULT StoredVideo::Open(const std::string& path) {
    if (!EnsureGstreamer()) return E_FAIL;
    if (!Build(path)) return E_OUTOFMEMORY;
    HRESULT hr = WaitForPreroll();
    // WaitForPreroll() also succeeds when TellNoVideo() ended the wait; the missing appsink tells
    // the two apart.
    if (SUCCEEDED(hr) && !appsink_) hr = VFW_E_NOT_FOUND;
    if (SUCCEEDED(hr)) {
        GstPad* pad = gst_element_get_static_pad(appsink_.Get(), "sink");
        // Read at the appsink, not at the demuxer, so that for converted H.264 they describe the
        // byte-stream packets Next() hands out.
        caps_ = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
        gst_object_unref(pad);
        if (!caps_) hr = VFW_E_INVALID_FILE_FORMAT;
    }
    // In PAUSED the sink would hold at its first packet. PLAYING lets the queue fill, and with
    // sync=false nothing is paced by the clock.
    gst_element_set_state(pipeline_.Get(), SUCCEEDED(hr) ? GST_STATE_PLAYING : GST_STATE_NULL);
    return hr;
}

bool StoredVideo::Build(const std::string& path) {
    pipeline_ = GstRef<GstElement>::Adopt(
        GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("stored-video"))));
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* parse = gst_element_factory_make("parsebin", nullptr);
    if (!pipeline_ || !src || !parse) {
        if (src) gst_object_unref(src);
        if (parse) gst_object_unref(parse);
        return false;
    }
    g_object_set(src, "location", path.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline_.Get()), src, parse, nullptr);
    gst_element_link(src, parse);
    // The handlers must be in place before the pipeline leaves NULL, because the demuxer is
    // plugged and its pads appear during preroll.
    g_signal_connect(parse, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(parse, "autoplug-select", G_CALLBACK(OnAutoplugSelect), this);
    g_signal_connect(parse, "deep-element-added", G_CALLBACK(OnDeepElementAdded), this);
    return true;
}

int StoredVideo::OnAutoplugSelect(GstElement*, GstPad*, GstCaps* caps, GstElementFactory* factory,
                                  gpointer) {
    // Exposing ends the chain at this pad, which leaves the stream as the container stores it.
    // Demuxers fall through to kTry, as does the parser of MPEG-1/2 video.
    if (HasKlass(factory, "Decoder")) return kExpose;
    if (HasKlass(factory, "Parser") && !NeedsFraming(caps)) return kExpose;
    return kTry;
}

void StoredVideo::OnDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || !HasKlass(factory, "Demux")) return;
    g_signal_connect(element, "pad-added", G_CALLBACK(FixAviPictureTimes), nullptr);
    // After parsebin's own handler, which exposes the streams it knows.
    g_signal_connect_after(element, "no-more-pads", G_CALLBACK(OnDemuxerDone), self);
    auto* me = static_cast<StoredVideo*>(self);
    std::lock_guard lock(me->mutex_);
    // The first demuxer plugged keeps the place, whatever is nested in it. The factory's name is
    // used because an element's own name carries a number, as in avidemux0, and the probe compares
    // with "avidemux".
    if (me->demuxer_.empty()) me->demuxer_ = GST_OBJECT_NAME(factory);
}

void StoredVideo::OnDemuxerDone(GstElement* demuxer, gpointer self) {
    const bool video = AnySourcePad(demuxer, [](GstPad* pad) {
        GstRef<GstCaps> caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
        // A pad may not have its caps fixed yet; the query then tells what it could carry.
        if (!caps) caps = GstRef<GstCaps>::Adopt(gst_pad_query_caps(pad, nullptr));
        return IsVideo(caps.Get());
    });
    if (!video) static_cast<StoredVideo*>(self)->TellNoVideo();
}

GstPadProbeReturn StoredVideo::DropOtherStream(GstPad*, GstPadProbeInfo* info, gpointer self) {
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        // A file the demuxer does not list ahead (an elementary stream) is read to its end.
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
            static_cast<StoredVideo*>(self)->TellNoVideo();
        return GST_PAD_PROBE_OK;
    }
    // A dropped packet counts as delivered to whoever pushed it, so the demuxer reads on.
    return GST_PAD_PROBE_DROP;
}

// Without video no sink waits for a packet, and so no preroll ends the wait for one.
void StoredVideo::TellNoVideo() {
    std::lock_guard lock(mutex_);
    // The demuxer's signal and the end of several dropped streams can each lead here; one message
    // is enough, and none is due once the video has its sink.
    if (appsink_ || told_no_video_) return;
    told_no_video_ = true;
    GstElement* pipeline = pipeline_.Get();
    gst_element_post_message(
        pipeline,
        gst_message_new_application(GST_OBJECT(pipeline), gst_structure_new_empty("no-video")));
}

std::string StoredVideo::demuxer() const {
    std::lock_guard lock(mutex_);
    return demuxer_;
}

GstClockTime StoredVideo::duration() const {
    // A failed query and a length of 0 both count as unknown, and LastPicture() then gives up.
    gint64 duration = -1;
    return gst_element_query_duration(pipeline_.Get(), GST_FORMAT_TIME, &duration) && duration > 0
               ? GstClockTime(duration)
               : GST_CLOCK_TIME_NONE;
}

void StoredVideo::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
    auto* me = static_cast<StoredVideo*>(self);
    GstRef<GstCaps> caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
    if (!caps) caps = GstRef<GstCaps>::Adopt(gst_pad_query_caps(pad, nullptr));
    // Only the first video stream is linked; a second one is dropped like the rest.
    if (!me->appsink_ && IsVideo(caps.Get())) return me->LinkVideo(pad, caps.Get());
    if (NameOf(caps.Get()).starts_with("audio/")) me->has_sound_ = true;
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    // The probe below lets no packet through, so with async left on this sink would wait for its
    // preroll and hold up that of the whole pipeline.
    g_object_set(sink, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE, nullptr);
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                      GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      DropOtherStream, me, nullptr);
    gst_bin_add(GST_BIN(me->pipeline_.Get()), sink);
    GstPad* sinkpad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkpad);
    gst_object_unref(sinkpad);
    gst_element_sync_state_with_parent(sink);
}

void StoredVideo::LinkVideo(GstPad* pad, GstCaps* caps) {
    std::string description =
        "appsink name=packets sync=false enable-last-sample=false"
        " max-buffers=" +
        std::to_string(kQueuedPackets);
    // Here h264parse repeats the parameter sets before each IDR picture, so a copy may begin at
    // any of them, and alignment=au makes each packet one whole picture. Other formats reach the
    // appsink directly.
    if (IsLengthPrefixedH264(caps))
        description =
            "h264parse config-interval=-1 ! video/x-h264,stream-format=byte-stream,"
            "alignment=au ! " +
            description;
    GError* error = nullptr;
    // TRUE gives the bin a ghost pad for the unlinked end, which is the "sink" pad fetched below
    // whether or not h264parse comes first.
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    g_clear_error(&error);
    if (!bin) return;
    {
        // This runs on a streaming thread, while TellNoVideo() may be testing appsink_ on another.
        std::lock_guard lock(mutex_);
        appsink_ = GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(bin), "packets"));
    }
    // Done before the pad is linked, so no packet reaches the sink ahead of it.
    if (appsink_) batch_.Watch(appsink_.Get());
    gst_bin_add(GST_BIN(pipeline_.Get()), bin);
    GstPad* sinkpad = gst_element_get_static_pad(bin, "sink");
    if (gst_pad_link(pad, sinkpad) != GST_PAD_LINK_OK)
        GST_WARNING("could not link %" GST_PTR_FORMAT, pad);
    gst_object_unref(sinkpad);
    // An element added to a running pipeline stays in NULL and would refuse packets until it is
    // brought to the pipeline's state.
    gst_element_sync_state_with_parent(bin);
}

HRESULT StoredVideo::WaitForPreroll() {
    if (gst_element_set_state(pipeline_.Get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return VFW_E_INVALID_FILE_FORMAT;
    GstRef<GstBus> bus = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline_.Get()));
    for (;;) {
        GstRef<GstMessage> msg = GstRef<GstMessage>::Adopt(gst_bus_timed_pop_filtered(
            bus.Get(), kOpenGuard,
            GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_APPLICATION)));
        if (!msg) return VFW_E_TIMEOUT;
        // Posted by TellNoVideo(): the wait is over, and Open() turns the missing appsink into
        // VFW_E_NOT_FOUND.
        if (GST_MESSAGE_TYPE(msg.Get()) == GST_MESSAGE_APPLICATION) return S_OK;
        if (GST_MESSAGE_TYPE(msg.Get()) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(msg.Get(), &error, nullptr);
            const HRESULT hr = ResultOfError(error);
            g_clear_error(&error);
            return hr;
        }
        // Only the pipeline's own ASYNC_DONE means that every sink has prerolled; one from an
        // element inside it is passed over and the wait goes on.
        if (GST_MESSAGE_SRC(msg.Get()) == GST_OBJECT(pipeline_.Get())) return S_OK;
    }
}

HRESULT StoredVideo::SeekBefore(GstClockTime t) {
    // Lands on the keyframe at or before t, so reading starts at a picture that needs none before
    // it. For a 60 s movie LastPicture() asks for 58 s and may get packets from earlier.
    const auto flags =
        GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE);
    const bool sought = gst_element_seek(pipeline_.Get(), 1.0, GST_FORMAT_TIME, flags,
                                         GST_SEEK_TYPE_SET, gint64(t), GST_SEEK_TYPE_NONE, -1);
    // Packets still in the batch come from before the seek, and Next() would hand them out ahead
    // of those from the new place.
    batch_.Clear();
    return sought ? S_OK : E_FAIL;
}

HRESULT StoredVideo::Next(std::optional<StoredPacket>* packet) {
    packet->reset();
    GstRef<GstSample> sample =
        GstRef<GstSample>::Adopt(batch_.Take(GST_APP_SINK(appsink_.Get()), kPullTimeout));
    if (!sample) {
        // No sample can mean the end, an error or a timeout. The end is S_OK with an empty packet;
        // without an error on the pipeline it is taken for a timeout.
        if (gst_app_sink_is_eos(GST_APP_SINK(appsink_.Get()))) return S_OK;
        const HRESULT hr = TakePipelineError(pipeline_.Get());
        return hr == S_OK ? VFW_E_TIMEOUT : hr;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample.Get());
    const GstSegment* segment = gst_sample_get_segment(sample.Get());
    StoredPacket p;
    // A reference of its own keeps the buffer alive when the sample is released on return.
    p.buffer = GstRef<GstBuffer>::Ref(buffer);
    // Showing time comes from the PTS and stored time from the DTS; either stays
    // GST_CLOCK_TIME_NONE when the buffer lacks it.
    p.shows = StreamTime(segment, GST_BUFFER_PTS(buffer));
    p.stored = StreamTime(segment, GST_BUFFER_DTS(buffer));
    // GStreamer marks the pictures that depend on others, so a buffer without the flag is a
    // keyframe.
    p.keyframe = !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    *packet = std::move(p);
    return S_OK;
}

}  // namespace media
