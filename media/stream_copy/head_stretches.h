// How the frames a copy re-encodes are shared out among encoders running side by side: one
// reader decodes them in turn, and each stretch goes to an encoder of its own and starts a
// group of pictures of its own, so a long head is made several times faster. Private to media/.
#pragma once

#include <cstdint>
#include <vector>

namespace media {

/// Fewer frames than this are not worth a stretch's own encoder.
constexpr uint64_t kMinStretchFrames = 25;
/// A reader decodes about four times as fast as an encoder encodes: more encoders would wait
/// for frames.
constexpr unsigned kMaxStretches = 4;

/// Where `count` frames are cut into stretches for `cores` processors: the first frame of each,
/// counted from 0, ascending, the first always 0 (a single stretch for few frames or one core).
std::vector<uint64_t> StretchStarts(uint64_t count, unsigned cores);

}  // namespace media
