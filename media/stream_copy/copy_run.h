// Which stored frames a copy from a keyframe passes on when frames are stored out of showing
// order: those after the keyframe that show before it stay out, and the copy stops where the
// frames passed on show an unbroken run that ends at or before the range's last frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/media_export.h"

namespace media {

struct CopyRun {
    std::vector<size_t> packets;  ///< positions in the stored order, ascending
    int64_t last = -1;            ///< the last frame they show; key - 1 when there are none
};

/// The copy from the keyframe showing as frame `key` to at most frame `last`, given the frame
/// each stored packet shows as, in stored order from the keyframe on.
QV_MEDIA_EXPORT CopyRun ContiguousRun(const std::vector<int64_t>& shows, int64_t key,
                                      int64_t last);

/// The frame each picture shows as, for a stream whose B-pictures are never referred to (MPEG-4
/// part 2), from each picture's stored place and whether it is a B-picture: a B-picture shows
/// in the place of the reference stored before it, which shows after the B-pictures stored
/// behind it.
QV_MEDIA_EXPORT std::vector<int64_t> ShowsOfDelayedPictures(const std::vector<int64_t>& places,
                                                           const std::vector<bool>& b_pictures);

}  // namespace media
