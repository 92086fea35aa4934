// Relay queues before the multiplexers of a playing graph.
#include "media/graph/relays.h"

#include <string_view>

namespace media {
namespace {

// Both marks are g_object_set_data keys kept on the element itself; only a non-null value counts,
// so any element can be tested without a list of relays.
constexpr char kRelayMark[] = "qv-relay";
constexpr char kDirectMark[] = "qv-feeds-multiplexer-directly";
// Enough for the streams to run apart by a second or two of compressed frames, or a few
// uncompressed ones (a queue of raw pictures stops at its bytes).
constexpr guint kRelayBuffers = 64;
// Whichever limit is reached first fills the queue: 640x480 pictures of 3 bytes a pixel take
// 921,600 bytes each, so the tenth passes this limit long before 64 buffers.
constexpr guint kRelayBytes = 8 * 1024 * 1024;

// The match is case-sensitive, so a class such as "Codec/Demuxer" does not count; an element
// without a factory is no multiplexer.
bool IsMultiplexer(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    return klass && std::string_view(klass).find("Muxer") != std::string_view::npos;
}

bool IsRelay(GstElement* element) {
    return element && g_object_get_data(G_OBJECT(element), kRelayMark) != nullptr;
}

/// Whether the element behind `pad`, through any ghost pads, is marked to feed directly.
bool FedDirectly(GstPad* pad) {
    GstRef<GstPad> at = GstRef<GstPad>::Ref(pad);
    while (at) {
        // A ghost pad's parent is the bin and its target lies inside, so the mark is found on the
        // bin or on an element within it.
        GstRef<GstElement> owner = GstRef<GstElement>::Adopt(gst_pad_get_parent_element(at.Get()));
        if (owner && g_object_get_data(G_OBJECT(owner.Get()), kDirectMark)) return true;
        at = GstRef<GstPad>::Adopt(GST_IS_GHOST_PAD(at.Get())
                                       ? gst_ghost_pad_get_target(GST_GHOST_PAD(at.Get()))
                                       : nullptr);
    }
    return false;
}

// Takes a referenced copy under the object lock, because adding a relay changes the child list and
// needs that same lock.
std::vector<GstRef<GstElement>> ElementsOf(GstElement* pipeline) {
    std::vector<GstRef<GstElement>> elements;
    GST_OBJECT_LOCK(pipeline);
    for (GList* l = GST_BIN_CHILDREN(pipeline); l; l = l->next)
        elements.push_back(GstRef<GstElement>::Ref(GST_ELEMENT(l->data)));
    GST_OBJECT_UNLOCK(pipeline);
    return elements;
}

std::vector<GstRef<GstPad>> InputsOf(GstElement* element) {
    std::vector<GstRef<GstPad>> pads;
    GST_OBJECT_LOCK(element);
    for (GList* l = element->sinkpads; l; l = l->next)
        pads.push_back(GstRef<GstPad>::Ref(GST_PAD(l->data)));
    GST_OBJECT_UNLOCK(element);
    return pads;
}

/// A queue between `src` and `sink`, which are linked; null when one cannot be put in.
GstElement* RelayBetween(GstElement* pipeline, GstPad* src, GstPad* sink) {
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    if (!queue) return nullptr;
    // Zero turns the queue's time limit off; the guint64 cast matters because a variadic call
    // would pass a plain 0 as an int.
    g_object_set(queue, "max-size-buffers", kRelayBuffers, "max-size-bytes", kRelayBytes,
                 "max-size-time", guint64(0), nullptr);
    g_object_set_data(G_OBJECT(queue), kRelayMark, GINT_TO_POINTER(1));
    // The bin takes over the new queue's floating reference, so the pointer returned below is
    // borrowed.
    gst_bin_add(GST_BIN(pipeline), queue);
    GstRef<GstPad> in = GstRef<GstPad>::Adopt(gst_element_get_static_pad(queue, "sink"));
    GstRef<GstPad> out = GstRef<GstPad>::Adopt(gst_element_get_static_pad(queue, "src"));
    // A pad has one peer at a time, so the direct link must go before the queue can be linked.
    gst_pad_unlink(src, sink);
    if (GST_PAD_LINK_SUCCESSFUL(gst_pad_link(src, in.Get())) &&
        GST_PAD_LINK_SUCCESSFUL(gst_pad_link(out.Get(), sink)))
        return queue;
    // Either link may have failed; this undoes the first if it was made, drops the queue and
    // restores the direct link.
    gst_pad_unlink(src, in.Get());
    gst_bin_remove(GST_BIN(pipeline), queue);
    gst_pad_link(src, sink);
    return nullptr;
}

}  // namespace

std::vector<GstRef<GstElement>> PutInRelays(GstElement* pipeline) {
    std::vector<GstRef<GstElement>> relays;
    for (const GstRef<GstElement>& element : ElementsOf(pipeline)) {
        if (!IsMultiplexer(element.Get())) continue;
        for (const GstRef<GstPad>& input : InputsOf(element.Get())) {
            GstRef<GstPad> peer = GstRef<GstPad>::Adopt(gst_pad_get_peer(input.Get()));
            if (!peer || FedDirectly(peer.Get())) continue;
            if (GstElement* relay = RelayBetween(pipeline, peer.Get(), input.Get()))
                relays.push_back(GstRef<GstElement>::Ref(relay));
        }
    }
    return relays;
}

// The mark has to be set before PutInRelays runs, which reads it only while inserting.
void FeedsMultiplexerDirectly(GstElement* source) {
    g_object_set_data(G_OBJECT(source), kDirectMark, GINT_TO_POINTER(1));
}

void TakeOutRelays(GstElement* pipeline, std::vector<GstRef<GstElement>>& relays) {
    for (const GstRef<GstElement>& relay : relays) {
        GstRef<GstPad> in = GstRef<GstPad>::Adopt(gst_element_get_static_pad(relay.Get(), "sink"));
        GstRef<GstPad> out = GstRef<GstPad>::Adopt(gst_element_get_static_pad(relay.Get(), "src"));
        // Both neighbours are read first, since removing the queue from the bin unlinks its pads;
        // the vector's reference keeps it alive until the clear.
        GstRef<GstPad> src = GstRef<GstPad>::Adopt(gst_pad_get_peer(in.Get()));
        GstRef<GstPad> sink = GstRef<GstPad>::Adopt(gst_pad_get_peer(out.Get()));
        gst_element_set_state(relay.Get(), GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline), relay.Get());
        if (src && sink) gst_pad_link(src.Get(), sink.Get());
    }
    relays.clear();
}

GstRef<GstPad> PeerPastRelay(GstPad* pad) {
    GstRef<GstPad> peer = GstRef<GstPad>::Adopt(pad ? gst_pad_get_peer(pad) : nullptr);
    GstRef<GstElement> owner =
        GstRef<GstElement>::Adopt(peer ? gst_pad_get_parent_element(peer.Get()) : nullptr);
    if (!IsRelay(owner.Get())) return peer;
    // From a multiplexer's input the peer is the queue's "src", so the search goes on from its
    // "sink" to the real source; from a source pad it runs the other way.
    const bool upstream = GST_PAD_IS_SINK(pad);
    GstRef<GstPad> far =
        GstRef<GstPad>::Adopt(gst_element_get_static_pad(owner.Get(), upstream ? "sink" : "src"));
    return GstRef<GstPad>::Adopt(gst_pad_get_peer(far.Get()));
}

}  // namespace media
