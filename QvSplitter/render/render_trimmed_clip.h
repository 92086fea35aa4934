// Writing the selected frames of the open movie into a new AVI file: a timeline with one clip
// per kind of media, the render engine's graph completed with the AVI multiplexer and the file
// writer, the codec dialog, and the run with its progress bar and cancel flag.
#pragma once

#include "com/com_ptr.h"
#include "media/graph/interfaces.h"
#include "media/timeline/timeline.h"

class frmSplitter;

/// The warning shown for times the timeline rejects.
extern const char* const kInvalidTimesMessage;

/// Renders the selection into the target file; reports its own problems.
void RenderTrimmedClip(frmSplitter& f);

/// Adds every registered "AVI Mux" and "File writer" to the graph and points the last writer
/// at `target`. Stops quietly at the first failure.
void AddWriterFilters(IMediaControl* graph, const BSTR target);

/// Renders downstream of each group's output pin; a failing step is passed over.
void RenderGroupPins(IRenderEngine* engine, IAMTimeline* timeline);

/// The graph's automation object of `pin`, or empty.
ComPtr<IPinInfo> FindPinInfo(IMediaControl* graph, IUnknown* pin);
