// A clip's place in its file as frame numbers, and what a file's pictures tell its other
// streams: where media time 0 is, the rate and the number of frames. Private to media/.
#pragma once

#include <gst/gst.h>

#include <map>
#include <memory>
#include <string>

#include "media/frame_reader.h"
#include "media/timeline/timeline_plan.h"

namespace media {

/// A clip's frames as numbers: the first and how many, at the clip file's rate.
struct FrameSpan {
    guint64 first = 0;
    guint64 count = 0;
};

/// The frame showing at `seconds`, to the nearest.
guint64 NearestFrame(double seconds, int num, int den);

/// The clip's place in its file; its length is its length on the timeline.
FrameSpan SpanOf(const ClipPlan& clip, int num, int den);

/// Time of frame `k` from the origin, as GStreamer scales frame numbers.
GstClockTime FrameTime(guint64 k, int num, int den);

/// What the sound of a file takes from its pictures: the origin, the rate and the number of
/// frames; a rate of 0 for a file without pictures.
struct PictureFacts {
    GstClockTime origin = 0;  // stream time of the first picture
    int num = 0, den = 1;
    guint64 frames = 0;
};

/// The picture facts of the files one front end reads, so a file's pictures are opened once.
class PictureFactsCache {
public:
    void Add(const std::string& path, const PictureFacts& facts) { known_[path] = facts; }
    /// The facts of `path`, opening its pictures when they are not known yet.
    HRESULT Of(const std::string& path, PictureFacts* facts);
    /// The facts of `path` when they are known without opening its pictures (learnt before,
    /// or by a copy's probe).
    bool Known(const std::string& path, PictureFacts* facts);

private:
    std::map<std::string, PictureFacts> known_;
};

/// Opens a clip's file for its frames and checks that the clip lies inside it.
HRESULT OpenFrames(const ClipPlan& clip, PictureFactsCache& pictures,
                   std::unique_ptr<SourcePipeline>* source, std::unique_ptr<FrameReader>* reader,
                   FrameSpan* span, int* num, int* den);

}  // namespace media
