// Direct stream copy of a video group: each clip's stored frames from the first keyframe at or
// after its first frame, the frames before that keyframe decoded and re-encoded with the
// matching encoder; output frame i stamped at i / rate. Private to media/.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>
#include <vector>

#include "media/stream_copy/stream_copy.h"
#include "media/timeline/clip_frames.h"

namespace media {

struct CopyClip;

class VideoCopy {
public:
    VideoCopy();
    ~VideoCopy();

    /// S_OK when the group's clips can be copied into AVI; S_FALSE with `reason` when not.
    HRESULT Check(const GroupPlan& group, std::string* reason);

    /// Finds where each clip's copy starts; after a successful Check.
    HRESULT Plan(PictureFactsCache& pictures);
    /// The frames copied and re-encoded, once planned.
    CopySplit counts() const { return split_; }

    /// A floating appsrc giving the group's frames; after Plan, once.
    GstElement* MakeSource(HRESULT* result);

private:
    std::vector<CopyClip> clips_;
    GstRef<GstCaps> stored_caps_;  // as the files hold it
    GstRef<GstCaps> caps_;         // as the multiplexer takes it
    std::string encoder_;
    CopySplit split_;
};

}  // namespace media
