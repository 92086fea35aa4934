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

size_t EndOfSteadyDelay(const std::vector<int64_t>& places, const std::vector<int64_t>& shows,
                        const std::vector<bool>& keyframes, size_t key) {
    int64_t longest = 0;
    for (size_t i = 0; i < places.size(); ++i)
        if (keyframes[i]) longest = std::max(longest, shows[i] - places[i]);
    for (size_t i = key + 1; i < places.size(); ++i)
        if (keyframes[i] && shows[i] - places[i] < longest) return i;
    return places.size();
}

ReorderedCopy PlanReorderedCopy(const std::vector<int64_t>& places,
                                const std::vector<bool>& b_pictures,
                                const std::vector<bool>& keyframes, int64_t first, int64_t last) {
    const std::vector<int64_t> shows = ShowsOfDelayedPictures(places, b_pictures);
    size_t k = 0;
    while (k < shows.size() && !(keyframes[k] && shows[k] >= first)) ++k;
    if (k == shows.size() || shows[k] > last) return {};
    const size_t end = EndOfSteadyDelay(places, shows, keyframes, k);
    const CopyRun run = ContiguousRun(
        std::vector<int64_t>(shows.begin() + ptrdiff_t(k), shows.begin() + ptrdiff_t(end)),
        shows[k], last);
    ReorderedCopy copy{shows[k], run.last + 1, {}};
    for (const size_t i : run.packets) copy.places.push_back(places[k + i]);
    return copy;
}

}  // namespace media
