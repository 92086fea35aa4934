// Collections and info objects over a graph's filters and pins.
#include "media/graph/automation.h"

#include <gst/gst.h>

#include <algorithm>
#include <functional>

#include "com/com_ptr.h"
#include "com/object.h"
#include "media/graph/internal.h"
#include "media/gst_support.h"

namespace media {
namespace {

/// A collection whose items are made on request.
class Collection final : public com::Object<IAMCollection> {
public:
    using MakeItem = std::function<HRESULT(LONG, IUnknown**)>;
    // The count is fixed here while the items are not made yet, so whatever `make` captures has to
    // keep them reachable for as long as the collection lives.
    Collection(LONG count, MakeItem make) noexcept
        : Object(nullptr), count_(count), make_(std::move(make)) {}

    HRESULT get_Count(LONG* count) override {
        if (!count) return E_POINTER;
        *count = count_;
        return S_OK;
    }
    // Indexes start at zero: with a count of 3, 0 to 2 pass and 3 gives E_INVALIDARG. The output
    // is cleared before the range check, so a refused index leaves null behind. Each accepted call
    // runs the maker again, and makers can index their lists without a check of their own.
    HRESULT Item(LONG index, IUnknown** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (index < 0 || index >= count_) return E_INVALIDARG;
        return make_(index, item);
    }

protected:
    // Answers without adding a reference; that is left to the caller. An interface other than the
    // one named here gives null.
    void* FindInterface(REFIID riid) override {
        return riid == IAMCollection::iid ? static_cast<IAMCollection*>(this) : nullptr;
    }

private:
    LONG count_;
    MakeItem make_;
};

// Takes over the reference that came with `new`. It goes to the caller through `out`, or is
// released when `out` is null, so that the new collection does not leak.
HRESULT Hand(IAMCollection* made, IAMCollection** out) {
    if (!out) {
        made->Release();
        return E_POINTER;
    }
    *out = made;
    return S_OK;
}

// A filter that cannot enumerate its pins counts as having none.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter) {
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> e;
    if (FAILED(filter->EnumPins(e.Put()))) return pins;
    // The test is for S_OK and not for success, because the end of the list is S_FALSE, which is
    // also a success code. The fetched count may be null since one pin is asked for at a time.
    for (ComPtr<IPin> pin; e->Next(1, pin.Put(), nullptr) == S_OK;) pins.push_back(pin);
    return pins;
}

// Holds references to both graph and filter, so it stays usable after the collection it came from
// is released. The graph is passed on to the pin objects made here, which connect and disconnect
// through it.
class FilterInfo final : public com::Object<IFilterInfo> {
public:
    FilterInfo(IGraphBuilder* graph, IBaseFilter* filter) noexcept
        : Object(nullptr), graph_(graph), filter_(filter) {}

    HRESULT FindPin(BSTR name, IPinInfo** pin) override {
        if (!pin) return E_POINTER;
        *pin = nullptr;
        ComPtr<IPin> found;
        // A null name becomes an empty string, because the filter's own FindPin refuses a null id
        // with E_POINTER.
        std::u16string id = name ? std::u16string(name, SysStringLen(name)) : u"";
        HRESULT hr = filter_->FindPin(id.c_str(), found.Put());
        return FAILED(hr) ? hr : MakePinInfo(graph_.Get(), found.Get(), pin);
    }
    HRESULT get_Name(BSTR* name) override {
        if (!name) return E_POINTER;
        FILTER_INFO info{};
        filter_->QueryFilterInfo(&info);
        // QueryFilterInfo hands out the graph with a reference added. Just the name is wanted, so
        // the reference is dropped at once; without this the graph would not be freed.
        if (info.pGraph) info.pGraph->Release();
        *name = SysAllocString(info.achName);
        return S_OK;
    }
    HRESULT get_Filter(IUnknown** filter) override {
        if (!filter) return E_POINTER;
        return filter_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(filter));
    }
    // The pins are listed once, now: pins that appear later are not in this collection. A null
    // `out` is caught at the end by Hand, which then frees the collection.
    HRESULT get_Pins(IAMCollection** out) override {
        auto pins = PinsOf(filter_.Get());
        // A local copy lets the lambda hold its own reference to the graph instead of capturing
        // `this`, so the collection may outlive this object.
        ComPtr<IGraphBuilder> graph = graph_;
        auto* made =
            new Collection(static_cast<LONG>(pins.size()), [graph, pins](LONG i, IUnknown** item) {
                // The cast relies on the COM rule that every interface starts with the methods of
                // IUnknown, so the pointer serves as either type.
                return MakePinInfo(graph.Get(), pins[i].Get(), reinterpret_cast<IPinInfo**>(item));
            });
        return Hand(made, out);
    }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == IFilterInfo::iid ? static_cast<IFilterInfo*>(this) : nullptr;
    }

