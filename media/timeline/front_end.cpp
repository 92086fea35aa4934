// Builds the render graph's front end from a timeline plan with GES.
#include "media/timeline/front_end.h"

#include <ges/ges.h>
#include <gst/pbutils/pbutils.h>

#include <cmath>
#include <mutex>
#include <string>

#include "media/gst_support.h"

namespace media {
namespace {

bool EnsureGes() {
    static bool ready = [] { return EnsureGstreamer() && ges_init(); }();
    return ready;
}

std::string UriOf(const std::string& path) {
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    g_clear_error(&error);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

GESUriClipAsset* AssetOf(const std::string& path, HRESULT* result) {
    std::string uri = UriOf(path);
    GError* error = nullptr;
    GESUriClipAsset* asset =
        uri.empty() ? nullptr : ges_uri_clip_asset_request_sync(uri.c_str(), &error);
    if (!asset) {
        GST_WARNING("cannot use \"%s\" in a timeline: %s", path.c_str(),
                    error ? error->message : "");
        *result = VFW_E_NOT_FOUND;
    }
    g_clear_error(&error);
    return asset;
}

// The restriction caps of a group whose format comes from `asset`: picture size and frame rate,
// or sample rate and channels of the file's first stream of the group's kind.
GstCaps* FormatFrom(GESUriClipAsset* asset, bool video) {
    GstDiscovererInfo* info = ges_uri_clip_asset_get_info(asset);
    GList* streams = video ? gst_discoverer_info_get_video_streams(info)
                           : gst_discoverer_info_get_audio_streams(info);
    GstCaps* caps = nullptr;
    if (streams && video) {
        auto* v = GST_DISCOVERER_VIDEO_INFO(streams->data);
        caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT,
                                   gst_discoverer_video_info_get_width(v), "height", G_TYPE_INT,
                                   gst_discoverer_video_info_get_height(v), nullptr);
        guint num = gst_discoverer_video_info_get_framerate_num(v);
        guint den = gst_discoverer_video_info_get_framerate_denom(v);
        if (num > 0 && den > 0)
            gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, num, den, nullptr);
    } else if (streams) {
        auto* a = GST_DISCOVERER_AUDIO_INFO(streams->data);
        caps = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT,
                                   gst_discoverer_audio_info_get_sample_rate(a), "channels",
                                   G_TYPE_INT, gst_discoverer_audio_info_get_channels(a), nullptr);
    }
    gst_discoverer_stream_info_list_free(streams);
    return caps;
}

GESTrack* MakeTrack(const GroupPlan& group, HRESULT* result) {
    bool video = group.kind == 0;
    GESTrack* track = video ? GES_TRACK(ges_video_track_new()) : GES_TRACK(ges_audio_track_new());
    if (group.recomp_path.empty()) return track;
    GESUriClipAsset* asset = AssetOf(group.recomp_path, result);
    if (!asset) {
        gst_object_unref(track);
        return nullptr;
    }
    if (GstCaps* caps = FormatFrom(asset, video)) {
        ges_track_set_restriction_caps(track, caps);
        gst_caps_unref(caps);
    }
    gst_object_unref(asset);
    return track;
}

bool AddClip(GESLayer* layer, const ClipPlan& clip, GESTrackType kind, HRESULT* result) {
    GstClockTime start = ToClockTime(clip.start);
    GstClockTime length = ToClockTime(clip.stop) - start;
    GstClockTime inpoint = ToClockTime(clip.media_start);
    GESUriClipAsset* asset = AssetOf(clip.path, result);
    if (!asset) return false;
    GstClockTime file_length = ges_uri_clip_asset_get_duration(asset);
    bool placed = false;
    if (length > 0 && (!GST_CLOCK_TIME_IS_VALID(file_length) || inpoint < file_length)) {
        GESClip* made = ges_layer_add_asset(layer, GES_ASSET(asset), start, inpoint, length, kind);
        placed = made != nullptr;
    }
    gst_object_unref(asset);
    if (!placed) *result = E_INVALIDARG;
    return placed;
}

// The element that takes a group's output, past the converters the graph may have put
// between; null when there is none.
GstElement* Taker(GstPad* output) {
    static const char* const kConverters[] = {"videoconvert", "videoscale", "capsfilter", "queue",
                                              "identity"};
    GstPad* pad = GST_PAD(gst_object_ref(output));
    for (int step = 0; step < 16; ++step) {
        GstPad* peer = gst_pad_get_peer(pad);
        gst_object_unref(pad);
        if (!peer) return nullptr;
        GstElement* element = gst_pad_get_parent_element(peer);
        gst_object_unref(peer);
        if (!element) return nullptr;
        GstElementFactory* factory = gst_element_get_factory(element);
        const char* name = factory ? GST_OBJECT_NAME(factory) : "";
        bool converter = false;
        for (const char* c : kConverters) converter = converter || g_str_equal(name, c);
        if (!converter) return element;
        pad = gst_element_get_static_pad(element, "src");
        gst_object_unref(element);
        if (!pad) return nullptr;
    }
    gst_object_unref(pad);
    return nullptr;
}

