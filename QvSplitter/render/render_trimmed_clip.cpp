// The render pipeline behind the Save command.
#include "render/render_trimmed_clip.h"

#include <QAction>
#include <QProgressBar>

#include "com/activation.h"
#include "render-recipe/clip_times.h"
#include "render/frm_codec_dialog.h"
#include "shell/busy_cursor.h"
#include "shell/command_enabling.h"
#include "shell/frm_splitter.h"

const char* const kInvalidTimesMessage =
    "Error creating file.  Verify that the start/stop times are valid before continuing.";

namespace {

// Everything one run holds; all of it goes in the finishing steps.
struct RenderRun {
    ComPtr<IAMTimeline> timeline;
    GroupNodes video, audio;
    ComPtr<IAMTimelineSrc> last_clip;
    ComPtr<IRenderEngine> engine;
    ComPtr<IMediaControl> graph;
    ComPtr<IMediaEvent> events;
    ComPtr<IMediaPosition> position;
};

// The pointer during the run; the Save command restores the normal one afterwards.
void SetPointer(Qt::CursorShape shape) {
    if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(QCursor(shape));
}

template <typename T>
HRESULT View(IUnknown* object, ComPtr<T>& view) {
    return object ? object->QueryInterface(T::iid, view.PutVoid()) : E_POINTER;
}

Bstr ToBstr(const QString& text) {
    return Bstr::Adopt(SysAllocString(reinterpret_cast<const OLECHAR*>(text.utf16())));
}

// Steps 1 to 12: the timeline, the engine's graph and the writer filters.
HRESULT BuildGraph(frmSplitter& f, RenderRun& run) {
    HRESULT hr = CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IAMTimeline::iid,
                                  run.timeline.PutVoid());
    ClipTimes t = ClipTimesOf(f.ctrlSlider->SelStart(), f.ctrlSlider->SelLength(), f.dFrameRate);
    if (SUCCEEDED(hr)) hr = BuildGroup(run.timeline.Get(), 0, t, f.sSourceFile, run.video);
    run.last_clip = run.video.source;
    if (SUCCEEDED(hr) && f.bHasAudio) {
        hr = BuildGroup(run.timeline.Get(), 1, t, f.sSourceFile, run.audio);
        run.last_clip = run.audio.source;
    }
    if (SUCCEEDED(hr)) hr = run.video.group->SetRecompFormatFromSource(run.last_clip.Get());
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_SmartRenderEngine, nullptr, CLSCTX_INPROC_SERVER,
                              IRenderEngine::iid, run.engine.PutVoid());
    if (SUCCEEDED(hr)) hr = run.engine->SetTimelineObject(run.timeline.Get());
    if (SUCCEEDED(hr)) hr = run.engine->ConnectFrontEnd();
    ComPtr<IGraphBuilder> builder;
    if (SUCCEEDED(hr)) hr = run.engine->GetFilterGraph(builder.Put());
    if (SUCCEEDED(hr)) hr = View(builder.Get(), run.graph);
    if (FAILED(hr)) return hr;
    Bstr target = ToBstr(f.lblWriteFileName->text());
    AddWriterFilters(run.graph.Get(), target.Get());
    RenderGroupPins(run.engine.Get(), run.timeline.Get());
    return S_OK;
}

QString LowerTrimmed(BSTR name) {
    return QString::fromStdString(Utf8FromBstr(name)).toLower().trimmed();
}

// Step 18: polls the running graph until it completes, fails or the user cancels.
HRESULT PollUntilDone(frmSplitter& f, RenderRun& run, const ClipTimes& t) {
    QProgressBar* bar = f.ProgressBar1;
    float max = static_cast<float>(bar->maximum()) / 1000;
    for (;;) {
        double now = 0;
        run.position->get_CurrentPosition(&now);
        Pump();
        if (t.length > 0) {
            float value = static_cast<float>(now);
            bar->setValue(static_cast<int>(value * 1000));
            max = NextProgressMax(max, value);
            bar->setMaximum(static_cast<int>(max * 1000));
        }
        if (f.bCancel) {
            f.ToolButton(QStringLiteral("Stop"))->setVisible(false);
            return E_ABORT;
        }
        if (!run.events) return S_OK;
        LONG code = 0;
        HRESULT hr = run.events->WaitForCompletion(100, &code);
        if (hr == E_ABORT) continue;
        if (FAILED(hr)) return hr;
        if (code == EC_COMPLETE) return S_OK;
        // An error ends the stream for good: waiting on would never finish.
        if (code == EC_ERRORABORT) return E_FAIL;
    }
}

// Steps 15 to 19.
HRESULT RunGraph(frmSplitter& f, RenderRun& run, const ClipTimes& t) {
    SetPointer(Qt::BusyCursor);
    HRESULT hr = run.graph->Run();
    if (FAILED(hr)) return hr;
    View(run.graph.Get(), run.events);
    View(run.graph.Get(), run.position);
    QProgressBar* bar = f.ProgressBar1;
    bar->setValue(0);
    bar->setVisible(true);
    // The length is known once the graph has started; wait for that, but not for long.
    LONG state = 0;
    run.graph->GetState(2000, &state);
    double duration = 0;
    if (run.position) run.position->get_Duration(&duration);
    bar->setMaximum(static_cast<int>(static_cast<float>(duration) * 1000));
    if (!run.position) return E_NOINTERFACE;
    hr = PollUntilDone(f, run, t);
    if (hr == E_ABORT) return S_OK;  // cancelled: the engine tears the graph down
    if (FAILED(hr)) return hr;
    run.graph->Stop();
    return S_OK;
}

// Step 20, on every path.
void Finish(frmSplitter& f, RenderRun& run) {
    f.ProgressBar1->setVisible(false);
    f.mnuSave->setEnabled(true);
    f.ToolButton(QStringLiteral("SaveAs"))->setEnabled(true);
    if (run.engine) run.engine->ScrapIt();
    run = RenderRun{};
}

}  // namespace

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
    engine->GetFilterGraph(builder.Put());
    View(builder.Get(), graph);
    for (LONG g = 0; g < groups; ++g) {
        ComPtr<IPin> pin;
        if (FAILED(engine->GetGroupOutputPin(g, pin.Put())) || !pin) continue;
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
    pin->QueryInterface(IID_IUnknown, wanted.PutVoid());
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUnknown> item;
        ComPtr<IFilterInfo> filter;
        ComPtr<IAMCollection> pins;
        LONG pin_count = 0;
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

void RenderTrimmedClip(frmSplitter& f) {
    RenderRun run;
    ClipTimes t = ClipTimesOf(f.ctrlSlider->SelStart(), f.ctrlSlider->SelLength(), f.dFrameRate);
    HRESULT hr = BuildGraph(f, run);
    if (SUCCEEDED(hr)) {
        SetPointer(Qt::ArrowCursor);
        if (!frmCodecDialog::Popup(run.graph.Get(), &f, f.Prompts())) {
            EnableCommands(f);
            Finish(f, run);
            return;
        }
        hr = RunGraph(f, run, t);
    }
    if (hr == E_INVALIDARG)
        f.Prompts().Message(QString::fromLatin1(kInvalidTimesMessage), PromptIcon::Warning,
                            PromptButtons::Ok);
    Finish(f, run);
}
