// Re-encodes the decoded frames a copy cannot take as they are stored (those before its first
// keyframe, and with B-frames a few after its last copied one) into the copied stream's
// format, in stretches side by side. Private to media/.
#pragma once

#include <deque>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "media/gst_support.h"
#include "media/stream_copy/mpeg4_clock.h"
#include "media/timeline/timeline_plan.h"

namespace media {

/// What re-encoding frames of a clip needs, held apart from the clip so that threads of their
/// own can use it.
struct StretchEncoding {
    ClipPlan plan;
    std::string encoder;  ///< a launch fragment
    GstRef<GstCaps> stored_caps;
    std::string headers;              ///< the copied stream's headers
    std::optional<Mpeg4Clock> clock;  ///< MPEG-4 part 2 only: the copied stream's clock
};

/// Frames of a clip re-encoded into the stored format, ready to go out, or why they are not.
struct EncodedStretch {
    HRESULT result = S_OK;
    std::vector<GstRef<GstBuffer>> packets;  ///< in stored order
};

/// Frames [from, to) of the clip, being made in stretches side by side: each starts a group of
/// pictures, and they go out in turn. Without a thread to spare, a stretch is made when it is
/// waited for.
std::deque<std::future<EncodedStretch>> StartStretches(const StretchEncoding& how, guint64 from,
                                                       guint64 to);

}  // namespace media
