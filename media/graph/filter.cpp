// Filters over GStreamer elements and pins over their pads.
#include "media/graph/filter.h"

#include <cstring>

#include "com/ole.h"
#include "media/dialogs/property_frame.h"
#include "media/graph/enumerator.h"
#include "media/graph/relays.h"
#include "media/major_types.h"

namespace media {
namespace {

// Presents a GStreamer element as a COM filter and its pads as pins, which are made on demand and
// kept as long as the filter. Enumeration and lookup go through VisiblePins, which maps pads to
// pins with PinOfPad; when a graph links to an input, PadFor picks or requests the pad that suits
// the upstream caps. Pins share the filter's reference count and reach the graph through the
// pointer that JoinFilterGraph sets. Request pads still unlinked are given back by
// ReleaseUnlinkedRequestPads, and the helpers at the end convert between GLib's UTF-8 and the
// UTF-16 of the interfaces.
bool HasRequestInputs(GstElement* element) {
    for (const GList* l = gst_element_class_get_pad_template_list(GST_ELEMENT_GET_CLASS(element));
         l; l = l->next) {
        auto* templ = static_cast<GstPadTemplate*>(l->data);
        if (templ->direction == GST_PAD_SINK && templ->presence == GST_PAD_REQUEST) return true;
    }
    return false;
}

// The request input template that takes `upstream`: one whose caps meet it, else one of the
// same kind of media (a converter may bridge the rest).
GstPadTemplate* TemplateFor(GstElement* element, GstCaps* upstream) {
    // Only the first template of the right kind is remembered, and it is used only after the whole
    // list has failed to meet the caps. A coded video format that no template accepts thus still
    // gets the first video input, where a parser or converter can be tried.
    GstPadTemplate* same_kind = nullptr;
    GUID kind = MajorTypeOfCaps(upstream);
    for (const GList* l = gst_element_class_get_pad_template_list(GST_ELEMENT_GET_CLASS(element));
         l; l = l->next) {
        auto* templ = static_cast<GstPadTemplate*>(l->data);
        if (templ->direction != GST_PAD_SINK || templ->presence != GST_PAD_REQUEST) continue;
        // The template hands out its own reference to the caps, so it is dropped before either way
        // out of the loop body.
        GstCaps* caps = gst_pad_template_get_caps(templ);
        bool meets = upstream && gst_caps_can_intersect(caps, upstream);
        if (!same_kind && MajorTypeOfCaps(caps) == kind) same_kind = templ;
        gst_caps_unref(caps);
        if (meets) return templ;
    }
    return same_kind;
}

std::vector<GstRef<GstPad>> PadsOf(GstElement* element) {
    std::vector<GstRef<GstPad>> pads;
    // The pad list may change from streaming threads, so it is copied under the object lock. Each
    // copy holds a reference, which lets callers request or release pads while walking the result,
    // after the lock is gone.
    GST_OBJECT_LOCK(element);
    for (GList* l = GST_ELEMENT_PADS(element); l; l = l->next)
        pads.push_back(GstRef<GstPad>::Ref(GST_PAD(l->data)));
    GST_OBJECT_UNLOCK(element);
    return pads;
}

}  // namespace

// A null pad gives false, so a pin that has no pad yet is not counted here although it stands for
// an input.
bool IsRequestInput(GstPad* pad) {
    GstPadTemplate* templ = pad ? GST_PAD_PAD_TEMPLATE(pad) : nullptr;
    return templ && GST_PAD_IS_SINK(pad) && templ->presence == GST_PAD_REQUEST;
}

// ---- Pin ----

Pin::Pin(Filter* owner, GstPad* pad) noexcept : owner_(owner), pad_(GstRef<GstPad>::Ref(pad)) {}

HRESULT Pin::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IPin::iid)
        *ppv = static_cast<IPin*>(this);
    else if (riid == IPadAccess::iid)
        *ppv = static_cast<IPadAccess*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // This counts on the filter, so a pin a caller holds keeps the whole filter alive.
    AddRef();
    return S_OK;
}

// The pin has no count of its own: the filter's pins_ owns it, and it is destroyed with the
// filter, never by its own Release.
ULONG Pin::AddRef() { return static_cast<IBaseFilter*>(owner_)->AddRef(); }
ULONG Pin::Release() { return static_cast<IBaseFilter*>(owner_)->Release(); }
IBaseFilter* Pin::Owner() { return owner_; }

