// The render recipe: groups, writer filters and pins.
#include "render-recipe/render_recipe.h"

#include "registry/lookup.h"

namespace {

// Assembles what a render needs: timeline groups, the filters that write the file, and the
// connections between them. BuildGroup fills the timeline and reports its result, while the graph
// steps return nothing and leave out what fails. RenderGroupPins takes the engine's graph and
// passes each group's output pin to FindPinInfo, whose automation object can render it. The writer
// filters have to be in that graph beforehand for the rendering to end in them.
QString LowerTrimmed(BSTR name) {
    return QString::fromStdString(Utf8FromBstr(name)).toLower().trimmed();
}

}  // namespace

// The cast relies on OLECHAR being 16 bits wide, like QString's units. SysAllocString copies up to
// the first null, so text after an embedded null is dropped.
Bstr ToBstr(const QString& text) {
    return Bstr::Adopt(SysAllocString(reinterpret_cast<const OLECHAR*>(text.utf16())));
}

// Each step runs only while `hr` is a success. The group joins the timeline before its track and
// clip exist, so after a later failure it is still there and `g` holds the nodes made so far.
HRESULT BuildGroup(IAMTimeline* timeline, LONG kind, const ClipTimes& t, const QString& source,
                   GroupNodes& g) {
    HRESULT hr = timeline->CreateEmptyNode(g.group_obj.Put(), TIMELINE_MAJOR_TYPE_GROUP);
    if (SUCCEEDED(hr)) hr = View(g.group_obj.Get(), g.group);
    if (SUCCEEDED(hr)) hr = View(g.group_obj.Get(), g.comp);
    if (SUCCEEDED(hr)) hr = g.group->SetMediaTypeForVB(kind);
    if (SUCCEEDED(hr)) hr = timeline->AddGroup(g.group_obj.Get());
    if (SUCCEEDED(hr)) hr = timeline->CreateEmptyNode(g.track_obj.Put(), TIMELINE_MAJOR_TYPE_TRACK);
    if (SUCCEEDED(hr)) hr = g.comp->VTrackInsBefore(g.track_obj.Get(), -1);
    if (SUCCEEDED(hr)) hr = View(g.track_obj.Get(), g.track);
    if (SUCCEEDED(hr))
        hr = timeline->CreateEmptyNode(g.source_obj.Put(), TIMELINE_MAJOR_TYPE_SOURCE);
    if (SUCCEEDED(hr)) hr = View(g.source_obj.Get(), g.source);
    // The place on the timeline and the range read from the source are set apart: 60 frames from
    // frame 30 at 15 a second fill 0 to 4 s and read 2 to 6 s.
    if (SUCCEEDED(hr)) hr = g.source_obj->SetStartStop2(0, t.length);
    if (SUCCEEDED(hr)) hr = g.source->SetMediaTimes2(t.start, t.stop);
    Bstr name = ToBstr(source);
    if (SUCCEEDED(hr)) hr = g.source->SetMediaName(name.Get());
    if (SUCCEEDED(hr)) hr = g.track->SrcAdd(g.source_obj.Get());
    return hr;
}

void AddWriterFilters(IMediaControl* graph, const BSTR target) {
    ComPtr<IAMCollection> registered;
    if (!graph || FAILED(graph->get_RegFilterCollection(registered.Put()))) return;
    LONG count = 0;
    if (FAILED(registered->get_Count(&count))) return;
    ComPtr<IFilterInfo> writer, mux;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUnknown> item;
        ComPtr<IRegFilterInfo> entry;
        Bstr name;
        if (FAILED(registered->Item(i, item.Put())) || FAILED(View(item.Get(), entry)) ||
            FAILED(entry->get_Name(name.Put())))
            return;
        QString key = LowerTrimmed(name.Get());
        // Put receives each match in turn, so `writer` ends as the last one, the one given the
        // target below.
        if (key == QLatin1String("file writer") && FAILED(entry->Filter(writer.Put()))) return;
        if (key == QLatin1String("avi mux") && FAILED(entry->Filter(mux.Put()))) return;
    }
    ComPtr<IUnknown> filter;
    ComPtr<IFileSinkFilter> sink;
    if (!writer || FAILED(writer->get_Filter(filter.Put())) || FAILED(View(filter.Get(), sink)))
        return;
    sink->SetFileName(target, nullptr);
}

void RenderGroupPins(IRenderEngine* engine, IAMTimeline* timeline) {
    LONG groups = 0;
    if (!timeline || !engine || FAILED(timeline->GetGroupCount(&groups)) || groups == 0) return;
    ComPtr<IGraphBuilder> builder;
    ComPtr<IMediaControl> graph;
    // Neither result is checked: without a graph, View leaves `graph` empty and FindPinInfo then
    // finds nothing to render.
    engine->GetFilterGraph(builder.Put());
    View(builder.Get(), graph);
    for (LONG g = 0; g < groups; ++g) {
        ComPtr<IPin> pin;
        if (FAILED(engine->GetGroupOutputPin(g, pin.Put())) || !pin) continue;
        // Searched anew for each group, because rendering an earlier one may have added filters to
        // the graph.
        if (ComPtr<IPinInfo> info = FindPinInfo(graph.Get(), pin.Get())) info->Render();
    }
}

ComPtr<IPinInfo> FindPinInfo(IMediaControl* graph, IUnknown* pin) {
    ComPtr<IAMCollection> filters;
    LONG count = 0;
    if (!graph || !pin || FAILED(graph->get_FilterCollection(filters.Put())) ||
        FAILED(filters->get_Count(&count)))
        return {};
    ComPtr<IUnknown> wanted;
    // COM promises one pointer per object only for IUnknown obtained through QueryInterface, so
    // both sides are brought to it before they are compared.
    pin->QueryInterface(IID_IUnknown, wanted.PutVoid());
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUnknown> item;
        ComPtr<IFilterInfo> filter;
        ComPtr<IAMCollection> pins;
        LONG pin_count = 0;
        // A filter or pin that cannot be read ends the whole search, even if the wanted pin lies
        // further on.
        if (FAILED(filters->Item(i, item.Put())) || FAILED(View(item.Get(), filter)) ||
            FAILED(filter->get_Pins(pins.Put())) || FAILED(pins->get_Count(&pin_count)))
            return {};
        for (LONG p = 0; p < pin_count; ++p) {
            ComPtr<IUnknown> pin_item, candidate, identity;
            ComPtr<IPinInfo> info;
            if (FAILED(pins->Item(p, pin_item.Put())) || FAILED(View(pin_item.Get(), info)) ||
                FAILED(info->get_Pin(candidate.Put())))
                return {};
            candidate->QueryInterface(IID_IUnknown, identity.PutVoid());
            if (identity.Get() == wanted.Get()) return info;
        }
    }
    return {};
}

QString ActivationFailureText(HRESULT hr, const QString& what) {
    if (hr == REGDB_E_READREGDB)
        return QStringLiteral("the registry store cannot be read: ") +
               QString::fromStdString(registry::LastLookUpFailure());
    // The unsigned cast keeps a failure code at eight digits, as in (0x8007000e). arg works on the
    // literal alone, so a percent sign in `what` stays as it is.
    return what + QStringLiteral(" (0x%1)").arg(static_cast<uint32_t>(hr), 8, 16, QLatin1Char('0'));
}
