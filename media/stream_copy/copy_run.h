// Which stored frames a copy from a keyframe passes on when frames are stored out of showing
// order: those after the keyframe that show before it stay out, and the copy stops where the
// frames passed on show an unbroken run that ends at or before the range's last frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

struct CopyRun {
    std::vector<size_t> packets;  ///< positions in the stored order, ascending
    int64_t last = -1;            ///< the last frame they show; key - 1 when there are none
};

/// The copy from the keyframe showing as frame `key` to at most frame `last`, given the frame
/// each stored packet shows as, in stored order from the keyframe on.
CopyRun ContiguousRun(const std::vector<int64_t>& shows, int64_t key, int64_t last);

/// The frame each picture shows as, for a stream whose B-pictures are never referred to (MPEG-4
/// part 2), from each picture's stored place and whether it is a B-picture: a B-picture shows
/// in the place of the reference stored before it, which shows after the B-pictures stored
/// behind it.
std::vector<int64_t> ShowsOfDelayedPictures(const std::vector<int64_t>& places,
                                            const std::vector<bool>& b_pictures);

/// The frames a copy can end on, given the frame each stored packet shows as, in stored order:
/// those where the packets stored so far show an unbroken run from frame 0.
std::vector<int64_t> CopyEndsOf(const std::vector<int64_t>& shows);

/// Where a copy from stored position `key` ends at the latest: at the first keyframe after it
/// that shows fewer frames after its stored place than another keyframe of the scan does
/// (given `places`, `shows` and which packets are keyframes, in stored order). GStreamer's
/// decoders time the frames after a keyframe by that keyframe's delay; one that shrinks
/// without a frame to show the slip (the short last group of ffmpeg's files) misplaces them.
size_t EndOfSteadyDelay(const std::vector<int64_t>& places, const std::vector<int64_t>& shows,
                        const std::vector<bool>& keyframes, size_t key);

}  // namespace media
