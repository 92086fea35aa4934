// The smart render engine: builds a filter graph whose front end plays the timeline, one output
// pin per group, and discards it again. The front end also switches groups to direct stream
// copy.
#include <string>

#include "com/com_ptr.h"
#include "com/object.h"
#include "media/graph/filter.h"
#include "media/stream_copy/copy_switch.h"
#include "media/timeline/front_end.h"

namespace media {
namespace {

// Turns a timeline into a filter graph that can be run, and takes it down again. SetTimelineObject
// stores the timeline; ConnectFrontEnd then takes a snapshot of its groups, builds the front end
// from it and puts that into a new graph. GetFilterGraph and GetGroupOutputPin fail with
// E_UNEXPECTED until that has succeeded. Edits made to the timeline afterwards reach the graph
// only through another ConnectFrontEnd.
class RenderEngine final : public com::Object<IRenderEngine> {
public:
    explicit RenderEngine(IUnknown* outer) noexcept : Object(outer) {}
    ~RenderEngine() override { ScrapIt(); }

    HRESULT SetTimelineObject(IAMTimeline* timeline) override {
        if (!timeline) return E_POINTER;
        if (!ComPtr<IAMTimeline>(timeline).As<ITimelinePlan>(ITimelinePlan::iid))
            return E_NOINTERFACE;
        // Runs after the checks, so a refused timeline leaves the current graph and timeline in
        // place.
        ScrapIt();
        timeline_ = ComPtr<IAMTimeline>(timeline);
        return S_OK;
    }
    HRESULT GetTimelineObject(IAMTimeline** timeline) override {
        if (!timeline) return E_POINTER;
        *timeline = timeline_.Get();
        if (*timeline) (*timeline)->AddRef();
        return S_OK;
    }
    HRESULT ConnectFrontEnd() override {
        auto plan =
            timeline_ ? timeline_.As<ITimelinePlan>(ITimelinePlan::iid) : ComPtr<ITimelinePlan>();
        if (!plan) return E_UNEXPECTED;
        ScrapIt();
        HRESULT hr = S_OK;
        std::vector<GroupPlan> groups = plan->Plan();
        PictureFactsCache pictures;
        GstElement* bin = BuildFrontEnd(groups, pictures, &hr);
        if (!bin) return hr;
        auto* filter = new Filter(GST_ELEMENT(gst_object_ref_sink(bin)));
        // Groups and picture facts are moved out here, so nothing below may use them.
        // BuildFrontEnd has filled the facts by now, and the copy switch gets them along with the
        // same plan.
        filter->Aggregate(MakeCopySwitch(static_cast<IBaseFilter*>(filter), bin, std::move(groups),
                                         std::move(pictures)));
        front_end_ = ComPtr<IBaseFilter>::Adopt(filter);
        hr = CreateFilterGraph(IGraphBuilder::iid, graph_.PutVoid());
        if (SUCCEEDED(hr)) hr = graph_->AddFilter(front_end_.Get(), u"Front end");
        // Drops the front end as well, so a failed call leaves no half-built state.
        if (FAILED(hr)) ScrapIt();
        return FAILED(hr) ? hr : S_OK;
    }
    HRESULT GetFilterGraph(IGraphBuilder** graph) override {
        if (!graph) return E_POINTER;
        *graph = graph_.Get();
        if (!*graph) return E_UNEXPECTED;
        (*graph)->AddRef();
        return S_OK;
    }
    HRESULT GetGroupOutputPin(LONG group, IPin** pin) override {
        if (!pin) return E_POINTER;
        *pin = nullptr;
        if (!front_end_) return E_UNEXPECTED;
        // Group 2 looks for the pin "Group 2"; a number without a pin, such as -1, ends as
        // E_INVALIDARG.
        std::u16string name = u"Group " + Utf16(std::to_string(group).c_str());
        return front_end_->FindPin(name.c_str(), pin) == S_OK ? S_OK : E_INVALIDARG;
    }
    HRESULT ScrapIt() override {
        // Callers may still hold the graph from GetFilterGraph, so releasing our reference alone
        // would not stop it.
        if (graph_) {
            if (auto control = graph_.As<IMediaControl>(IMediaControl::iid)) control->Stop();
        }
        graph_.Reset();
        front_end_.Reset();
        return S_OK;
    }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == IRenderEngine::iid ? static_cast<IRenderEngine*>(this) : nullptr;
    }

private:
    ComPtr<IAMTimeline> timeline_;
    ComPtr<IGraphBuilder> graph_;
    ComPtr<IBaseFilter> front_end_;
};

}  // namespace
}  // namespace media

HRESULT CreateSmartRenderEngine(REFIID riid, void** ppv) {
    return com::CreateObject<media::RenderEngine>(nullptr, riid, ppv);
}
