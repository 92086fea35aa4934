#include "copy_render.h"

namespace copy_test {

HRESULT BuildVideoCut(const std::string& path, int first, int count, double rate, CopyRender& out) {
    CreateTimeline(IAMTimeline::iid, out.timeline.PutVoid());
    ComPtr<IAMTimelineObj> group, track, source;
    out.timeline->CreateEmptyNode(group.Put(), TIMELINE_MAJOR_TYPE_GROUP);
    group.As<IAMTimelineGroup>(IAMTimelineGroup::iid)->SetMediaTypeForVB(0);
    out.timeline->AddGroup(group.Get());
    out.timeline->CreateEmptyNode(track.Put(), TIMELINE_MAJOR_TYPE_TRACK);
    group.As<IAMTimelineComp>(IAMTimelineComp::iid)->VTrackInsBefore(track.Get(), -1);
    out.timeline->CreateEmptyNode(source.Put(), TIMELINE_MAJOR_TYPE_SOURCE);
    auto src = source.As<IAMTimelineSrc>(IAMTimelineSrc::iid);
    HRESULT hr = source->SetStartStop2(0, count / rate);
    if (SUCCEEDED(hr)) hr = src->SetMediaTimes2(first / rate, (first + count) / rate);
    if (SUCCEEDED(hr)) hr = src->SetMediaName(Bstr(path).Get());
    if (SUCCEEDED(hr)) hr = track.As<IAMTimelineTrack>(IAMTimelineTrack::iid)->SrcAdd(source.Get());
    if (FAILED(hr)) return hr;
    group.As<IAMTimelineGroup>(IAMTimelineGroup::iid)->SetRecompFormatFromSource(src.Get());
    CreateSmartRenderEngine(IRenderEngine::iid, out.engine.PutVoid());
    out.engine->SetTimelineObject(out.timeline.Get());
    hr = out.engine->ConnectFrontEnd();
    if (FAILED(hr)) return hr;
    ComPtr<IGraphBuilder> graph;
    out.engine->GetFilterGraph(graph.Put());
    out.copy = media::FindStreamCopy(graph.Get());
    return out.copy ? S_OK : E_NOINTERFACE;
}

bool WriteVideo(IRenderEngine* engine, const std::string& target) {
    ComPtr<IGraphBuilder> graph;
    if (engine->GetFilterGraph(graph.Put()) != S_OK) return false;
    ComPtr<IBaseFilter> mux, writer;
    CreateFilterFromFactory("avimux", mux.Put());
    CreateFilterFromFactory("filesink", writer.Put());
    std::u16string name(target.begin(), target.end());
    writer.As<IFileSinkFilter>(IFileSinkFilter::iid)->SetFileName(name.c_str(), nullptr);
    graph->AddFilter(mux.Get(), u"AVI Mux");
    graph->AddFilter(writer.Get(), u"File writer");
    ComPtr<IPin> pin;
    if (engine->GetGroupOutputPin(0, pin.Put()) != S_OK || graph->Render(pin.Get()) != S_OK)
        return false;
    auto control = graph.As<IMediaControl>(IMediaControl::iid);
    if (FAILED(control->Run())) return false;
    LONG code = 0;
    graph.As<IMediaEvent>(IMediaEvent::iid)->WaitForCompletion(60000, &code);
    control->Stop();
    return code == EC_COMPLETE;
}

}  // namespace copy_test
