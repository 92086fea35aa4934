// The recipe both the window's Save and the batch cutter render with: a timeline with one clip
// per kind of media, the render engine's graph completed with the AVI multiplexer and the file
// writer, and each group's output rendered into them.
#pragma once

#include <QString>

#include "com/bstr.h"
#include "com/com_ptr.h"
#include "media/graph/interfaces.h"
#include "media/timeline/timeline.h"
#include "render-recipe/clip_times.h"

/// The nodes of one group: group, track and clip, each with the views a run uses.
struct GroupNodes {
    ComPtr<IAMTimelineObj> group_obj, track_obj, source_obj;
    ComPtr<IAMTimelineGroup> group;
    ComPtr<IAMTimelineComp> comp;
    ComPtr<IAMTimelineTrack> track;
    ComPtr<IAMTimelineSrc> source;
};

/// Adds a group of `kind` (0 video, 1 audio) to the timeline with one track holding one clip:
/// `t` of the file `source`, at the start of the timeline. Stops at the first failure.
HRESULT BuildGroup(IAMTimeline* timeline, LONG kind, const ClipTimes& t, const QString& source,
                   GroupNodes& g);

/// Adds every registered "AVI Mux" and "File writer" to the graph and points the last writer
/// at `target`. Stops quietly at the first failure.
void AddWriterFilters(IMediaControl* graph, const BSTR target);

/// Renders downstream of each group's output pin; a failing step is passed over.
void RenderGroupPins(IRenderEngine* engine, IAMTimeline* timeline);

/// Why a class of ours could not be created: the registry store's own reason when it could not
/// be read, else `what` and the code.
QString ActivationFailureText(HRESULT hr, const QString& what);

/// The graph's automation object of `pin`, or empty.
ComPtr<IPinInfo> FindPinInfo(IMediaControl* graph, IUnknown* pin);

/// The `T` view of `object`; E_POINTER when there is no object.
template <typename T>
HRESULT View(IUnknown* object, ComPtr<T>& view) {
    return object ? object->QueryInterface(T::iid, view.PutVoid()) : E_POINTER;
}

/// `text` as an automation string.
Bstr ToBstr(const QString& text);
