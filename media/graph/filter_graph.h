// The filter graph: one GStreamer pipeline holding the filters' elements, with intelligent
// connection, running and waiting, positions and its automation collections.
#pragma once

#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "com/object.h"
#include "media/graph/internal.h"
#include "media/gst_support.h"

namespace media {

class FilterGraph final
    : public com::Object<IGraphBuilder, IMediaControl, IMediaEvent, IMediaPosition, IGraphAccess> {
public:
    explicit FilterGraph(IUnknown* outer) noexcept;
    ~FilterGraph() override;

    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    // IFilterGraph, IGraphBuilder
    HRESULT AddFilter(IBaseFilter* filter, const OLECHAR* name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** filters) override;
    HRESULT FindFilterByName(const OLECHAR* name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT Connect(IPin* out, IPin* in) override;
    HRESULT Render(IPin* out) override;
    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeout_ms, LONG* state) override;
    HRESULT get_FilterCollection(IAMCollection** filters) override;
    HRESULT get_RegFilterCollection(IAMCollection** filters) override;
    // IMediaEvent
    HRESULT WaitForCompletion(LONG timeout_ms, LONG* event_code) override;
    // IMediaPosition
    HRESULT get_Duration(double* length_s) override;
    HRESULT put_CurrentPosition(double time_s) override;
    HRESULT get_CurrentPosition(double* time_s) override;
    HRESULT put_Rate(double rate) override;
    HRESULT get_Rate(double* rate) override;
    // IGraphAccess
    IBaseFilter* FilterOfElement(GstElement* element) override;

protected:
    void* FindInterface(REFIID riid) override;

private:
    struct Entry {
        ComPtr<IBaseFilter> filter;
        GstElement* element;
        std::u16string name;
    };

    /// Checks that both pins are free, in this graph, and face the right way.
    HRESULT CheckPair(IPin* out, IPin* in, ComPtr<IPadAccess>& from, ComPtr<IPadAccess>& to);
    HRESULT LinkDirect(IPadAccess* from, IPadAccess* to);
    /// Links through a chain of new converter filters; on failure removes them again.
    bool LinkThrough(IPadAccess* from, IPadAccess* to, const std::vector<std::string>& chain);
    std::u16string UniqueName(std::u16string name) const;
    HRESULT ChangeState(GstState state);

    GstRef<GstElement> pipeline_;
    std::vector<Entry> filters_;
    std::vector<GstRef<GstElement>> relays_;  // while playing or paused
    bool complete_ = false;
    LONG completion_code_ = 0;
    double rate_ = 1.0;
    unsigned next_element_ = 0;
};

}  // namespace media
