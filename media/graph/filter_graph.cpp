// The filter graph on one GStreamer pipeline.
#include "media/graph/filter_graph.h"

#include <cmath>

#include "media/graph/automation.h"
#include "media/graph/completion.h"
#include "media/graph/connect_rules.h"
#include "media/graph/enumerator.h"
#include "media/graph/filter.h"
#include "media/graph/relays.h"

namespace media {
namespace {

// Runs a COM filter graph on one GStreamer pipeline: filters_ pairs each filter with its element,
// and that element is a child of the pipeline. Connections pass CheckPair and are then tried
// directly, or in Connect also through chains of converters that join the graph as ordinary
// filters. Filters can be linked only while the pipeline is at ready or below; ChangeState then
// prepares the pads and relays before data flows and takes the relays out on the way down.
// Seeking, rate and waiting for completion act on the pipeline as a whole.
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;

GstRef<GstCaps> CapsOf(GstPad* pad) {
    return GstRef<GstCaps>::Adopt(gst_pad_query_caps(pad, nullptr));
}

// A null pad counts as free: it is a request input whose pad PadFor has yet to make.
bool IsFree(GstPad* pad) { return !pad || !gst_pad_is_linked(pad); }

// Links a source pad to an input pin, requesting the input's pad when it has none yet.
bool LinkPads(GstPad* src, IPadAccess* to) {
    // The source's caps are needed before the input's pad exists, because PadFor selects the
    // request template by them.
    GstRef<GstCaps> caps = CapsOf(src);
    GstPad* sink = to->PadFor(caps.Get());
    return sink && GST_PAD_LINK_SUCCESSFUL(gst_pad_link(src, sink));
}

void UnlinkAll(GstElement* element) {
    GstIterator* it = gst_element_iterate_pads(element);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* pad = GST_PAD(g_value_get_object(&item));
        if (GstPad* peer = gst_pad_get_peer(pad)) {
            // gst_pad_unlink takes the source pad first, so the order follows this pad's
            // direction.
            if (GST_PAD_IS_SRC(pad))
                gst_pad_unlink(pad, peer);
            else
                gst_pad_unlink(peer, pad);
            gst_object_unref(peer);
        }
        // The value holds a reference to the pad; resetting it drops that reference and readies
        // the value for the next item.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

}  // namespace

FilterGraph::FilterGraph(IUnknown* outer) noexcept : Object(outer) {
    EnsureGstreamer();
    // A new pipeline comes with a floating reference. Sinking it makes it a real one, which Adopt
    // takes over without adding another.
    pipeline_ =
        GstRef<GstElement>::Adopt(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
}

FilterGraph::~FilterGraph() {
    // Streaming has to stop before relays and elements are taken out of the pipeline. Filters may
    // outlive the graph in a caller's hands, so each has its uncounted graph pointer cleared
    // before its element leaves.
    gst_element_set_state(pipeline_.Get(), GST_STATE_NULL);
    TakeOutRelays(pipeline_.Get(), relays_);
    for (Entry& entry : filters_) {
        entry.filter->JoinFilterGraph(nullptr, nullptr);
        gst_bin_remove(GST_BIN(pipeline_.Get()), entry.element);
    }
}

HRESULT FilterGraph::Create(IUnknown* outer, REFIID riid, void** ppv) {
    return com::CreateObject<FilterGraph>(outer, riid, ppv);
}

void* FilterGraph::FindInterface(REFIID riid) {
    // Both interfaces are answered with the same pointer, through the IGraphBuilder base.
    if (riid == IGraphBuilder::iid || riid == IFilterGraph::iid)
        return static_cast<IGraphBuilder*>(this);
    if (riid == IMediaControl::iid) return static_cast<IMediaControl*>(this);
    if (riid == IMediaEvent::iid) return static_cast<IMediaEvent*>(this);
    if (riid == IMediaPosition::iid) return static_cast<IMediaPosition*>(this);
    if (riid == IGraphAccess::iid) return static_cast<IGraphAccess*>(this);
    return nullptr;
}

// The pointer is lent without a reference; a caller who keeps it or passes it on adds one.
IBaseFilter* FilterGraph::FilterOfElement(GstElement* element) {
    for (Entry& entry : filters_)
        if (entry.element == element) return entry.filter.Get();
    return nullptr;
}

std::u16string FilterGraph::UniqueName(std::u16string name) const {
    auto taken = [&](const std::u16string& n) {
        for (const Entry& entry : filters_)
            if (entry.name == n) return true;
        return false;
    };
    if (!taken(name)) return name;
    // The number starts at 1 and grows until the name is free: with "AVI Mux" and "AVI Mux 0001"
    // taken, the next one becomes "AVI Mux 0002".
    for (int n = 1;; ++n) {
        char suffix[16];
        g_snprintf(suffix, sizeof suffix, " %04d", n);
        std::u16string candidate = name + Utf16(suffix);
        if (!taken(candidate)) return candidate;
    }
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, const OLECHAR* name) {
    if (!filter) return E_POINTER;
    ComPtr<IElementAccess> access =
        ComPtr<IBaseFilter>(filter).As<IElementAccess>(IElementAccess::iid);
    if (!access) return E_INVALIDARG;
    GstElement* element = access->Element();
    // A filter belongs to one graph at a time, and an element can have only one parent, so either
    // tie refuses the filter before anything is changed.
    if (access->Graph() || GST_OBJECT_PARENT(element)) return E_INVALIDARG;
    std::u16string wanted = name ? std::u16string(name) : u"";
    if (wanted.empty()) {
        FILTER_INFO info{};
        filter->QueryFilterInfo(&info);
        // QueryFilterInfo hands out a counted graph pointer, and only the name is wanted here.
        if (info.pGraph) info.pGraph->Release();
        wanted = info.achName;
    }
    std::u16string unique = UniqueName(wanted);
    // A bin refuses two children of the same name, so the element gets a name from a counter,
    // apart from the filter's visible name. It has to be set before the element is added, as
    // GStreamer does not rename an object that has a parent.
    gst_object_set_name(GST_OBJECT(element), ("qv" + std::to_string(next_element_++)).c_str());
    if (!gst_bin_add(GST_BIN(pipeline_.Get()), element)) return E_FAIL;
    filters_.push_back({ComPtr<IBaseFilter>(filter), element, unique});
    filter->JoinFilterGraph(static_cast<IGraphBuilder*>(this), unique.c_str());
    // VFW_S_DUPLICATE_NAME is a success code: the filter is in the graph, under a changed name.
    // Callers should test with SUCCEEDED, not against S_OK.
    return unique == wanted ? S_OK : VFW_S_DUPLICATE_NAME;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
    for (auto it = filters_.begin(); it != filters_.end(); ++it) {
        if (it->filter.Get() != filter) continue;
        // The copy keeps the filter, and through it the element, alive after the erase drops the
        // list's reference. The element is brought to the null state before it leaves the bin,
        // since it must not be disposed of while active.
        Entry entry = *it;
        filters_.erase(it);
        UnlinkAll(entry.element);
        gst_element_set_state(entry.element, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline_.Get()), entry.element);
        entry.filter->JoinFilterGraph(nullptr, nullptr);
        return S_OK;
    }
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** out) {
    if (!out) return E_POINTER;
    std::vector<ComPtr<IBaseFilter>> filters;
    // The enumerator gets its own counted list, so adding or removing filters later does not
    // disturb it.
    for (Entry& entry : filters_) filters.push_back(entry.filter);
    return Enumerator<IEnumFilters, IBaseFilter>::Make(std::move(filters), 0, out);
}

HRESULT FilterGraph::FindFilterByName(const OLECHAR* name, IBaseFilter** filter) {
    if (!name || !filter) return E_POINTER;
    *filter = nullptr;
    for (Entry& entry : filters_) {
        if (entry.name != name) continue;
        *filter = entry.filter.Get();
        (*filter)->AddRef();
        return S_OK;
    }
    return VFW_E_NOT_FOUND;
}

// Shared gate for both ways to connect; on success `from` and `to` hold the pads' access. The
// checks run from null pins to membership, direction, existing links and at last the pipeline's
// state, so the first that fails decides the error code.
HRESULT FilterGraph::CheckPair(IPin* out, IPin* in, ComPtr<IPadAccess>& from,
                               ComPtr<IPadAccess>& to) {
    if (!out || !in) return E_POINTER;
    from = ComPtr<IPin>(out).As<IPadAccess>(IPadAccess::iid);
    to = ComPtr<IPin>(in).As<IPadAccess>(IPadAccess::iid);
    if (!from || !to) return E_INVALIDARG;
    auto in_graph = [this](IPadAccess* pin) {
        for (Entry& entry : filters_)
            if (entry.filter.Get() == pin->Owner()) return true;
        return false;
    };
    if (!in_graph(from.Get()) || !in_graph(to.Get())) return VFW_E_NOT_IN_GRAPH;
    PIN_DIRECTION out_dir{}, in_dir{};
    out->QueryDirection(&out_dir);
    in->QueryDirection(&in_dir);
    if (out_dir != PINDIR_OUTPUT || in_dir != PINDIR_INPUT) return VFW_E_CANNOT_CONNECT;
    if (!IsFree(from->Pad()) || !IsFree(to->Pad())) return VFW_E_ALREADY_CONNECTED;
    if (GST_STATE(pipeline_.Get()) > GST_STATE_READY) return VFW_E_NOT_STOPPED;
    return S_OK;
}

HRESULT FilterGraph::LinkDirect(IPadAccess* from, IPadAccess* to) {
    return LinkPads(from->Pad(), to) ? S_OK : VFW_E_CANNOT_CONNECT;
}

// Builds source, converters, input from left to right: for a chain of A and B it links the source
// to A, A to B, and B to the input. It returns true only when the last link holds. An empty chain
// is just a direct link.
bool FilterGraph::LinkThrough(IPadAccess* from, IPadAccess* to,
                              const std::vector<std::string>& chain) {
    std::vector<ComPtr<IBaseFilter>> added;
    auto undo = [&] {
        // Removing a filter also unlinks its pads, so after a failure the source pad is free again
        // for the next chain. The false result lets callers return the undo directly.
        for (auto& filter : added) RemoveFilter(filter.Get());
        return false;
    };
    GstPad* src = from->Pad();
    for (const std::string& factory : chain) {
        GstElement* element = gst_element_factory_make(factory.c_str(), nullptr);
        if (!element) return undo();
        // The sunk reference passes to the Filter, and the pipeline takes its own in AddFilter. If
        // that call fails, the smart pointer frees filter and element together.
        auto filter =
            ComPtr<IBaseFilter>::Adopt(new Filter(GST_ELEMENT(gst_object_ref_sink(element))));
        if (FAILED(AddFilter(filter.Get(), nullptr))) return undo();
        added.push_back(filter);
        GstRef<GstPad> sink = GstRef<GstPad>::Adopt(gst_element_get_static_pad(element, "sink"));
        if (!sink || !GST_PAD_LINK_SUCCESSFUL(gst_pad_link(src, sink.Get()))) return undo();
        src = gst_element_get_static_pad(element, "src");
        if (!src) return undo();
        gst_object_unref(src);  // the element keeps its pad
    }
    return LinkPads(src, to) || undo();
}

HRESULT FilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE*) {
    ComPtr<IPadAccess> from, to;
    HRESULT hr = CheckPair(out, in, from, to);
    return FAILED(hr) ? hr : LinkDirect(from.Get(), to.Get());
}

HRESULT FilterGraph::Connect(IPin* out, IPin* in) {
    ComPtr<IPadAccess> from, to;
    HRESULT hr = CheckPair(out, in, from, to);
    if (FAILED(hr)) return hr;
    if (SUCCEEDED(LinkDirect(from.Get(), to.Get()))) return S_OK;
    // Asked only after the direct link has failed; the chains are tried in the order given, and
    // the first that links stays in the graph.
    GstRef<GstCaps> upstream = CapsOf(from->Pad());
    for (const auto& chain : ConverterChains(upstream.Get()))
        if (LinkThrough(from.Get(), to.Get(), chain)) return S_OK;
    return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Disconnect(IPin* pin) {
    if (!pin) return E_POINTER;
    ComPtr<IPadAccess> access = ComPtr<IPin>(pin).As<IPadAccess>(IPadAccess::iid);
    if (!access) return E_INVALIDARG;
    if (GST_STATE(pipeline_.Get()) > GST_STATE_READY) return VFW_E_NOT_STOPPED;
    GstPad* pad = access->Pad();
    GstPad* peer = pad ? gst_pad_get_peer(pad) : nullptr;
    // Having nothing to undo is no error: S_FALSE still passes SUCCEEDED.
    if (!peer) return S_FALSE;
    if (GST_PAD_IS_SRC(pad))
        gst_pad_unlink(pad, peer);
    else
        gst_pad_unlink(peer, pad);
    gst_object_unref(peer);
    return S_OK;
}

// Connects `out` to the first filter with a free input that accepts it, then does the same for the
// outputs of that filter which were free. S_OK speaks for `out` alone, because the results of the
// deeper calls are not passed on.
HRESULT FilterGraph::Render(IPin* out) {
    if (!out) return E_POINTER;
    ComPtr<IPadAccess> from = ComPtr<IPin>(out).As<IPadAccess>(IPadAccess::iid);
    if (!from) return E_INVALIDARG;
    if (!IsFree(from->Pad())) return VFW_E_ALREADY_CONNECTED;
    // A copy is walked because Connect may add converters to filters_ or remove them, which would
    // invalidate the iterators.
    std::vector<Entry> filters = filters_;
    for (Entry& entry : filters) {
        // Skipping the pin's own filter keeps it from being looped back into itself.
        if (entry.filter.Get() == from->Owner()) continue;
        std::vector<ComPtr<IPin>> outputs;
        bool connected = false;
        ComPtr<IEnumPins> pins;
        entry.filter->EnumPins(pins.Put());
        for (ComPtr<IPin> pin; pins && pins->Next(1, pin.Put(), nullptr) == S_OK;) {
            PIN_DIRECTION dir{};
            pin->QueryDirection(&dir);
            ComPtr<IPin> peer;
            bool free = pin->ConnectedTo(peer.Put()) == VFW_E_NOT_CONNECTED;
            // Outputs are collected for the whole filter, even after its input has connected, so
            // one with several free outputs has each of them rendered.
            if (dir == PINDIR_OUTPUT && free) outputs.push_back(pin);
            if (dir == PINDIR_INPUT && free && !connected)
                connected = Connect(out, pin.Get()) == S_OK;
        }
        if (!connected) continue;
        for (auto& next : outputs) Render(next.Get());
        return S_OK;
    }
    return VFW_E_CANNOT_RENDER;
}

HRESULT FilterGraph::ChangeState(GstState state) {
    if (state > GST_STATE_READY) {
        // Has to happen before the pipeline leaves ready: a multiplexer may wait for data on each
        // input it has, and an unlinked one would never get any.
        for (Entry& entry : filters_) {
            ComPtr<IElementAccess> access = entry.filter.As<IElementAccess>(IElementAccess::iid);
            if (access) access->ReleaseUnlinkedRequestPads();
        }
    }
    // Stopping forgets the earlier outcome, so a wait in the next run looks for a new message.
    if (state == GST_STATE_NULL) complete_ = false;
    // Relays go in once, on the way up from ready or below. Moving between paused and playing
    // finds the pipeline above ready and leaves them alone.
    if (state > GST_STATE_READY && GST_STATE(pipeline_.Get()) <= GST_STATE_READY && relays_.empty())
        relays_ = PutInRelays(pipeline_.Get());
    const GstStateChangeReturn change = gst_element_set_state(pipeline_.Get(), state);
    // Done after the state change, when the pads no longer stream; taking relays out earlier would
    // break links that still carry data.
    if (state <= GST_STATE_READY) TakeOutRelays(pipeline_.Get(), relays_);
    switch (change) {
        case GST_STATE_CHANGE_FAILURE:
            return E_FAIL;
        // The change goes on in the background; S_FALSE tells the caller to use GetState to wait
        // for it.
        case GST_STATE_CHANGE_ASYNC:
            return S_FALSE;
        default:
            return S_OK;
    }
}

HRESULT FilterGraph::Run() { return ChangeState(GST_STATE_PLAYING); }
HRESULT FilterGraph::Pause() { return ChangeState(GST_STATE_PAUSED); }
HRESULT FilterGraph::Stop() { return ChangeState(GST_STATE_NULL); }

HRESULT FilterGraph::GetState(LONG timeout_ms, LONG* state) {
    if (!state) return E_POINTER;
    GstState current = GST_STATE_NULL;
    // A negative time-out waits without limit, and 0 only looks. The state reported is the one
    // reached so far, 2 for playing, 1 for paused and 0 for anything lower, even when the change
    // is still under way.
    GstClockTime wait = timeout_ms < 0 ? GST_CLOCK_TIME_NONE : timeout_ms * GST_MSECOND;
    GstStateChangeReturn ret = gst_element_get_state(pipeline_.Get(), &current, nullptr, wait);
    *state = current == GST_STATE_PLAYING ? 2 : current == GST_STATE_PAUSED ? 1 : 0;
    if (ret == GST_STATE_CHANGE_FAILURE) return E_FAIL;
    return ret == GST_STATE_CHANGE_ASYNC ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

HRESULT FilterGraph::get_FilterCollection(IAMCollection** filters) {
    return MakeFilterCollection(static_cast<IGraphBuilder*>(this), filters);
}

HRESULT FilterGraph::get_RegFilterCollection(IAMCollection** filters) {
    return MakeRegFilterCollection(static_cast<IGraphBuilder*>(this), filters);
}

HRESULT FilterGraph::WaitForCompletion(LONG timeout_ms, LONG* event_code) {
    if (!event_code) return E_POINTER;
    *event_code = 0;
    // A graph that is not running has nothing to wait for (an endless wait would never end).
    if (!complete_ && GST_STATE_TARGET(pipeline_.Get()) < GST_STATE_PAUSED)
        return VFW_E_WRONG_STATE;
    // WaitForEnd takes the message off the bus, so it can be read only once. The outcome is
    // stored, and later calls return it at once until the graph is stopped. A time-out stores
    // nothing, so the wait can be repeated.
    if (!complete_) {
        std::optional<LONG> code = WaitForEnd(pipeline_.Get(), timeout_ms);
        if (!code) return E_ABORT;
        complete_ = true;
        completion_code_ = *code;
    }
    *event_code = completion_code_;
    return S_OK;
}

HRESULT FilterGraph::get_Duration(double* length_s) {
    if (!length_s) return E_POINTER;
    gint64 duration = 0;
    if (!gst_element_query_duration(pipeline_.Get(), GST_FORMAT_TIME, &duration)) return E_FAIL;
    *length_s = static_cast<double>(duration) / GST_SECOND;
    return S_OK;
}

HRESULT FilterGraph::get_CurrentPosition(double* time_s) {
    if (!time_s) return E_POINTER;
    gint64 position = 0;
    // A pipeline that cannot tell its position yet, such as a stopped one, reports 0 and no error.
    if (!gst_element_query_position(pipeline_.Get(), GST_FORMAT_TIME, &position)) position = 0;
    *time_s = static_cast<double>(position) / GST_SECOND;
    return S_OK;
}

HRESULT FilterGraph::put_CurrentPosition(double time_s) {
    if (!std::isfinite(time_s) || time_s < 0) return E_INVALIDARG;
    // Flushing drops data already queued, so the new position shows without playing out the old;
    // accurate asks for the exact time and not the nearest key frame.
    auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // Seconds become nanoseconds: 1.5 gives 1500000000. The finite and non-negative check above
    // comes first because converting NaN or infinity to an integer is undefined.
    gint64 target = static_cast<gint64>(time_s * GST_SECOND);
    bool done = gst_element_seek(pipeline_.Get(), rate_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                 target, GST_SEEK_TYPE_NONE, 0);
    return done ? S_OK : E_FAIL;
}

HRESULT FilterGraph::put_Rate(double rate) {
    if (!std::isfinite(rate) || rate <= 0) return E_INVALIDARG;
    rate_ = rate;
    // Below paused the rate is only stored, and the next seek carries it.
    if (GST_STATE(pipeline_.Get()) < GST_STATE_PAUSED) return S_OK;
    // GStreamer changes speed through a seek, so the graph seeks to where it already is, with the
    // new rate_.
    double now = 0;
    get_CurrentPosition(&now);
    return put_CurrentPosition(now);
}

HRESULT FilterGraph::get_Rate(double* rate) {
    if (!rate) return E_POINTER;
    *rate = rate_;
    return S_OK;
}

}  // namespace media
