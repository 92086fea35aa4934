// A filter is one GStreamer element (or a bin); its pins are the element's pads. An element
// with request inputs (the AVI multiplexer) shows its connected inputs and one spare input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "com/object.h"
#include "com/ole.h"
#include "media/graph/internal.h"
#include "media/gst_support.h"

namespace media {

class Filter;

/// A pin shares its filter's reference count: it lives as long as the filter.
class Pin final : public IPin, public IPadAccess {
public:
    Pin(Filter* owner, GstPad* pad) noexcept;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* dir) override;
    HRESULT QueryId(LPOLESTR* id) override;

    GstPad* Pad() override { return pad_.Get(); }
    GstPad* PadFor(GstCaps* upstream) override;
    IBaseFilter* Owner() override;

    void Forget() { pad_.Reset(); }

private:
    std::u16string Name() const;

    Filter* owner_;
    GstRef<GstPad> pad_;
};

class Filter final : public com::Object<IBaseFilter, IConfigAviMux, IFileSinkFilter,
                                        ISpecifyPropertyPages, IElementAccess> {
public:
    /// Takes over one reference to `element`; a compressor offers its about and settings pages.
    explicit Filter(GstElement* element, bool compressor = false) noexcept;
    ~Filter() override;

    // IBaseFilter
    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(const OLECHAR* id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, const OLECHAR* name) override;
    // IConfigAviMux
    HRESULT SetMasterStream(LONG stream) override;
    HRESULT GetMasterStream(LONG* stream) override;
    HRESULT SetOutputCompatibilityIndex(BOOL old_index) override;
    HRESULT GetOutputCompatibilityIndex(BOOL* old_index) override;
    // IFileSinkFilter
    HRESULT SetFileName(const OLECHAR* path, const AM_MEDIA_TYPE* type) override;
    HRESULT GetCurFile(LPOLESTR* path, AM_MEDIA_TYPE* type) override;
    // ISpecifyPropertyPages
    HRESULT GetPages(CAUUID* pages) override;
    // IElementAccess
    GstElement* Element() override { return element_.Get(); }
    IPin* PinOfPad(GstPad* pad) override;
    IFilterGraph* Graph() override { return graph_; }
    void ReleaseUnlinkedRequestPads() override;

    /// Answers the interfaces of `inner` (the non-delegating unknown of an object this filter
    /// aggregates) too.
    void Aggregate(ComPtr<IUnknown> inner) { aggregate_ = std::move(inner); }

    /// The pins as a user sees them, in the element's order, the spare input last.
    std::vector<Pin*> VisiblePins();
    std::string FactoryName() const;

protected:
    void* FindInterface(REFIID riid) override;

private:
    Pin* SparePin();

    GstRef<GstElement> element_;
    std::u16string name_;
    IFilterGraph* graph_ = nullptr;  // the graph holds the filter, not the other way round
    std::vector<std::unique_ptr<Pin>> pins_;
    bool compressor_;
    LONG master_stream_ = -1;
    BOOL old_index_ = 0;
    ComPtr<IUnknown> aggregate_;
};

/// True for an input pad made on request (an input of the multiplexer).
bool IsRequestInput(GstPad* pad);

}  // namespace media
