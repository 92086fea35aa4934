// Builds the render graph's front end from a timeline plan: a source of our own per group,
// converted into the group's uncompressed format.
#include "media/timeline/front_end.h"

#include <cmath>
#include <string>

#include "media/gst_support.h"
#include "media/timeline/group_source.h"

namespace media {
namespace {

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
    // No queue: what follows the group up to the multiplexer (conversion, a compressor) runs
    // on the source's own thread, while the file is decoded on the reader's and the graph's
    // queue before the multiplexer takes over from there; one more thread would only hand
    // each buffer on once more (measured: a queue here made the uncompressed save slower).
    // The conversion to RGB is the slowest step of an uncompressed save: two threads share
    // each picture (measured on 640 x 480: 30 s in 0.35 s instead of 0.41 s; more threads
    // gained nothing). A compressor that takes the decoded format leaves it idle.
    const char* description =
        video ? "videoconvert n-threads=2 ! capsfilter name=format caps=video/x-raw,format=BGR"
              : "audioconvert ! audioresample ! capsfilter caps=audio/x-raw,format=S16LE";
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

// The group's output pad, "Group <index>", after the converters.
bool AddOutput(GstBin* bin, GstElement* source, bool video, int index) {
    GstPad* pad = gst_element_get_static_pad(source, "src");
    GstPad* out = ConvertedOutput(bin, pad, video, index);
    gst_object_unref(pad);
    if (out) gst_element_add_pad(GST_ELEMENT(bin), out);
    return out != nullptr;
}

}  // namespace

GstClockTime ToClockTime(double seconds) {
    return static_cast<GstClockTime>(std::llround(seconds * GST_SECOND));
}

GstElement* BuildFrontEnd(const std::vector<GroupPlan>& groups, PictureFactsCache& pictures,
                          HRESULT* result) {
    *result = S_OK;
    if (!EnsureGstreamer()) {
        *result = E_FAIL;
        return nullptr;
    }
    if (groups.empty()) {
        *result = E_INVALIDARG;
        return nullptr;
    }
    std::vector<GstElement*> sources = MakeGroupSources(groups, pictures, result);
    if (sources.empty()) return nullptr;
    GstElement* bin = gst_bin_new("Front end");
    for (GstElement* source : sources) gst_bin_add(GST_BIN(bin), source);
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!AddOutput(GST_BIN(bin), sources[i], groups[i].kind == 0, int(i))) {
            *result = E_FAIL;
            gst_object_unref(gst_object_ref_sink(bin));
            return nullptr;
        }
    }
    return bin;
}

}  // namespace media
