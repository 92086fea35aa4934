// The filter-graph interfaces of the media layer: graphs, filters, pins and their enumerators,
// the multiplexer's and file writer's own interfaces, and the automation objects of a graph.
#pragma once

#include "com/bstr.h"
#include "com/unknown.h"
#include "media/media_export.h"

struct IFilterGraph;
struct IBaseFilter;

inline constexpr CLSID CLSID_FilterGraph = MakeGuid("E436EBB3-524F-11CE-9F53-0020AF0BA770");

inline constexpr GUID MEDIATYPE_VideoMajor = MakeGuid("73646976-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_AudioMajor = MakeGuid("73647561-0000-0010-8000-00AA00389B71");

/// Positive results of the graph.
inline constexpr HRESULT VFW_S_DUPLICATE_NAME = 0x0004022D;
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeFailure(0x8004025F);
inline constexpr HRESULT VFW_E_NOT_STOPPED = MakeFailure(0x80040224);
/// Event codes of IMediaEvent.
inline constexpr LONG EC_COMPLETE = 1;
inline constexpr LONG EC_ERRORABORT = 3;
inline constexpr LONG INFINITE_WAIT = -1;

/// A connection's format: the major type names the kind of stream; the rest stays empty.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    uint8_t* pbFormat;
};

enum PIN_DIRECTION : int32_t { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

/// The receiver releases pFilter.
struct PIN_INFO {
    IBaseFilter* pFilter;
    PIN_DIRECTION dir;
    OLECHAR achName[128];
};

/// The receiver releases pGraph when it is not null.
struct FILTER_INFO {
    OLECHAR achName[128];
    IFilterGraph* pGraph;
};

struct IPin : IUnknown {
    static constexpr IID iid = MakeGuid("56A86891-0AD4-11CE-B03A-0020AF0BA770");
    /// The pin at the other end; VFW_E_NOT_CONNECTED when there is none.
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    /// The current format; VFW_E_NOT_CONNECTED and an empty type when unconnected.
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
    /// The pin's name as a new task-memory string (CoTaskMemFree).
    virtual HRESULT QueryId(LPOLESTR* id) = 0;

protected:
    ~IPin() = default;
};

struct IEnumPins : IUnknown {
    static constexpr IID iid = MakeGuid("56A86892-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** copy) = 0;

protected:
    ~IEnumPins() = default;
};

struct IBaseFilter : IUnknown {
    static constexpr IID iid = MakeGuid("56A86895-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;
    /// The pin whose id (name) is `id`; VFW_E_NOT_FOUND otherwise.
    virtual HRESULT FindPin(const OLECHAR* id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    /// Called by a graph when the filter joins it (with its name) or leaves it (null).
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const OLECHAR* name) = 0;

protected:
    ~IBaseFilter() = default;
};

struct IEnumFilters : IUnknown {
    static constexpr IID iid = MakeGuid("56A86893-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFilters** copy) = 0;

protected:
    ~IEnumFilters() = default;
};

struct IFilterGraph : IUnknown {
    static constexpr IID iid = MakeGuid("56A8689F-0AD4-11CE-B03A-0020AF0BA770");
    /// Adds a filter under a name (unique in the graph; a taken name gets a number and
    /// VFW_S_DUPLICATE_NAME); a null name takes the filter's own.
    virtual HRESULT AddFilter(IBaseFilter* filter, const OLECHAR* name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    /// The filters in the order they were added.
    virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
    virtual HRESULT FindFilterByName(const OLECHAR* name, IBaseFilter** filter) = 0;
    /// Links two pins directly, without converters.
    virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) = 0;
    /// Undoes this pin's side of its connection; S_FALSE when it has none.
    virtual HRESULT Disconnect(IPin* pin) = 0;

protected:
    ~IFilterGraph() = default;
};

struct IGraphBuilder : IFilterGraph {
    static constexpr IID iid = MakeGuid("56A868A9-0AD4-11CE-B03A-0020AF0BA770");
    /// Connects an output pin to an input pin, inserting converters or a parser where the
    /// formats do not meet.
    virtual HRESULT Connect(IPin* out, IPin* in) = 0;
    /// Completes the graph downstream of an output pin with filters already in the graph.
    virtual HRESULT Render(IPin* out) = 0;

protected:
    ~IGraphBuilder() = default;
};

/// Answered by the AVI multiplexer only.
struct IConfigAviMux : IUnknown {
    static constexpr IID iid = MakeGuid("5ACD6AA0-F482-11CE-8B67-00AA00A3F1A6");
    virtual HRESULT SetMasterStream(LONG stream) = 0;
    virtual HRESULT GetMasterStream(LONG* stream) = 0;
    virtual HRESULT SetOutputCompatibilityIndex(BOOL old_index) = 0;
    virtual HRESULT GetOutputCompatibilityIndex(BOOL* old_index) = 0;

protected:
    ~IConfigAviMux() = default;
};

/// Answered by the file writer.
struct IFileSinkFilter : IUnknown {
    static constexpr IID iid = MakeGuid("A2104830-7C70-11CF-8BCE-00AA00A3F1A6");
    virtual HRESULT SetFileName(const OLECHAR* path, const AM_MEDIA_TYPE* type) = 0;
    /// A new task-memory string (CoTaskMemFree), null before a name was set.
    virtual HRESULT GetCurFile(LPOLESTR* path, AM_MEDIA_TYPE* type) = 0;

protected:
    ~IFileSinkFilter() = default;
};

// Automation objects of a graph.

/// A numbered collection (filters, pins, registered filters).
struct IAMCollection : IUnknown {
    static constexpr IID iid = MakeGuid("56A868B9-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT Item(LONG index, IUnknown** item) = 0;

protected:
    ~IAMCollection() = default;
};

struct IPinInfo;

struct IFilterInfo : IUnknown {
    static constexpr IID iid = MakeGuid("56A868BA-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT FindPin(BSTR name, IPinInfo** pin) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    /// The filter object itself (IBaseFilter and whatever else it answers).
    virtual HRESULT get_Filter(IUnknown** filter) = 0;
    /// A collection of IPinInfo.
    virtual HRESULT get_Pins(IAMCollection** pins) = 0;

protected:
    ~IFilterInfo() = default;
};

struct IPinInfo : IUnknown {
    static constexpr IID iid = MakeGuid("56A868BD-0AD4-11CE-B03A-0020AF0BA770");
    /// The IPin behind this object.
    virtual HRESULT get_Pin(IUnknown** pin) = 0;
    virtual HRESULT get_ConnectedTo(IPinInfo** peer) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_Direction(LONG* direction) = 0;
    virtual HRESULT get_FilterInfo(IFilterInfo** filter) = 0;
    virtual HRESULT Connect(IUnknown* pin) = 0;
    virtual HRESULT Disconnect() = 0;
    /// Completes the graph downstream of this pin (filters already in the graph first).
    virtual HRESULT Render() = 0;

protected:
    ~IPinInfo() = default;
};

struct IRegFilterInfo : IUnknown {
    static constexpr IID iid = MakeGuid("56A868BB-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT get_Name(BSTR* name) = 0;
    /// Makes an instance, adds it to the graph and gives its IFilterInfo.
    virtual HRESULT Filter(IFilterInfo** filter) = 0;

protected:
    ~IRegFilterInfo() = default;
};

/// Running a graph; the filters and the registered filters as collections.
struct IMediaControl : IUnknown {
    static constexpr IID iid = MakeGuid("56A868B1-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    /// 0 stopped, 1 paused, 2 running.
    virtual HRESULT GetState(LONG timeout_ms, LONG* state) = 0;
    /// A collection of IFilterInfo.
    virtual HRESULT get_FilterCollection(IAMCollection** filters) = 0;
    /// A collection of IRegFilterInfo.
    virtual HRESULT get_RegFilterCollection(IAMCollection** filters) = 0;

protected:
    ~IMediaControl() = default;
};

struct IMediaEvent : IUnknown {
    static constexpr IID iid = MakeGuid("56A868B6-0AD4-11CE-B03A-0020AF0BA770");
    /// Waits at most `timeout_ms` (INFINITE_WAIT: without limit) for the end of the stream
    /// (EC_COMPLETE) or an error (EC_ERRORABORT); E_ABORT and code 0 on time-out;
    /// VFW_E_WRONG_STATE at once when the graph was not started.
    virtual HRESULT WaitForCompletion(LONG timeout_ms, LONG* event_code) = 0;

protected:
    ~IMediaEvent() = default;
};

/// Positions and durations in seconds.
struct IMediaPosition : IUnknown {
    static constexpr IID iid = MakeGuid("56A868B2-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT get_Duration(double* length_s) = 0;
    virtual HRESULT put_CurrentPosition(double time_s) = 0;
    virtual HRESULT get_CurrentPosition(double* time_s) = 0;
    virtual HRESULT put_Rate(double rate) = 0;
    virtual HRESULT get_Rate(double* rate) = 0;

protected:
    ~IMediaPosition() = default;
};

/// A new, empty filter graph (one reference for the caller).
QV_MEDIA_EXPORT HRESULT CreateFilterGraph(REFIID riid, void** ppv);
/// A new filter made from a GStreamer element factory ("avimux", "filesink", ...), in no graph.
QV_MEDIA_EXPORT HRESULT CreateFilterFromFactory(const char* factory, IBaseFilter** filter);
/// A new filter made from a pipeline description whose unlinked pads become its pins
/// ("videotestsrc ! videoconvert"); for sources made by tests and by the render engine.
QV_MEDIA_EXPORT HRESULT CreateFilterFromDescription(const char* description, IBaseFilter** filter);
