// The editing timeline and the smart render engine: a timeline of groups (one output stream
// each), tracks and source clips, and an engine that turns it into the front end of a filter
// graph with one output pin per group.
#pragma once

#include "media/graph/interfaces.h"
#include "media/media_export.h"

inline constexpr CLSID CLSID_AMTimeline = MakeGuid("78530B75-61F9-11D2-8CAD-00A024580902");
inline constexpr CLSID CLSID_SmartRenderEngine = MakeGuid("498B0949-BBE9-4072-98BE-6CCAEB79DC6F");

enum TIMELINE_MAJOR_TYPE : int32_t {
    TIMELINE_MAJOR_TYPE_COMPOSITE = 1,
    TIMELINE_MAJOR_TYPE_TRACK = 2,
    TIMELINE_MAJOR_TYPE_SOURCE = 4,
    TIMELINE_MAJOR_TYPE_GROUP = 128,
};

struct IAMTimelineObj : IUnknown {
    static constexpr IID iid = MakeGuid("78530B77-61F9-11D2-8CAD-00A024580902");
    /// Place on the timeline in seconds; E_INVALIDARG for a negative start or stop < start.
    virtual HRESULT SetStartStop2(double start, double stop) = 0;
    virtual HRESULT GetStartStop2(double* start, double* stop) = 0;
    virtual HRESULT GetTimelineType(TIMELINE_MAJOR_TYPE* type) = 0;

protected:
    ~IAMTimelineObj() = default;
};

struct IAMTimelineSrc : IUnknown {
    static constexpr IID iid = MakeGuid("78530B79-61F9-11D2-8CAD-00A024580902");
    /// The range of the source played, in seconds; E_INVALIDARG as for SetStartStop2.
    virtual HRESULT SetMediaTimes2(double start, double stop) = 0;
    virtual HRESULT GetMediaTimes2(double* start, double* stop) = 0;
    virtual HRESULT SetMediaName(BSTR name) = 0;
    virtual HRESULT GetMediaName(BSTR* name) = 0;

protected:
    ~IAMTimelineSrc() = default;
};

struct IAMTimelineTrack : IUnknown {
    static constexpr IID iid = MakeGuid("EAE58538-622E-11D2-8CAD-00A024580902");
    /// Puts a source node on the track.
    virtual HRESULT SrcAdd(IAMTimelineObj* source) = 0;
    virtual HRESULT GetSourcesCount(LONG* count) = 0;

protected:
    ~IAMTimelineTrack() = default;
};

struct IAMTimelineComp : IUnknown {
    static constexpr IID iid = MakeGuid("EAE58536-622E-11D2-8CAD-00A024580902");
    /// Inserts a track node before `priority`; -1 appends it.
    virtual HRESULT VTrackInsBefore(IAMTimelineObj* track, LONG priority) = 0;
    virtual HRESULT VTrackGetCount(LONG* count) = 0;

protected:
    ~IAMTimelineComp() = default;
};

struct IAMTimelineGroup : IUnknown {
    static constexpr IID iid = MakeGuid("9EED4F00-B8A6-11D2-8023-00C0DF10D434");
    /// 0 video, 1 audio; the group gets the default format of that kind.
    virtual HRESULT SetMediaTypeForVB(LONG kind) = 0;
    virtual HRESULT GetMediaTypeForVB(LONG* kind) = 0;
    /// Takes the group's output format from the file of a source node.
    virtual HRESULT SetRecompFormatFromSource(IAMTimelineSrc* source) = 0;

protected:
    ~IAMTimelineGroup() = default;
};

struct IAMTimeline : IUnknown {
    static constexpr IID iid = MakeGuid("78530B74-61F9-11D2-8CAD-00A024580902");
    virtual HRESULT CreateEmptyNode(IAMTimelineObj** node, TIMELINE_MAJOR_TYPE type) = 0;
    /// Groups are numbered in the order they are added.
    virtual HRESULT AddGroup(IAMTimelineObj* group) = 0;
    virtual HRESULT GetGroupCount(LONG* count) = 0;
    virtual HRESULT GetGroup(IAMTimelineObj** group, LONG index) = 0;

protected:
    ~IAMTimeline() = default;
};

struct IRenderEngine : IUnknown {
    static constexpr IID iid = MakeGuid("6BEE3A81-66C9-11D2-918F-00C0DF10D434");
    virtual HRESULT SetTimelineObject(IAMTimeline* timeline) = 0;
    virtual HRESULT GetTimelineObject(IAMTimeline** timeline) = 0;
    /// Builds the graph's front end, one output pin per group; E_INVALIDARG for times that the
    /// timeline cannot play.
    virtual HRESULT ConnectFrontEnd() = 0;
    virtual HRESULT GetFilterGraph(IGraphBuilder** graph) = 0;
    virtual HRESULT GetGroupOutputPin(LONG group, IPin** pin) = 0;
    /// Stops and discards the graph and the front end.
    virtual HRESULT ScrapIt() = 0;

protected:
    ~IRenderEngine() = default;
};

/// New, empty objects (one reference for the caller).
QV_MEDIA_EXPORT HRESULT CreateTimeline(REFIID riid, void** ppv);
QV_MEDIA_EXPORT HRESULT CreateSmartRenderEngine(REFIID riid, void** ppv);