std::u16string Pin::Name() const {
    // A pin without a pad is the spare input of an element with request inputs; it has a fixed
    // name until PadFor gives it a pad.
    if (!pad_) return u"In";
    gchar* name = gst_pad_get_name(pad_.Get());
    std::u16string text = Utf16(name);
    g_free(name);
    return text;
}

HRESULT Pin::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    *pin = nullptr;
    // The way back from pad to pin: the peer beyond any relay, its parent element, the graph's
    // filter for that element, and that filter's pin for the pad. A peer whose element belongs to
    // no filter of the graph ends in E_FAIL, not in "not connected".
    GstRef<GstPad> peer = PeerPastRelay(pad_.Get());
    if (!peer) return VFW_E_NOT_CONNECTED;
    GstRef<GstElement> element = GstRef<GstElement>::Adopt(gst_pad_get_parent_element(peer.Get()));
    ComPtr<IGraphAccess> graph;
    if (IFilterGraph* g = owner_->Graph()) g->QueryInterface(IGraphAccess::iid, graph.PutVoid());
    IBaseFilter* filter = graph && element ? graph->FilterOfElement(element.Get()) : nullptr;
    ComPtr<IElementAccess> access;
    if (filter) filter->QueryInterface(IElementAccess::iid, access.PutVoid());
    IPin* found = access ? access->PinOfPad(peer.Get()) : nullptr;
    if (!found) return E_FAIL;
    *pin = found;
    // FilterOfElement and PinOfPad lend their pointers without a reference, so the one the caller
    // releases is added here.
    found->AddRef();
    return S_OK;
}

HRESULT Pin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    std::memset(type, 0, sizeof *type);
    if (!pad_ || !gst_pad_is_linked(pad_.Get())) return VFW_E_NOT_CONNECTED;
    // From the most exact to the vaguest: the caps negotiated on the link, then what both ends
    // allow, then the pad's template when those are missing, empty or ANY. Before data flows there
    // are usually no negotiated caps.
    GstRef<GstCaps> caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad_.Get()));
    if (!caps) caps = GstRef<GstCaps>::Adopt(gst_pad_get_allowed_caps(pad_.Get()));
    if (!caps || gst_caps_is_empty(caps.Get()) || gst_caps_is_any(caps.Get()))
        caps = GstRef<GstCaps>::Adopt(gst_pad_get_pad_template_caps(pad_.Get()));
    type->majortype = MajorTypeOfCaps(caps.Get());
    return S_OK;
}

HRESULT Pin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    // The caller receives a counted filter pointer and has to release it, as FindPin does.
    info->pFilter = owner_;
    owner_->AddRef();
    QueryDirection(&info->dir);
    CopyName(Name(), info->achName);
    return S_OK;
}

HRESULT Pin::QueryDirection(PIN_DIRECTION* dir) {
    if (!dir) return E_POINTER;
    *dir = !pad_ || GST_PAD_IS_SINK(pad_.Get()) ? PINDIR_INPUT : PINDIR_OUTPUT;
    return S_OK;
}

HRESULT Pin::QueryId(LPOLESTR* id) {
    if (!id) return E_POINTER;
    *id = TaskString(Name());
    return *id ? S_OK : E_OUTOFMEMORY;
}

// Returns the pad to link `upstream` to, borrowed from the pin. Static pads come back as they are.
// For a request input the template is chosen from the caps, and the pin may change pads: one that
// holds an audio pad but is offered video ends up with a video pad. With no matching template the
// result is the present pad, which may be null.
GstPad* Pin::PadFor(GstCaps* upstream) {
    GstElement* element = owner_->Element();
    if (pad_ && !IsRequestInput(pad_.Get())) return pad_.Get();
    GstPadTemplate* templ = TemplateFor(element, upstream);
    if (!templ) return pad_.Get();
    if (pad_ && GST_PAD_PAD_TEMPLATE(pad_.Get()) == templ) return pad_.Get();
    // The multiplexer takes back no pad it gave (it counts them), so a requested pad stays
    // until the graph runs; one of the wrong kind is left to the element's spare input.
    GstPad* made = gst_element_request_pad(element, templ, nullptr, nullptr);
    if (made) {
        pad_ = GstRef<GstPad>::Adopt(made);
        return made;
    }
    // The element gave no new pad, so an unlinked one from the wanted template is taken over. Its
    // pin receives this pin's old pad in exchange, so no two pins hold the same pad; if this pin
    // had none, the other becomes the padless spare. PinOfPad makes the other pin first if the pad
    // had none.
    for (const auto& pad : PadsOf(element)) {
        if (GST_PAD_PAD_TEMPLATE(pad.Get()) != templ || gst_pad_is_linked(pad.Get())) continue;
        if (auto* holder = static_cast<Pin*>(owner_->PinOfPad(pad.Get()))) holder->pad_ = pad_;
        pad_ = pad;
        return pad_.Get();
    }
    return pad_.Get();
}

