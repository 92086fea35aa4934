// How the frames a copy re-encodes are shared out among readers and encoders running side by
// side: each stretch is decoded by a reader of its own and starts a group of pictures of its
// own, so a long head is made several times faster. Private to media/.
#pragma once

#include <cstdint>
#include <vector>

namespace media {

/// Fewer frames than this are not worth a stretch's own decoder and encoder.
constexpr uint64_t kMinStretchFrames = 25;
/// Every stretch decodes from the same keyframe: past this many, the decoding outgrows the gain.
constexpr unsigned kMaxStretches = 4;

/// Where `count` frames are cut into stretches for `cores` processors: the first frame of each,
/// counted from 0, ascending, the first always 0 (a single stretch for few frames or one core).
std::vector<uint64_t> StretchStarts(uint64_t count, unsigned cores);

}  // namespace media