private:
    ComPtr<IGraphBuilder> graph_;
    ComPtr<IBaseFilter> filter_;
};

// Wraps a pin with the graph that makes and breaks its connections. Both are held by reference.
class PinInfo final : public com::Object<IPinInfo> {
public:
    PinInfo(IGraphBuilder* graph, IPin* pin) noexcept : Object(nullptr), graph_(graph), pin_(pin) {}

    HRESULT get_Pin(IUnknown** pin) override {
        if (!pin) return E_POINTER;
        return pin_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pin));
    }
    // The peer comes back in a new object with the same graph. For an unconnected pin the error of
    // the pin's ConnectedTo is passed on and `*peer` stays null.
    HRESULT get_ConnectedTo(IPinInfo** peer) override {
        if (!peer) return E_POINTER;
        *peer = nullptr;
        ComPtr<IPin> other;
        HRESULT hr = pin_->ConnectedTo(other.Put());
        return FAILED(hr) ? hr : MakePinInfo(graph_.Get(), other.Get(), peer);
    }
    HRESULT get_Name(BSTR* name) override {
        if (!name) return E_POINTER;
        PIN_INFO info{};
        pin_->QueryPinInfo(&info);
        // The pin's info carries a reference to its filter, which has to be given back here.
        if (info.pFilter) info.pFilter->Release();
        *name = SysAllocString(info.achName);
        return S_OK;
    }
    HRESULT get_Direction(LONG* direction) override {
        if (!direction) return E_POINTER;
        PIN_DIRECTION dir{};
        pin_->QueryDirection(&dir);
        *direction = dir;
        return S_OK;
    }
    HRESULT get_FilterInfo(IFilterInfo** filter) override {
        if (!filter) return E_POINTER;
        PIN_INFO info{};
        pin_->QueryPinInfo(&info);
        // Adopt takes over the reference that QueryPinInfo added, so no separate Release is
        // needed. A null owner would make MakeFilterInfo return E_POINTER.
        auto owner = ComPtr<IBaseFilter>::Adopt(info.pFilter);
        return MakeFilterInfo(graph_.Get(), owner.Get(), filter);
    }
    // Accepts either a pin or one of these info objects. An info object is unwrapped through
    // get_Pin first, and anything else gives E_INVALIDARG.
    HRESULT Connect(IUnknown* other) override {
        if (!other) return E_POINTER;
        ComPtr<IPin> pin;
        ComPtr<IPinInfo> info;
        if (FAILED(other->QueryInterface(IPin::iid, pin.PutVoid()))) {
            if (FAILED(other->QueryInterface(IPinInfo::iid, info.PutVoid()))) return E_INVALIDARG;
            ComPtr<IUnknown> unknown;
            info->get_Pin(unknown.Put());
            pin = unknown.As<IPin>(IPin::iid);
        }
        return graph_->Connect(pin_.Get(), pin.Get());
    }
    // The graph's Disconnect breaks one end at a time, so it is called for both pins. The peer
    // must be looked up first, as it can no longer be found once the link is gone. Both calls run
    // even if the first fails, and the peer's error wins. An unconnected pin gives S_FALSE.
    HRESULT Disconnect() override {
        ComPtr<IPin> peer;
        if (FAILED(pin_->ConnectedTo(peer.Put()))) return S_FALSE;
        HRESULT theirs = graph_->Disconnect(peer.Get());
        HRESULT ours = graph_->Disconnect(pin_.Get());
        return FAILED(theirs) ? theirs : FAILED(ours) ? ours : S_OK;
    }
    HRESULT Render() override { return graph_->Render(pin_.Get()); }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == IPinInfo::iid ? static_cast<IPinInfo*>(this) : nullptr;
    }

private:
    ComPtr<IGraphBuilder> graph_;
    ComPtr<IPin> pin_;
};

// Stands for a filter that can be made but does not exist yet. It keeps its own copy of the list
// entry.
class RegFilterInfo final : public com::Object<IRegFilterInfo> {
public:
    RegFilterInfo(IGraphBuilder* graph, const RegisteredFilter& entry) noexcept
        : Object(nullptr), graph_(graph), entry_(entry) {}

