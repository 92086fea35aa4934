// The front end of a render graph: a bin with one source per group, whose output pads
// ("Group 0", "Group 1", ...) deliver uncompressed media: 24-bit RGB video and 16-bit PCM audio
// (video going to a compressor stays in the decoder's format). Private to media/.
#pragma once

#include <gst/gst.h>

#include <vector>

#include "media/timeline/clip_frames.h"
#include "media/timeline/timeline_plan.h"

namespace media {

/// A floating bin for the plan, or null with E_INVALIDARG for times the timeline cannot play
/// (an empty or zero-length clip, a start past the end of its file) and another failure code
/// for a source that cannot be read. The files' picture facts are learnt into `pictures`.
GstElement* BuildFrontEnd(const std::vector<GroupPlan>& groups, PictureFactsCache& pictures,
                          HRESULT* result);

/// Nanoseconds of a time in seconds, to the nearest.
GstClockTime ToClockTime(double seconds);

}  // namespace media
