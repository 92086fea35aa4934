// Re-encodes the decoded frames a copy cannot take as they are stored (those before its first
// keyframe, and with B-frames a few after its last copied one) into the copied stream's
// format, in stretches side by side. Private to media/.
#pragma once

#include <deque>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/gst_support.h"
#include "media/stream_copy/mpeg4_clock.h"
#include "media/timeline/timeline_plan.h"

namespace media {

/// What re-encoding frames of a clip needs, held apart from the clip so that a thread of its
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

/// Frames of a clip being re-encoded: one reader decodes them in turn and hands each stretch
/// to an encoder of its own, so that the stretches are encoded side by side. Each stretch
/// starts a group of pictures; they are taken in turn. Going, it stops the making and waits
/// for its thread.
class HeadStretches {
public:
    HeadStretches() = default;
    /// Starts making frames [from, to) of the clip on a thread of its own; without a thread to
    /// spare, makes them here and now.
    HeadStretches(const StretchEncoding& how, guint64 from, guint64 to);

    /// True once every stretch has been taken, and at once for no frames.
    bool empty() const { return made_.empty(); }
    /// The next stretch, waited for.
    EncodedStretch Take();

private:
    std::deque<std::future<EncodedStretch>> made_;
    std::jthread maker_;  // last: stopped and joined before the stretches go
};

}  // namespace media
