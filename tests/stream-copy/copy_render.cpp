/*
 * Builds a timeline with one clip, connects the smart render engine to it, and can run the result
 * into an AVI file. BuildCut makes group 0 for pictures and, on request, group 1 for sound, then
 * leaves the timeline, engine and copy switch in CopyRender. WriteGroups adds the multiplexer and
 * writer to the graph that engine already holds.
 */
#include "copy_render.h"

namespace copy_test {

namespace {

HRESULT AddClipGroup(IAMTimeline* timeline, LONG kind, const std::string& path, double start,
                     double length, ComPtr<IAMTimelineSrc>* clip) {
    ComPtr<IAMTimelineObj> group, track, source;
    timeline->CreateEmptyNode(group.Put(), TIMELINE_MAJOR_TYPE_GROUP);
    group.As<IAMTimelineGroup>(IAMTimelineGroup::iid)->SetMediaTypeForVB(kind);
    timeline->AddGroup(group.Get());
    timeline->CreateEmptyNode(track.Put(), TIMELINE_MAJOR_TYPE_TRACK);
    // A position of -1 appends the track at the end.
    group.As<IAMTimelineComp>(IAMTimelineComp::iid)->VTrackInsBefore(track.Get(), -1);
    timeline->CreateEmptyNode(source.Put(), TIMELINE_MAJOR_TYPE_SOURCE);
    *clip = source.As<IAMTimelineSrc>(IAMTimelineSrc::iid);
    // The clip always starts at 0 on the timeline, while its media times carry the offset: first
    // 50 and count 25 at 25 fps play at 0 to 1 s and read 2 to 3 s.
    HRESULT hr = source->SetStartStop2(0, length);
    if (SUCCEEDED(hr)) hr = (*clip)->SetMediaTimes2(start, start + length);
    if (SUCCEEDED(hr)) hr = (*clip)->SetMediaName(Bstr(path).Get());
    if (SUCCEEDED(hr)) hr = track.As<IAMTimelineTrack>(IAMTimelineTrack::iid)->SrcAdd(source.Get());
    if (SUCCEEDED(hr) && kind == 0)
        group.As<IAMTimelineGroup>(IAMTimelineGroup::iid)->SetRecompFormatFromSource(clip->Get());
    return hr;
}

}  // namespace

HRESULT BuildCut(const std::string& path, int first, int count, double rate, bool sound,
                 CopyRender& out) {
    CreateTimeline(IAMTimeline::iid, out.timeline.PutVoid());
    ComPtr<IAMTimelineSrc> clip;
    HRESULT hr = AddClipGroup(out.timeline.Get(), 0, path, first / rate, count / rate, &clip);
    if (SUCCEEDED(hr) && sound)
        hr = AddClipGroup(out.timeline.Get(), 1, path, first / rate, count / rate, &clip);
    if (FAILED(hr)) return hr;
    CreateSmartRenderEngine(IRenderEngine::iid, out.engine.PutVoid());
    out.engine->SetTimelineObject(out.timeline.Get());
    hr = out.engine->ConnectFrontEnd();
    if (FAILED(hr)) return hr;
    ComPtr<IGraphBuilder> graph;
    out.engine->GetFilterGraph(graph.Put());
    out.copy = media::FindStreamCopy(graph.Get());
    return out.copy ? S_OK : E_NOINTERFACE;
}

bool WriteGroups(IRenderEngine* engine, LONG groups, const std::string& target,
                 const std::function<HRESULT()>& connected) {
    ComPtr<IGraphBuilder> graph;
    if (engine->GetFilterGraph(graph.Put()) != S_OK) return false;
    ComPtr<IBaseFilter> mux, writer;
    CreateFilterFromFactory("avimux", mux.Put());
    CreateFilterFromFactory("filesink", writer.Put());
    // Each byte becomes one UTF-16 unit, so the target path has to be plain ASCII.
    std::u16string name(target.begin(), target.end());
    writer.As<IFileSinkFilter>(IFileSinkFilter::iid)->SetFileName(name.c_str(), nullptr);
    graph->AddFilter(mux.Get(), u"AVI Mux");
    graph->AddFilter(writer.Get(), u"File writer");
    for (LONG g = 0; g < groups; ++g) {
        ComPtr<IPin> pin;
        if (engine->GetGroupOutputPin(g, pin.Put()) != S_OK || graph->Render(pin.Get()) != S_OK)
            return false;
    }
    // Runs after every group is connected and before any data flows.
    if (connected && connected() != S_OK) return false;
    auto control = graph.As<IMediaControl>(IMediaControl::iid);
    if (FAILED(control->Run())) return false;
    LONG code = 0;
    graph.As<IMediaEvent>(IMediaEvent::iid)->WaitForCompletion(60000, &code);
    control->Stop();
    // Reaching the 60 s limit or stopping on an error leaves a different code, so both give false.
    return code == EC_COMPLETE;
}

}  // namespace copy_test
