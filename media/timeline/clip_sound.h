// One clip's sound, read with the detector's pipeline decoding the sound: from the origin the
// pictures give, trimmed to the sample, in the source's rate and channels, with silence where
// the source's sound does not reach. Private to media/.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <optional>

#include "media/source_pipeline.h"
#include "media/timeline/clip_frames.h"

namespace media {

/// One clip's sound: samples [first, first + count) counted from the origin.
class SoundClip {
public:
    HRESULT Open(const ClipPlan& clip, PictureFactsCache& pictures);

    GstCaps* caps() const { return caps_.Get(); }
    int rate() const { return rate_; }
    int frame_bytes() const { return frame_bytes_; }
    guint64 samples() const { return count_; }

    /// The next piece of the clip's sound; null at its end.
    HRESULT Next(GstBuffer** piece);

private:
    /// Seeks to `back` before sample `sample` (sound that the demuxer lands after is sought
    /// again from further back).
    HRESULT SeekBefore(guint64 sample, GstClockTime back);

    HRESULT SeekTo(GstClockTime stream_time);

    /// Pulls the next decoded buffer into pending_, or notes the end of the stream.
    HRESULT Pull();

    HRESULT CheckLanding();

    /// Stream time of a buffer. Some demuxers (MPEG transport streams) give each seek a
    /// segment that maps the same timestamp elsewhere, so the mapping is learnt once, from the
    /// segment the stream starts with, and the buffers are placed by their own timestamps.
    static std::optional<gint64> StreamTimeOf(GstSample* sample);

    /// Where a buffer starts from the origin.
    std::optional<gint64> MediaTimeOf(GstSample* sample) const;

    /// Learns pts_to_stream_ from the first buffer of the stream.
    HRESULT LearnStreamTime();

    /// Cuts the wanted samples out of the pending buffer, or silence up to where it starts;
    /// false when the buffer holds nothing wanted.
    bool TakeFromPending(GstBuffer** piece);

    HRESULT Silence(guint64 samples, GstBuffer** piece);

    std::unique_ptr<SourcePipeline> source_;
    GstRef<GstCaps> caps_;
    int rate_ = 0, frame_bytes_ = 0;
    GstClockTime origin_ = 0;              // stream time of the first picture
    std::optional<gint64> pts_to_stream_;  // from the sound's own timestamps to stream time
    guint64 first_ = 0, count_ = 0, delivered_ = 0;
    bool sought_ = false, ended_ = false, landed_late_ = false, first_after_seek_ = false;
    GstClockTime sought_at_ = 0, back_ = 0;
    GstRef<GstSample> pending_;
    guint64 pending_skip_ = 0;  // samples of pending_ already used
};

}  // namespace media
