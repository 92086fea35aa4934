// The decoding pipeline the detector keeps open on a file. Private to media/.
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <mutex>
#include <string>
#include <vector>

#include "com/guid.h"
#include "com/types.h"
#include "gst_support.h"
#include "mpeg_picture_times.h"

/// What the detector tells about one stream.
struct StreamFacts {
    GUID major_type{};
    double length_s = 0;
    int fps_num = 0;  ///< 0 when not video or not known
    int fps_den = 1;
};

/// filesrc ! decodebin; the first video stream (or, for sound, the first audio stream) is
/// decoded into an appsink, every other stream is parsed but not decoded and its buffers are
/// dropped (at the demuxer, once Open() has learnt the streams). Open() prerolls the pipeline
/// and learns the streams; video frames are then read through FrameReader. Sound comes as
/// interleaved 16-bit PCM at the stream's own rate.
///
/// How long an open waits for the media framework's answer on a file: a guard against a real
/// hang, long enough for a machine loaded with other work. Running out is VFW_E_TIMEOUT, never
/// a verdict on the file.
inline constexpr GstClockTime kOpenGuard = 60 * GST_SECOND;

class SourcePipeline {
public:
    enum class Decode { Video, Sound };
    explicit SourcePipeline(Decode decode = Decode::Video) : decode_(decode) {}
    SourcePipeline(const SourcePipeline&) = delete;
    SourcePipeline& operator=(const SourcePipeline&) = delete;
    ~SourcePipeline();

    /// Opens and prerolls the file; fails on anything unreadable as the media framework
    /// answers, and with VFW_E_TIMEOUT when no answer came within `timeout`.
    HRESULT Open(const std::string& path, GstClockTime timeout);

    /// Builds the pipeline afresh on the same file, keeping what was learnt about the streams;
    /// for a pipeline whose decoder gave up after a bad seek.
    HRESULT Reopen(GstClockTime timeout);

    /// Streams in the order the container lists them.
    const std::vector<StreamFacts>& streams() const { return streams_; }
    /// Index in streams() of the decoded stream; -1 when the file has none of its kind.
    int decoded_stream() const { return decoded_stream_; }
    void SetVideoLength(double length_s) { streams_[size_t(decoded_stream_)].length_s = length_s; }

    /// Where the video stream's last frame shows, from the frames near the end of the file
    /// as the parser hands them to the decoder (nothing is decoded).
    struct VideoEnd {
        GstClockTime last_start = GST_CLOCK_TIME_NONE;  ///< the buffers' own timestamps
        bool exact = false;  ///< false: an estimate that only decoding the end makes sure of
    };
    /// GST_CLOCK_TIME_NONE when the frames do not tell. Leaves the pipeline at the end of the
    /// stream: the next read seeks.
    VideoEnd FindVideoEnd(GstClockTime timeout);

    GstElement* pipeline() const { return pipeline_.Get(); }
    /// The decoded stream's frames (or sound buffers).
    GstAppSink* frames() const { return GST_APP_SINK(appsink_.Get()); }

    /// The first error the pipeline reported since the last call, as a result code; S_OK when
    /// there was none. `in_stream` tells whether it was an error in the data (a demuxer or
    /// decoder giving up on a stretch of the file) rather than in the machinery.
    HRESULT TakeError(bool* in_stream = nullptr);

private:
    struct Exposed {
        GstRef<GstPad> pad;
        std::string stream_id;
        bool decoded = false;
    };

    static void OnPadAdded(GstElement* decodebin, GstPad* pad, gpointer self);
    static void OnDemuxerPadAdded(GstElement* demuxer, GstPad* pad, gpointer self);
    static void OnDeepElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer self);
    static int OnAutoplugSelect(GstElement* decodebin, GstPad* pad, GstCaps* caps,
                                GstElementFactory* factory, gpointer self);

    bool Build(const std::string& path);
    void LinkStream(GstPad* pad, bool decoded);
    HRESULT WaitForPreroll(GstClockTime timeout);
    HRESULT DecodesSomething(GstClockTime timeout);
    void CollectStreams();
    void DropOtherStreams();
    void LearnMissingLengths(GstClockTime timeout);
    StreamFacts FactsOf(GstPad* pad) const;

    const Decode decode_;
    std::string path_;
    GstRef<GstElement> pipeline_;
    GstRef<GstElement> appsink_;
    std::mutex mutex_;  // guards what the streaming threads record below
    std::vector<Exposed> exposed_;
    std::vector<GstRef<GstPad>> demuxer_pads_;
    std::vector<StreamFacts> streams_;
    int decoded_stream_ = -1;
    GstRef<GstPad> video_decoder_sink_;  // the video decoder's input
    // What the MPEG pictures have shown of the file, kept when Reopen builds a new pipeline.
    std::shared_ptr<MpegLag> mpeg_lag_ = std::make_shared<MpegLag>();
};

/// A result code for a GStreamer error.
HRESULT ResultOfError(const GError* error);

/// The first error `pipeline` reported and nobody took yet, as a result code; S_OK when there
/// was none. `in_stream` tells whether it was an error in the data.
HRESULT TakePipelineError(GstElement* pipeline, bool* in_stream = nullptr);
