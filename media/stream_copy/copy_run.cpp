// The stored frames a copy passes on, for frames stored out of showing order.
#include "media/stream_copy/copy_run.h"

#include <algorithm>

namespace media {

CopyRun ContiguousRun(const std::vector<int64_t>& shows, int64_t key, int64_t last) {
    CopyRun run;
    run.last = key - 1;
    std::vector<size_t> taken;
    int64_t highest = key - 1;
    for (size_t i = 0; i < shows.size(); ++i) {
        if (shows[i] < key) continue;  // shows before the keyframe: decoded from frames left out
        if (shows[i] > last) break;    // what follows may need it
        taken.push_back(i);
        highest = std::max(highest, shows[i]);
        // Frames are taken to be distinct, so the run has no gap once its span equals the number
        // taken. With key 10 and shows 10, 13, 11, 12 the run ends at 10 first, then at 13 when
        // all four are in; with last 12 it stays at 10.
        if (highest - key + 1 == int64_t(taken.size())) run = {taken, highest};
    }
    return run;
}

std::vector<int64_t> ShowsOfDelayedPictures(const std::vector<int64_t>& places,
                                            const std::vector<bool>& b_pictures) {
    std::vector<int64_t> shows(places.size());
    size_t reference = places.size();  // the reference waiting for its B-pictures
    int64_t behind = 0;
    auto place_reference = [&] {
        // Called once the next reference or the end of the list is reached, as only then is the
        // number of B-pictures behind it known. Stored I P B B P at places 0 to 4 show as 0, 3, 1,
        // 2, 4.
        if (reference < places.size()) shows[reference] = places[reference] + behind;
    };
    for (size_t i = 0; i < places.size(); ++i) {
        if (b_pictures[i]) {
            shows[i] = places[i] - 1;
            ++behind;
            continue;
        }
        place_reference();
        reference = i;
        behind = 0;
    }
    place_reference();
    return shows;
}

std::vector<int64_t> CopyEndsOf(const std::vector<int64_t>& shows) {
    std::vector<int64_t> ends;
    int64_t highest = -1;
    for (size_t i = 0; i < shows.size(); ++i) {
        highest = std::max(highest, shows[i]);
        // With distinct frames, i + 1 packets whose highest is i cover 0 to i. Shows 0, 2, 1, 3
        // give ends 0, 2, 3, in ascending order.
        if (highest == int64_t(i)) ends.push_back(highest);
    }
    return ends;
}

size_t EndOfSteadyDelay(const std::vector<int64_t>& places, const std::vector<int64_t>& shows,
                        const std::vector<bool>& keyframes, size_t key) {
    int64_t longest = 0;
    for (size_t i = 0; i < places.size(); ++i)
        if (keyframes[i]) longest = std::max(longest, shows[i] - places[i]);
    // Returns a position in the vectors, not a frame. Keyframes at places 0, 10, 20 showing as 2,
    // 12, 21 have delays 2, 2, 1, so a copy from the first ends at the third.
    for (size_t i = key + 1; i < places.size(); ++i)
        if (keyframes[i] && shows[i] - places[i] < longest) return i;
    return places.size();
}

}  // namespace media