// ---- Filter ----

Filter::Filter(GstElement* element, bool compressor) noexcept
    : Object(nullptr), element_(GstRef<GstElement>::Adopt(element)), compressor_(compressor) {
    // An element made without a factory has no long name; its object name then serves as the
    // filter's name.
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* longname =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME)
                : nullptr;
    name_ = Utf16(longname ? longname : GST_OBJECT_NAME(element));
}

Filter::~Filter() = default;

std::string Filter::FactoryName() const {
    GstElementFactory* factory = gst_element_get_factory(element_.Get());
    return factory ? GST_OBJECT_NAME(factory) : "";
}

void* Filter::FindInterface(REFIID riid) {
    if (riid == IBaseFilter::iid) return static_cast<IBaseFilter*>(this);
    if (riid == IElementAccess::iid) return static_cast<IElementAccess*>(this);
    // The multiplexer and file interfaces are offered only for the elements whose properties they
    // stand for, so a query on another element falls through to the aggregated object.
    if (riid == IConfigAviMux::iid && FactoryName() == "avimux")
        return static_cast<IConfigAviMux*>(this);
    if (riid == IFileSinkFilter::iid && FactoryName() == "filesink")
        return static_cast<IFileSinkFilter*>(this);
    if (riid == ISpecifyPropertyPages::iid && compressor_)
        return static_cast<ISpecifyPropertyPages*>(this);
    void* aggregated = nullptr;
    if (aggregate_ && SUCCEEDED(aggregate_->QueryInterface(riid, &aggregated))) {
        Release();  // the answer came with a reference to this filter; the caller adds its own
        return aggregated;
    }
    return nullptr;
}

HRESULT Filter::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    constexpr CLSID kPages[] = {CLSID_CompressorAboutPage, CLSID_CompressorSettingsPage};
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof kPages));
    // The count is set before the check so that a failed allocation leaves an empty array. On
    // success the caller frees pElems with CoTaskMemFree.
    pages->cElems = pages->pElems ? 2 : 0;
    if (!pages->pElems) return E_OUTOFMEMORY;
    std::memcpy(pages->pElems, kPages, sizeof kPages);
    return S_OK;
}

IPin* Filter::PinOfPad(GstPad* pad) {
    // The same pad gives the same pin each time, so pin pointers can be compared. The result is
    // borrowed.
    for (auto& pin : pins_)
        if (pin->Pad() == pad) return pin.get();
    // Only pads that sit directly on this element get a pin; a null pad or another element's pad
    // gives null.
    if (!pad || GST_OBJECT_PARENT(pad) != GST_OBJECT(element_.Get())) return nullptr;
    pins_.push_back(std::make_unique<Pin>(this, pad));
    return pins_.back().get();
}

// An existing padless pin is reused, so repeated enumeration does not let pins_ grow.
Pin* Filter::SparePin() {
    for (auto& pin : pins_)
        if (!pin->Pad()) return pin.get();
    pins_.push_back(std::make_unique<Pin>(this, nullptr));
    return pins_.back().get();
}

std::vector<Pin*> Filter::VisiblePins() {
    std::vector<Pin*> pins;
    Pin* spare = nullptr;
    for (const auto& pad : PadsOf(element_.Get())) {
        auto* pin = static_cast<Pin*>(PinOfPad(pad.Get()));
        // Unlinked request pads are folded into one: the first becomes the spare and the others
        // are left out. With two linked inputs and two unlinked ones, a caller sees three inputs.
        if (IsRequestInput(pad.Get()) && !gst_pad_is_linked(pad.Get())) {
            if (!spare) spare = pin;
            continue;
        }
        pins.push_back(pin);
    }
    if (!spare && HasRequestInputs(element_.Get())) spare = SparePin();
    if (spare) pins.push_back(spare);
    return pins;
}

// Pins of released pads are kept but emptied, since callers may still hold them; each can serve as
// the spare input again. Linked pads are untouched.
void Filter::ReleaseUnlinkedRequestPads() {
    for (const auto& pad : PadsOf(element_.Get())) {
        if (!IsRequestInput(pad.Get()) || gst_pad_is_linked(pad.Get())) continue;
        gst_element_release_request_pad(element_.Get(), pad.Get());
        for (auto& pin : pins_)
            if (pin->Pad() == pad.Get()) pin->Forget();
    }
}

