// The render front end's copy switch (IAMStreamCopy). Private to media/.
#pragma once

#include <gst/gst.h>

#include <vector>

#include "com/com_ptr.h"
#include "media/timeline/clip_frames.h"
#include "media/timeline/timeline_plan.h"

namespace media {

/// The copy switch of the front end `bin` built for `groups` (which learnt `pictures`),
/// aggregated by `outer` (the front end's filter): the switch's own unknown, which the filter
/// keeps and asks for IAMStreamCopy.
ComPtr<IUnknown> MakeCopySwitch(IUnknown* outer, GstElement* bin, std::vector<GroupPlan> groups,
                                PictureFactsCache pictures);

}  // namespace media
