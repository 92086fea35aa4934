#include "media/stream_copy/head_stretches.h"

#include <algorithm>

namespace media {

std::vector<uint64_t> StretchStarts(uint64_t count, unsigned cores) {
    const uint64_t wanted = std::min<uint64_t>({cores, kMaxStretches, count / kMinStretchFrames});
    const uint64_t stretches = std::max<uint64_t>(wanted, 1);
    std::vector<uint64_t> starts;
    // The later stretches get their first frames later: the first ones take the extra.
    for (uint64_t i = 0; i < stretches; ++i)
        starts.push_back(i * (count / stretches) + std::min(i, count % stretches));
    return starts;
}

}  // namespace media
