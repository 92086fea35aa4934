// How a smart copy splits a range between re-encoded and copied frames.
#include <algorithm>

#include "media/stream_copy/stream_copy.h"

namespace media {

CopySplit SplitForCopy(const std::vector<int64_t>& keyframes, int64_t first, int64_t last) {
    if (last < first) return {};
    auto key = std::lower_bound(keyframes.begin(), keyframes.end(), first);
    const int64_t count = last - first + 1;
    if (key == keyframes.end() || *key > last) return {count, 0};
    return {*key - first, last - *key + 1};
}

}  // namespace media
