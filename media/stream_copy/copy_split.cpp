// How a smart copy splits a range between re-encoded and copied frames.
#include <algorithm>
#include <iterator>

#include "media/stream_copy/stream_copy.h"

namespace media {

CopySplit SplitForCopy(const std::vector<int64_t>& keyframes, int64_t first, int64_t last) {
    return SplitForCopy(keyframes, first, last, {});
}

CopySplit SplitForCopy(const std::vector<int64_t>& keyframes, int64_t first, int64_t last,
                       const std::vector<int64_t>& copy_ends) {
    if (last < first) return {};
    auto key = std::lower_bound(keyframes.begin(), keyframes.end(), first);
    const int64_t count = last - first + 1;
    if (key == keyframes.end() || *key > last) return {count, 0};
    int64_t end = last;
    if (!copy_ends.empty()) {
        auto after = std::upper_bound(copy_ends.begin(), copy_ends.end(), last);
        // Takes the last copy end not beyond the range; one before the keyframe is raised to *key
        // - 1, which makes the copy empty. Both lists must be sorted.
        end = after == copy_ends.begin() ? *key - 1 : std::max(*std::prev(after), *key - 1);
    }
    // Range 5 to 20 with a keyframe at 12 and copy end 18 gives 9 re-encoded, 7 copied, and 2 of
    // the 9 after the copy.
    return {count - (end - *key + 1), end - *key + 1, last - end};
}

}  // namespace media
