// The source of one group of the render front end: an appsrc fed with the group's clips. Video
// clips give exactly the frames the media detector shows for the clip's frame numbers, stamped
// so that output frame i lies at i / rate; sound clips give the sound from the same origin (the
// first video frame), trimmed to the sample, in the source's rate and channels, padded with
// silence where the source's sound does not reach. Private to media/.
#pragma once

#include <gst/gst.h>

#include "media/timeline/timeline_plan.h"

namespace media {

/// A floating appsrc for the group, or null with E_INVALIDARG for times its clips cannot play
/// (nothing to play, a start past the end of the file, sound from a file without any) and
/// another failure code for a file that cannot be read.
GstElement* MakeGroupSource(const GroupPlan& group, HRESULT* result);

}  // namespace media
