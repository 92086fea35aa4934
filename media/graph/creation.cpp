// Making graphs and filters.
#include <vector>

#include "media/dialogs/codec_settings.h"
#include "media/graph/filter.h"
#include "media/graph/filter_graph.h"

namespace {

// Turns factory names and pipeline descriptions into filters, and creates the graph object. Each
// filter maker clears its output, makes sure GStreamer is running, builds the element, turns its
// floating reference into an owned one and gives that to a Filter. A described bin first gets
// ghost pads, since the open pads of its inner elements are not pads of the bin itself.
HRESULT Wrap(GstElement* element, IBaseFilter** filter) {
    *filter = new media::Filter(GST_ELEMENT(gst_object_ref_sink(element)));
    return S_OK;
}

// The unlinked pads of the bin's elements, in the order the elements were described.
std::vector<GstPad*> UnlinkedPads(GstBin* bin, GstPadDirection direction) {
    std::vector<GstPad*> pads;
    GstIterator* elements = gst_bin_iterate_elements(bin);
    GValue element = G_VALUE_INIT;
    while (gst_iterator_next(elements, &element) == GST_ITERATOR_OK) {
        GstIterator* it = gst_element_iterate_pads(GST_ELEMENT(g_value_get_object(&element)));
        GValue pad = G_VALUE_INIT;
        while (gst_iterator_next(it, &pad) == GST_ITERATOR_OK) {
            auto* p = GST_PAD(g_value_get_object(&pad));
            // A bin lists its newest element first, so inserting at the front restores the
            // described order: for `a` then `b`, `b` is visited first and `a` lands before it. The
            // added reference belongs to the caller, because resetting the GValue drops the
            // iterator's.
            if (GST_PAD_DIRECTION(p) == direction && !gst_pad_is_linked(p))
                pads.insert(pads.begin(), GST_PAD(gst_object_ref(p)));
            g_value_reset(&pad);
        }
        g_value_unset(&pad);
        gst_iterator_free(it);
        g_value_reset(&element);
    }
    g_value_unset(&element);
    gst_iterator_free(elements);
    return pads;
}

// Gives every unlinked pad inside the bin a pad of the bin: "out0", "out1", ... for outputs
// and "in0", ... for inputs.
void GhostUnlinkedPads(GstBin* bin) {
    const struct {
        GstPadDirection direction;
        const char* prefix;
    } kinds[] = {{GST_PAD_SRC, "out"}, {GST_PAD_SINK, "in"}};
    for (const auto& kind : kinds) {
        // Numbering restarts for each direction: two open outputs and one open input become out0,
        // out1 and in0.
        int n = 0;
        for (GstPad* pad : UnlinkedPads(bin, kind.direction)) {
            std::string name = kind.prefix + std::to_string(n++);
            gst_element_add_pad(GST_ELEMENT(bin), gst_ghost_pad_new(name.c_str(), pad));
            gst_object_unref(pad);
        }
    }
}

}  // namespace

HRESULT CreateFilterGraph(REFIID riid, void** ppv) {
    return media::FilterGraph::Create(nullptr, riid, ppv);
}

HRESULT CreateFilterFromFactory(const char* factory, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    if (!factory || !EnsureGstreamer()) return E_INVALIDARG;
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element) return VFW_E_NOT_FOUND;
    return Wrap(element, filter);
}

HRESULT CreateFilterFromDescription(const char* description, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    if (!description || !EnsureGstreamer()) return E_INVALIDARG;
    GError* error = nullptr;
    // FALSE turns off the parser's own ghost pads, so that GhostUnlinkedPads can name them.
    GstElement* bin = gst_parse_bin_from_description(description, FALSE, &error);
    if (!bin) {
        GST_WARNING("no filter from \"%s\": %s", description, error ? error->message : "");
        g_clear_error(&error);
        return E_INVALIDARG;
    }
    // The parser can report a recoverable error and still return a bin, so the error is freed on
    // success too.
    g_clear_error(&error);
    GhostUnlinkedPads(GST_BIN(bin));
    return Wrap(bin, filter);
}

// Stored settings are applied before the filter exists, so it starts out configured. The `true`
// marks it as a compressor, which makes Filter offer property pages.
HRESULT media::CreateCompressorFilter(const char* factory, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    if (!factory || !EnsureGstreamer()) return E_INVALIDARG;
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element) return VFW_E_NOT_FOUND;
    gst_object_ref_sink(element);
    ApplyStoredSettings(element, factory);
    *filter = new Filter(element, true);
    return S_OK;
}
