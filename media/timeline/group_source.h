// The source of one group of the render front end: an appsrc fed with the group's clips. Video
// clips give exactly the frames the media detector shows for the clip's frame numbers, stamped
// so that output frame i lies at i / rate; sound clips give the sound from the same origin (the
// first video frame), trimmed to the sample, in the source's rate and channels, padded with
// silence where the source's sound does not reach. Private to media/.
#pragma once

#include <gst/gst.h>

#include <vector>

#include "media/timeline/clip_frames.h"
#include "media/timeline/timeline_plan.h"

namespace media {

/// Floating appsrcs, one for each group in order (a file's pictures are opened once for all of
/// them); none when one cannot be made: E_INVALIDARG for times its clips cannot play (nothing
/// to play, a start past the end of the file, sound from a file without any), E_UNEXPECTED for
/// a group of no known kind, another failure code for a file that cannot be read. The files'
/// picture facts are learnt into `pictures`.
std::vector<GstElement*> MakeGroupSources(const std::vector<GroupPlan>& groups,
                                          PictureFactsCache& pictures, HRESULT* result);

}  // namespace media
