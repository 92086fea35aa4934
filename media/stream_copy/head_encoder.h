// Encodes the decoded frames before a copy's first keyframe into the copied stream's format.
// Private to media/.
#pragma once

#include <string>
#include <vector>

#include "media/frame_reader.h"
#include "media/timeline/clip_frames.h"

namespace media {

/// Frames [first, first + count) of `reader` (at `num` / `den` frames a second) through
/// `encoder` (a launch fragment), as coded packets in stored order.
HRESULT EncodeFrames(const std::string& encoder, FrameReader& reader, FrameSpan frames, int num,
                     int den, std::vector<GstRef<GstBuffer>>* packets);

}  // namespace media