// When the stream starts, the graph is complete: a group that goes straight to the AVI
// multiplexer stays 24-bit RGB; one that goes to a compressor keeps the decoder's format, so
// the picture is not converted twice.
GstPadProbeReturn ChooseVideoFormat(GstPad* pad, GstPadProbeInfo* info, gpointer output) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_STREAM_START) return GST_PAD_PROBE_OK;
    GstElement* taker = Taker(GST_PAD(output));
    GstElementFactory* factory = taker ? gst_element_get_factory(taker) : nullptr;
    bool compressor = factory && gst_element_factory_list_is_type(
                                     factory, GST_ELEMENT_FACTORY_TYPE_VIDEO_ENCODER);
    if (taker) gst_object_unref(taker);
    if (compressor) {
        GstObject* filter = gst_pad_get_parent(pad);
        GstCaps* any = gst_caps_new_empty_simple("video/x-raw");
        g_object_set(filter, "caps", any, nullptr);
        gst_caps_unref(any);
        gst_object_unref(filter);
    }
    return GST_PAD_PROBE_REMOVE;
}

// videoconvert or audioconvert into the group's uncompressed format, after the track's pad.
GstPad* ConvertedOutput(GstBin* bin, GstPad* track_pad, bool video, int index) {
    // The queue lets decoding and what follows the group (conversion, a compressor, the
    // multiplexer) run on two threads.
    const char* description =
        video ? "queue max-size-buffers=8 max-size-bytes=0 max-size-time=0"
                " ! videoconvert n-threads=0 ! capsfilter name=format caps=video/x-raw,format=BGR"
              : "queue ! audioconvert ! audioresample ! capsfilter caps=audio/x-raw,format=S16LE";
    GError* error = nullptr;
    GstElement* convert = gst_parse_bin_from_description(description, TRUE, &error);
    g_clear_error(&error);
    if (!convert) return nullptr;
    gst_bin_add(bin, convert);
    GstPad* sink = gst_element_get_static_pad(convert, "sink");
    bool linked = gst_pad_link(track_pad, sink) == GST_PAD_LINK_OK;
    gst_object_unref(sink);
    if (!linked) return nullptr;
    GstPad* src = gst_element_get_static_pad(convert, "src");
    std::string name = "Group " + std::to_string(index);
    GstPad* ghost = gst_ghost_pad_new(name.c_str(), src);
    gst_object_unref(src);
    if (video) {
        GstElement* filter = gst_bin_get_by_name(GST_BIN(convert), "format");
        GstPad* filter_sink = gst_element_get_static_pad(filter, "sink");
        gst_pad_add_probe(filter_sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, ChooseVideoFormat,
                          gst_object_ref(ghost), gst_object_unref);
        gst_object_unref(filter_sink);
        gst_object_unref(filter);
    }
    return ghost;
}

bool AddGroup(GstBin* bin, GESTimeline* timeline, const GroupPlan& group, int index,
              HRESULT* result) {
    if (group.kind != 0 && group.kind != 1) {
        *result = E_UNEXPECTED;
        return false;
    }
    GESTrack* track = MakeTrack(group, result);
    if (!track) return false;
    // One picture at a time: no compositor. The audio mixer stays; it cuts the sound at the
    // clip's ends to the sample.
    if (group.kind == 0) ges_track_set_mixing(track, FALSE);
    if (!ges_timeline_add_track(timeline, track)) return false;
    GESLayer* layer = ges_timeline_append_layer(timeline);
    GESTrackType kind = group.kind == 0 ? GES_TRACK_TYPE_VIDEO : GES_TRACK_TYPE_AUDIO;
    if (group.clips.empty()) *result = E_INVALIDARG;
    for (const ClipPlan& clip : group.clips)
        if (!AddClip(layer, clip, kind, result)) return false;
    if (group.clips.empty()) return false;
    GstPad* pad = ges_timeline_get_pad_for_track(timeline, track);
    GstPad* out = pad ? ConvertedOutput(bin, pad, group.kind == 0, index) : nullptr;
    if (!out) {
        *result = E_FAIL;
        return false;
    }
    gst_element_add_pad(GST_ELEMENT(bin), out);
    return true;
}

}  // namespace

GstClockTime ToClockTime(double seconds) {
    return static_cast<GstClockTime>(std::llround(seconds * GST_SECOND));
}

GstElement* BuildFrontEnd(const std::vector<GroupPlan>& groups, HRESULT* result) {
    *result = S_OK;
    if (!EnsureGes()) {
        *result = E_FAIL;
        return nullptr;
    }
    if (groups.empty()) {
        *result = E_INVALIDARG;
        return nullptr;
    }
    GstElement* bin = gst_bin_new("Front end");
    GESTimeline* timeline = ges_timeline_new();
    gst_bin_add(GST_BIN(bin), GST_ELEMENT(timeline));
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!AddGroup(GST_BIN(bin), timeline, groups[i], static_cast<int>(i), result)) {
            if (SUCCEEDED(*result)) *result = E_FAIL;
            gst_object_unref(gst_object_ref_sink(bin));
            return nullptr;
        }
    }
    ges_timeline_commit(timeline);
    return bin;
}

}  // namespace media
