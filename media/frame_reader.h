// Reads single video frames from the detector's pipeline: an accurate seek for a frame
// anywhere, decoding on for the next few frames. Private to media/.
#pragma once

#include <memory>
#include <string>

#include "gst_support.h"
#include "source_pipeline.h"

class FrameReader {
public:
    /// Reads from `source`'s video stream of `facts`; `source` outlives the reader.
    FrameReader(SourcePipeline& source, const StreamFacts& facts);

    /// Finds the stream's first frame, where media time 0 is. `end` tells where the last frame
    /// shows, when known: the length then runs from the first frame to one frame past it
    /// (decoding the end where the estimate is not exact); otherwise the length given with the
    /// facts stays.
    HRESULT Start(const SourcePipeline::VideoEnd& end);

    /// Length of the video stream in seconds.
    double length_s() const { return double(length_ns_) / GST_SECOND; }
    /// Stream time of the first frame: media time 0.
    GstClockTime origin() const { return origin_; }

    /// The frame shown at `time_s`: the last frame that starts at or before the middle of
    /// frame round(time_s x rate), counted from the first frame; at or past the end of the
    /// stream, the last frame. The sample stays owned by the reader until the next call.
    HRESULT FrameAt(double time_s, GstSample** frame);

private:
    struct Frame {
        GstRef<GstSample> sample;
        GstClockTime start = GST_CLOCK_TIME_NONE;  // stream time
        GstClockTime pts = GST_CLOCK_TIME_NONE;    // the buffer's own timestamp
        GstClockTime end = GST_CLOCK_TIME_NONE;
        bool Holds(GstClockTime t) const { return sample && start <= t && t < end; }
    };

    HRESULT FindFirstFrame();
    GstClockTime TargetOf(double time_s) const;
    const Frame* ShownAt(GstClockTime target) const;
    bool ShouldDecodeOn(GstClockTime target) const;
    HRESULT DecodeOn(GstClockTime target, int max_frames, bool* found);
    HRESULT SeekAndDecode(GstClockTime target, bool* found);
    HRESULT SeekTo(GstClockTime target);
    HRESULT Pull(Frame* frame, bool* eos);
    HRESULT FindLastFrame(GstClockTime from);
    Frame Describe(GstSample* sample) const;

    SourcePipeline& source_;
    int fps_num_ = 0;
    int fps_den_ = 1;
    GstClockTime frame_ns_ = 0;  // one frame's duration; 0 when the rate is not known
    GstClockTime length_ns_ = 0;
    GstClockTime origin_ = 0;                       // stream time of the first frame: media time 0
    GstClockTime first_pts_ = GST_CLOCK_TIME_NONE;  // the first frame's own timestamp
    Frame previous_;           // the frame pulled before current_ since the last seek
    Frame current_;            // the frame last pulled
    bool positioned_ = false;  // the pipeline delivers the frames that follow next_from_
    GstClockTime next_from_ = 0;
    bool broken_ = false;  // the decoder gave up; the next seek starts a fresh pipeline
    Frame last_;  // the stream's last frame, once found (a copy, so no decoder buffer is held)
};

/// Opens a movie as the media detector reads it: the pipeline, and a reader started on its
/// first video stream, the stream's length set from its frames (no reader without video).
HRESULT OpenVideoFrames(const std::string& path, std::unique_ptr<SourcePipeline>* source,
                        std::unique_ptr<FrameReader>* reader);

/// Keeps an opened movie for the next OpenVideoFrames of the same unchanged file, while some
/// KeepOpenedMovie lives (else lets it go). One is kept at most.
void KeepVideoFrames(const std::string& path, std::unique_ptr<SourcePipeline> source,
                     std::unique_ptr<FrameReader> reader);

/// Counts KeepOpenedMovie objects up (+1) or down (-1); at none the kept movie goes.
void KeepVideoFramesFor(int change);