HRESULT Filter::EnumPins(IEnumPins** out) {
    if (!out) return E_POINTER;
    std::vector<ComPtr<IPin>> pins;
    for (Pin* pin : VisiblePins()) pins.emplace_back(pin);
    return Enumerator<IEnumPins, IPin>::Make(std::move(pins), 0, out);
}

HRESULT Filter::FindPin(const OLECHAR* id, IPin** pin) {
    if (!id || !pin) return E_POINTER;
    *pin = nullptr;
    for (Pin* candidate : VisiblePins()) {
        PIN_INFO info{};
        candidate->QueryPinInfo(&info);
        // QueryPinInfo added a reference to the filter, which would leak for each candidate if it
        // were not dropped here.
        info.pFilter->Release();
        if (std::u16string(info.achName) == id) {
            *pin = candidate;
            candidate->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT Filter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    CopyName(name_, info->achName);
    info->pGraph = graph_;
    if (graph_) graph_->AddRef();
    return S_OK;
}

HRESULT Filter::JoinFilterGraph(IFilterGraph* graph, const OLECHAR* name) {
    // Stored without a reference, because the graph already holds the filter and a counted pointer
    // back would keep both alive forever. The graph passes null when the filter leaves; a null
    // name keeps the last one.
    graph_ = graph;
    if (name) name_ = name;
    return S_OK;
}

HRESULT Filter::SetMasterStream(LONG stream) {
    master_stream_ = stream;
    return S_OK;
}
HRESULT Filter::GetMasterStream(LONG* stream) {
    if (!stream) return E_POINTER;
    *stream = master_stream_;
    return S_OK;
}
HRESULT Filter::SetOutputCompatibilityIndex(BOOL old_index) {
    old_index_ = old_index;
    return S_OK;
}
HRESULT Filter::GetOutputCompatibilityIndex(BOOL* old_index) {
    if (!old_index) return E_POINTER;
    *old_index = old_index_;
    return S_OK;
}

HRESULT Filter::SetFileName(const OLECHAR* path, const AM_MEDIA_TYPE*) {
    if (!path) return E_POINTER;
    // filesink opens its file on the way from ready to paused, so the location can change only
    // below that.
    if (GST_STATE(element_.Get()) > GST_STATE_READY) return VFW_E_NOT_STOPPED;
    g_object_set(element_.Get(), "location", Utf8(path).c_str(), nullptr);
    return S_OK;
}

HRESULT Filter::GetCurFile(LPOLESTR* path, AM_MEDIA_TYPE* type) {
    if (!path) return E_POINTER;
    if (type) std::memset(type, 0, sizeof *type);
    gchar* location = nullptr;
    g_object_get(element_.Get(), "location", &location, nullptr);
    *path = location ? TaskString(Utf16(location)) : nullptr;
    g_free(location);
    return S_OK;
}

// ---- Names ----

std::u16string Utf16(const char* utf8) {
    if (!utf8) return {};
    glong written = 0;
    // `written` counts UTF-16 units, not characters: one outside the basic plane counts as two.
    // Invalid UTF-8 makes the conversion return null, which becomes an empty string.
    gunichar2* text = g_utf8_to_utf16(utf8, -1, nullptr, &written, nullptr);
    std::u16string result = text ? std::u16string(reinterpret_cast<char16_t*>(text), written) : u"";
    g_free(text);
    return result;
}

std::string Utf8(const OLECHAR* text) {
    if (!text) return {};
    gchar* utf8 =
        g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text), -1, nullptr, nullptr, nullptr);
    std::string result = utf8 ? utf8 : "";
    g_free(utf8);
    return result;
}

void CopyName(const std::u16string& text, OLECHAR (&field)[128]) {
    // One place is kept for the terminator: a text of 130 units is cut to 127 and the zero goes to
    // field[127].
    size_t n = text.size() < 127 ? text.size() : 127;
    std::memcpy(field, text.data(), n * sizeof(OLECHAR));
    field[n] = 0;
}

LPOLESTR TaskString(const std::u16string& text) {
    // Allocated with the COM task allocator because the caller frees it with CoTaskMemFree. "In"
    // needs three units, two letters and the terminator.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!copy) return nullptr;
    std::memcpy(copy, text.data(), text.size() * sizeof(OLECHAR));
    copy[text.size()] = 0;
    return copy;
}

}  // namespace media