    HRESULT get_Name(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = SysAllocStringUtf8(entry_.friendly_name);
        return S_OK;
    }
    // Each call makes another filter, adds it to the graph under its friendly name and returns its
    // info object. If adding fails, the ComPtr releases the new filter and `*out` stays null.
    HRESULT Filter(IFilterInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        ComPtr<IBaseFilter> filter;
        HRESULT hr = CreateFilterFromFactory(entry_.factory.c_str(), filter.Put());
        if (FAILED(hr)) return hr;
        hr = graph_->AddFilter(filter.Get(), Utf16(entry_.friendly_name.c_str()).c_str());
        if (FAILED(hr)) return hr;
        return MakeFilterInfo(graph_.Get(), filter.Get(), out);
    }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == IRegFilterInfo::iid ? static_cast<IRegFilterInfo*>(this) : nullptr;
    }

private:
    ComPtr<IGraphBuilder> graph_;
    RegisteredFilter entry_;
};

std::vector<RegisteredFilter> ListFactories() {
    // These two entries come first and are there even without GStreamer. The registry's entries
    // are appended unfiltered, so the same factory can appear again further down.
    std::vector<RegisteredFilter> list = {{"AVI Mux", "avimux"}, {"File writer", "filesink"}};
    if (!EnsureGstreamer()) return list;
    GList* all = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    std::vector<RegisteredFilter> rest;
    for (GList* l = all; l; l = l->next) {
        auto* factory = GST_ELEMENT_FACTORY(l->data);
        const char* longname =
            gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
        // An element without a long name is listed under its factory name. The strings are copied,
        // so the entries outlive the feature list freed below.
        rest.push_back({longname ? longname : GST_OBJECT_NAME(factory), GST_OBJECT_NAME(factory)});
    }
    gst_plugin_feature_list_free(all);
    // Sorting by factory name makes an entry's index independent of the registry's order.
    std::sort(rest.begin(), rest.end(),
              [](const auto& a, const auto& b) { return a.factory < b.factory; });
    list.insert(list.end(), rest.begin(), rest.end());
    return list;
}

}  // namespace

// The list is built on the first call and then kept, so indexes and references into it stay valid.
// Plugins registered later do not show up.
const std::vector<RegisteredFilter>& RegisteredFilters() {
    static const std::vector<RegisteredFilter> list = ListFactories();
    return list;
}

HRESULT MakeFilterCollection(IGraphBuilder* graph, IAMCollection** out) {
    if (!graph) return E_POINTER;
    std::vector<ComPtr<IBaseFilter>> filters;
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.Put());
    // The enumerator is tested because the result of EnumFilters is not: if none came back, the
    // collection is empty.
    for (ComPtr<IBaseFilter> f; e && e->Next(1, f.Put(), nullptr) == S_OK;) filters.push_back(f);
    // The lambda copies this reference and the filter list, so the collection keeps the graph and
    // its filters alive.
    ComPtr<IGraphBuilder> held(graph);
    auto* made = new Collection(static_cast<LONG>(filters.size()), [held, filters](
                                                                       LONG i, IUnknown** item) {
        return MakeFilterInfo(held.Get(), filters[i].Get(), reinterpret_cast<IFilterInfo**>(item));
    });
    return Hand(made, out);
}

HRESULT MakeRegFilterCollection(IGraphBuilder* graph, IAMCollection** out) {
    if (!graph) return E_POINTER;
    ComPtr<IGraphBuilder> held(graph);
    const auto& list = RegisteredFilters();
    // The lambda reads the list again instead of copying it. This works because RegisteredFilters
    // returns the same static list, so an index below this count stays valid.
    auto* made = new Collection(static_cast<LONG>(list.size()), [held](LONG i, IUnknown** item) {
        *item = static_cast<IRegFilterInfo*>(new RegFilterInfo(held.Get(), RegisteredFilters()[i]));
        return S_OK;
    });
    return Hand(made, out);
}

// Clears the output before checking the inputs, so that callers see null after a failure. The new
// object's first reference goes to the caller.
HRESULT MakeFilterInfo(IGraphBuilder* graph, IBaseFilter* filter, IFilterInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!graph || !filter) return E_POINTER;
    *out = new FilterInfo(graph, filter);
    return S_OK;
}

// The null check on `pin` also covers callers that pass on the result of a lookup.
HRESULT MakePinInfo(IGraphBuilder* graph, IPin* pin, IPinInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!graph || !pin) return E_POINTER;
    *out = new PinInfo(graph, pin);
    return S_OK;
}

}  // namespace media
