// Renderer choice of the playback graph, e.g. for a desktop session:
//   playbin audio-sink=autoaudiosink video-sink=xvimagesink
//           (the audio sink a bin: audioconvert ! audiopanorama method=simple ! audioconvert !
//            audioresample ! autoaudiosink)
// and headless: both sinks "fakesink sync=true".
#include "media/playback/renderers.h"

#include <QCoreApplication>
#include <QVariant>

namespace media {
namespace {

// Makes the sinks for playbin: a caller's description wins, else real devices are tried in order,
// else a fake sink stands in. Elements pass through Sunk, which turns GStreamer's floating
// reference into an owned one and null into an empty reference. MakeBalancedRenderer then wraps
// the chosen sound sink in a bin with the balance filter before it.
GstRef<GstElement> Sunk(GstElement* element) {
    if (!element) return {};
    return GstRef<GstElement>::Adopt(GST_ELEMENT(gst_object_ref_sink(element)));
}

GstRef<GstElement> FromDescription(const std::string& description) {
    GError* error = nullptr;
    // TRUE gives the bin ghost pads for its unlinked pads, so a whole description can be linked
    // like one element.
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (error) {
        GST_WARNING("renderer \"%s\": %s", description.c_str(), error->message);
        g_error_free(error);
    }
    return Sunk(bin);
}

// The element when it opens its device (reaches READY), else null.
GstRef<GstElement> Opened(const char* factory) {
    GstRef<GstElement> element = Sunk(gst_element_factory_make(factory, nullptr));
    if (!element) return {};
    bool ready = gst_element_set_state(element.Get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    // Done in both cases: it frees the device for playbin to open later, and an element must be in
    // NULL before it is released.
    gst_element_set_state(element.Get(), GST_STATE_NULL);
    return ready ? element : GstRef<GstElement>{};
}

GstRef<GstElement> FakeRenderer() {
    GstRef<GstElement> sink = Sunk(gst_element_factory_make("fakesink", nullptr));
    // A fakesink does not sync by default and would rush through the file as fast as it decodes.
    if (sink) g_object_set(sink.Get(), "sync", TRUE, nullptr);
    return sink;
}

// Asked through the object model, so the library needs Qt Core only.
bool ShowsOnX11() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication") &&
           app->property("platformName").toString() == QLatin1String("xcb");
}

}  // namespace

GstRef<GstElement> MakeAudioRenderer(const std::string& description) {
    if (!description.empty()) return FromDescription(description);
    for (const char* factory : {"pulsesink", "alsasink"})
        if (GstRef<GstElement> sink = Opened(factory)) return sink;
    return FakeRenderer();
}

GstRef<GstElement> MakeVideoRenderer(const std::string& description) {
    if (!description.empty()) return FromDescription(description);
    if (ShowsOnX11())
        for (const char* factory : {"xvimagesink", "ximagesink"})
            if (GstRef<GstElement> sink = Opened(factory)) return sink;
    return FakeRenderer();
}

GstRef<GstElement> MakeBalancedRenderer(GstRef<GstElement> renderer, GstElement** panorama) {
    *panorama = nullptr;
    GstRef<GstElement> front = FromDescription(
        "audioconvert ! audiopanorama method=simple ! audioconvert ! audioresample");
    // If the filter cannot be made, the renderer goes back bare and *panorama stays null, so sound
    // still plays without balance.
    if (!front || !renderer) return renderer;
    GstRef<GstElement> bin = Sunk(gst_bin_new(nullptr));
    // The bin takes a reference of its own to each (they are no longer floating).
    gst_bin_add_many(GST_BIN(bin.Get()), front.Get(), renderer.Get(), nullptr);
    if (!gst_element_link(front.Get(), renderer.Get())) return renderer;
    GstPad* inner = gst_element_get_static_pad(front.Get(), "sink");
    // The ghost pad is the bin's only way in; it holds its own reference to the inner pad.
    gst_element_add_pad(bin.Get(), gst_ghost_pad_new("sink", inner));
    gst_object_unref(inner);
    GstIterator* it =
        gst_bin_iterate_all_by_element_factory_name(GST_BIN(front.Get()), "audiopanorama");
    GValue item = G_VALUE_INIT;
    // The pointer outlives the unset below because the bin owns the element.
    if (gst_iterator_next(it, &item) == GST_ITERATOR_OK)
        *panorama = GST_ELEMENT(g_value_get_object(&item));
    g_value_unset(&item);
    gst_iterator_free(it);
    return bin;
}

}  // namespace media
