// What a timeline holds, read by the render engine: groups with their clips, in plain values.
// Private to media/.
#pragma once

#include <string>
#include <vector>

#include "media/timeline/timeline.h"

namespace media {

struct ClipPlan {
    std::string path;                        // UTF-8
    double start = 0, stop = 0;              // timeline seconds
    double media_start = 0, media_stop = 0;  // source seconds
};

struct GroupPlan {
    LONG kind = -1;               // 0 video, 1 audio, -1 not set
    std::string recomp_path;      // the file the output format comes from; empty: defaults
    std::vector<ClipPlan> clips;  // of every track, in order
};

/// Answered by our timeline only.
struct ITimelinePlan : IUnknown {
    static constexpr IID iid = MakeGuid("3F1D6C30-8B47-4E55-9A0C-51E2B7D40A11");
    virtual std::vector<GroupPlan> Plan() = 0;

protected:
    ~ITimelinePlan() = default;
};

/// Times a node accepts: finite, not negative, stop not before start.
bool ValidTimes(double start, double stop);

}  // namespace media
