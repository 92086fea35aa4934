// Reads single frames. Media time counts from the start of the stream's first frame, whatever
// timestamp the container gives it. Frame k is the last frame that starts at or before the
// middle of [k / rate, (k + 1) / rate), so rounding in the container's timestamps cannot pick
// a neighbour and a dropped frame (no picture of its own) repeats the one before. A frame a little
// ahead of the last one is reached by decoding on; anything else by a flushing accurate seek. The
// last frame is found once, by decoding the stream's end.
#include "frame_reader.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "file_stamp.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace {

constexpr int kDecodeOnFrames = 5;  // decoding on this far is cheaper than seeking
constexpr GstClockTime kDecodeOnUnknownRate = 200 * GST_MSECOND;
constexpr gint64 kPullTimeoutUs = 10 * G_USEC_PER_SEC;
constexpr GstClockTime kPullPoll = 50 * GST_MSECOND;
constexpr GstClockTime kEndSearchStep = GST_SECOND;
constexpr GstClockTime kReopenTimeout = 5 * GST_SECOND;
constexpr double kMaxFrame = 1e12;  // far past any real end
constexpr GstClockTime kFarTarget = G_MAXUINT64 / 2;
constexpr GstClockTime kEndScanTimeout = 2 * GST_SECOND;
constexpr int kStartAttempts = 3;
constexpr guint64 kMaxUntimedFirstFrames = 30;

GstSample* CopySample(GstSample* sample) {
    GstBuffer* copy = gst_buffer_copy_deep(gst_sample_get_buffer(sample));
    GstSample* result =
        gst_sample_new(copy, gst_sample_get_caps(sample), gst_sample_get_segment(sample), nullptr);
    gst_buffer_unref(copy);
    return result;
}

using media::FileStamp;
using media::StampOf;

struct KeptMovie {
    std::string path;
    FileStamp stamp;
    std::unique_ptr<SourcePipeline> source;
    std::unique_ptr<FrameReader> reader;
};

std::mutex g_kept_mutex;
int g_keepers = 0;
std::optional<KeptMovie> g_kept;

/// The kept movie of `path` when the file is as it was; any other kept movie goes.
std::optional<KeptMovie> TakeKept(const std::string& path) {
    std::lock_guard lock(g_kept_mutex);
    std::optional<KeptMovie> kept = std::exchange(g_kept, std::nullopt);
    if (kept && kept->path == path && StampOf(path) == kept->stamp) return kept;
    return std::nullopt;
}

}  // namespace

void KeepVideoFrames(const std::string& path, std::unique_ptr<SourcePipeline> source,
                     std::unique_ptr<FrameReader> reader) {
    const std::optional<FileStamp> stamp = StampOf(path);
    // Declared before the lock, so whichever movie is let go closes outside it.
    std::optional<KeptMovie> movie =
        KeptMovie{path, stamp.value_or(FileStamp{}), std::move(source), std::move(reader)};
    std::lock_guard lock(g_kept_mutex);
    if (g_keepers > 0 && stamp) std::swap(g_kept, movie);
}

void KeepVideoFramesFor(int change) {
    std::optional<KeptMovie> dropped;
    std::lock_guard lock(g_kept_mutex);
    g_keepers += change;
    if (g_keepers <= 0) dropped = std::exchange(g_kept, std::nullopt);
}

FrameReader::FrameReader(SourcePipeline& source, const StreamFacts& facts)
    : source_(source), fps_num_(facts.fps_num), fps_den_(facts.fps_den) {
    if (fps_num_ > 0) frame_ns_ = gst_util_uint64_scale(GST_SECOND, fps_den_, fps_num_);
    length_ns_ = GstClockTime(std::max(0.0, facts.length_s) * GST_SECOND);
}

HRESULT FrameReader::Start(const SourcePipeline::VideoEnd& end) {
    HRESULT hr = FindFirstFrame();
    if (FAILED(hr)) return hr;
    const GstClockTime last_pts = end.last_start;
    if (GST_CLOCK_TIME_IS_VALID(last_pts) && last_pts >= first_pts_ && frame_ns_ > 0) {
        length_ns_ = last_pts - first_pts_ + frame_ns_;
        if (!end.exact) {
            hr = FindLastFrame(origin_ + length_ns_);
            if (FAILED(hr)) return hr;
            length_ns_ = last_.start - origin_ + frame_ns_;
        }
    }
    GST_INFO("first frame at %" GST_TIME_FORMAT " (pts %" GST_TIME_FORMAT
             "), length %" GST_TIME_FORMAT,
             GST_TIME_ARGS(origin_), GST_TIME_ARGS(first_pts_), GST_TIME_ARGS(length_ns_));
    return S_OK;
}

/// Sets media time 0 from the stream's first frame: a seek, not the preroll frame, since where
/// an unseeked stream starts, and its segment, are up to the demuxer (MPEG program streams may
/// start a few frames in). A first frame without a timestamp is placed by the first one after
/// it that has one, counted back a frame at a time. A start that brings no frame at all (an
/// error or an end of stream on its way from before the seek) is tried again.
HRESULT FrameReader::FindFirstFrame() {
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        bool found = false;
        HRESULT hr = SeekTo(0);
        if (SUCCEEDED(hr)) hr = DecodeOn(0, 1, &found);
        if (FAILED(hr)) return hr;
        if (!current_.sample) {
            GST_WARNING("no frame after the start's seek (attempt %d)", attempt + 1);
            continue;
        }
        const GstClockTime first_start = current_.start;
        GstClockTime counted_back = 0;
        while (positioned_ && !GST_CLOCK_TIME_IS_VALID(current_.pts) && frame_ns_ > 0 &&
               counted_back < kMaxUntimedFirstFrames * frame_ns_) {
            hr = DecodeOn(G_MAXUINT64 - 1, 1, &found);
            if (FAILED(hr)) return hr;
            counted_back += frame_ns_;
        }
        if (GST_CLOCK_TIME_IS_VALID(current_.pts) && current_.pts >= counted_back &&
            current_.start >= counted_back) {
            origin_ = current_.start - counted_back;
            first_pts_ = current_.pts - counted_back;
        } else {
            origin_ = first_start;  // no timestamps: frames follow one another
        }
        return S_OK;
    }
    return VFW_E_NOT_FOUND;
}

HRESULT FrameReader::FrameAt(double time_s, GstSample** frame) {
    if (!frame) return E_POINTER;
    *frame = nullptr;
    if (!(time_s >= 0)) return E_INVALIDARG;
    const GstClockTime target = TargetOf(time_s);
    HRESULT hr = S_OK;
    bool found = false;
    if (last_.sample && target >= last_.start) {
        *frame = last_.sample.Get();
        return S_OK;
    }
    if (ShownAt(target)) {
        found = true;
    } else if (ShouldDecodeOn(target)) {
        hr = DecodeOn(target, kDecodeOnFrames + 1, &found);
    }
    if (SUCCEEDED(hr) && !(found && ShownAt(target))) hr = SeekAndDecode(target, &found);
    if (SUCCEEDED(hr) && !found) hr = FindLastFrame(target);
    if (FAILED(hr)) return hr;
    if (last_.sample && target >= last_.start) {
        *frame = last_.sample.Get();
        return S_OK;
    }
    const Frame* shown = ShownAt(target);
    *frame = shown ? shown->sample.Get() : current_.sample.Get();
    return *frame ? S_OK : E_FAIL;
}

GstClockTime FrameReader::TargetOf(double time_s) const {
    GstClockTime from_origin = 0;
    if (frame_ns_ == 0) {
        from_origin = GstClockTime(std::min(time_s, kMaxFrame) * GST_SECOND);
    } else {
        const double k = std::floor(std::min(time_s * fps_num_ / fps_den_ + 0.5, kMaxFrame));
        from_origin =
            gst_util_uint64_scale(guint64(k) * 2 + 1, GST_SECOND * fps_den_, 2 * guint64(fps_num_));
    }
    return std::min(from_origin, kFarTarget - origin_) + origin_;
}

/// Of the last two frames pulled, the one shown at `target`; null when they do not tell.
const FrameReader::Frame* FrameReader::ShownAt(GstClockTime target) const {
    if (current_.Holds(target)) return &current_;
    if (current_.sample && current_.start > target && previous_.sample && previous_.start <= target)
        return &previous_;
    return nullptr;
}

bool FrameReader::ShouldDecodeOn(GstClockTime target) const {
    const GstClockTime reach = frame_ns_ ? kDecodeOnFrames * frame_ns_ : kDecodeOnUnknownRate;
    return positioned_ && target >= next_from_ && target < next_from_ + reach;
}

/// Pulls frames until one holds `target` (or starts after it); at the end of the stream the
/// last frame pulled becomes the known last frame.
HRESULT FrameReader::DecodeOn(GstClockTime target, int max_frames, bool* found) {
    *found = false;
    for (int i = 0; i < max_frames; ++i) {
        Frame next;
        bool eos = false;
        HRESULT hr = Pull(&next, &eos);
        if (FAILED(hr)) return hr;
        if (eos) {
            positioned_ = false;
            if (current_.sample) {
                last_ = current_;
                last_.sample = GstRef<GstSample>::Adopt(CopySample(current_.sample.Get()));
                *found = true;
            }
            return S_OK;
        }
        previous_ = std::move(current_);
        current_ = std::move(next);
        next_from_ = current_.end;
        if (current_.Holds(target) || current_.start > target) {
            *found = true;
            return S_OK;
        }
    }
    return S_OK;
}

/// Seeks to `target` and decodes up to it. Some demuxers (MPEG program streams) land after
/// the target, even past the last keyframe; the seek then starts further back, by growing
/// steps.
HRESULT FrameReader::SeekAndDecode(GstClockTime target, bool* found) {
    for (GstClockTime back = 0;; back = back ? back * 4 : kEndSearchStep) {
        const GstClockTime start = target > back ? target - back : 0;
        HRESULT hr = SeekTo(start);
        if (SUCCEEDED(hr)) hr = DecodeOn(target, G_MAXINT, found);
        if (FAILED(hr) || start == 0) return hr;
        if (*found && (ShownAt(target) || (last_.sample && target >= last_.start))) return hr;
        // Nothing at all past a target beyond the end: the last frame is wanted.
        if (!*found && length_ns_ > 0 && target >= origin_ + length_ns_) return hr;
        GST_DEBUG("landed at %" GST_TIME_FORMAT ", seeking further back",
                  GST_TIME_ARGS(current_.start));
    }
}

HRESULT FrameReader::SeekTo(GstClockTime target) {
    GST_DEBUG("seek to %" GST_TIME_FORMAT, GST_TIME_ARGS(target));
    current_ = {};
    previous_ = {};
    positioned_ = false;
    // Errors of the stretch played so far do not concern the new one, but a decoder that
    // gave up may stay stuck: then the seek goes to a fresh pipeline.
    for (bool in_stream = false; FAILED(source_.TakeError(&in_stream));) broken_ |= in_stream;
    if (broken_) {
        HRESULT hr = source_.Reopen(kReopenTimeout);
        if (FAILED(hr)) return hr;
        broken_ = false;
    }
    if (!gst_element_seek(source_.pipeline(), 1.0, GST_FORMAT_TIME,
                          GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          GST_SEEK_TYPE_SET, gint64(target), GST_SEEK_TYPE_NONE, -1)) {
        HRESULT hr = source_.TakeError();
        return FAILED(hr) ? hr : E_FAIL;
    }
    positioned_ = true;
    next_from_ = target;
    return S_OK;
}

HRESULT FrameReader::Pull(Frame* frame, bool* eos) {
    GstAppSink* sink = source_.frames();
    const gint64 deadline_us = g_get_monotonic_time() + kPullTimeoutUs;
    for (;;) {
        if (GstSample* sample = gst_app_sink_try_pull_sample(sink, kPullPoll)) {
            *frame = Describe(sample);
            return S_OK;
        }
        if (gst_app_sink_is_eos(sink)) {
            *eos = true;
            return S_OK;
        }
        bool in_stream = false;
        HRESULT hr = source_.TakeError(&in_stream);
        if (in_stream) {
            // A decoder that finds nothing decodable before the end (a seek past the last
            // keyframe) says so as an error and may not recover: no further frame comes
            // from here, and the next seek starts afresh.
            broken_ = true;
            *eos = true;
            return S_OK;
        }
        if (FAILED(hr)) return hr;
        if (g_get_monotonic_time() > deadline_us) return VFW_E_TIMEOUT;
    }
}

/// Seeks back from `from` by growing steps and decodes to the end until a frame shows up.
HRESULT FrameReader::FindLastFrame(GstClockTime from) {
    if (length_ns_ > 0) from = std::min(from, origin_ + length_ns_);
    for (GstClockTime back = std::max(kEndSearchStep, 4 * frame_ns_);; back *= 4) {
        const GstClockTime start = from > back ? from - back : 0;
        HRESULT hr = SeekTo(start);
        bool found = false;
        if (SUCCEEDED(hr)) hr = DecodeOn(G_MAXUINT64 - 1, G_MAXINT, &found);
        if (FAILED(hr)) return hr;
        if (last_.sample) return S_OK;
        if (start == 0) return VFW_E_NOT_FOUND;
    }
}

FrameReader::Frame FrameReader::Describe(GstSample* sample) const {
    Frame frame;
    frame.sample = GstRef<GstSample>::Adopt(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    GstClockTime pts = buffer ? GST_BUFFER_PTS(buffer) : GST_CLOCK_TIME_NONE;
    frame.pts = pts;
    if (GST_CLOCK_TIME_IS_VALID(pts) && GST_CLOCK_TIME_IS_VALID(first_pts_)) {
        // Placed by the buffer's own time from the first frame's: some demuxers (MPEG
        // transport streams) give each seek a segment that maps the same time elsewhere.
        frame.start = pts >= first_pts_ ? origin_ + (pts - first_pts_)
                                        : origin_ - std::min(origin_, first_pts_ - pts);
    } else if (segment && GST_CLOCK_TIME_IS_VALID(pts)) {
        frame.start = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
    }
    if (!GST_CLOCK_TIME_IS_VALID(frame.start)) frame.start = next_from_;
    GstClockTime duration = buffer ? GST_BUFFER_DURATION(buffer) : GST_CLOCK_TIME_NONE;
    if (!GST_CLOCK_TIME_IS_VALID(duration) || duration == 0) duration = frame_ns_ ? frame_ns_ : 1;
    frame.end = frame.start + duration;
    GST_LOG("frame at %" GST_TIME_FORMAT " (pts %" GST_TIME_FORMAT ")", GST_TIME_ARGS(frame.start),
            GST_TIME_ARGS(pts));
    return frame;
}

HRESULT OpenVideoFrames(const std::string& path, std::unique_ptr<SourcePipeline>* source,
                        std::unique_ptr<FrameReader>* reader) {
    if (std::optional<KeptMovie> kept = TakeKept(path)) {
        GST_INFO("taking the kept movie %s", path.c_str());
        *source = std::move(kept->source);
        *reader = std::move(kept->reader);
        return S_OK;
    }
    auto opened = std::make_unique<SourcePipeline>();
    HRESULT hr = opened->Open(path, kOpenGuard);
    if (FAILED(hr)) return hr;
    reader->reset();
    if (opened->decoded_stream() >= 0) {
        // The video stream's length is what its frames span, which the container's
        // estimate (MPEG program streams) may miss.
        const SourcePipeline::VideoEnd end = opened->FindVideoEnd(kEndScanTimeout);
        auto started = std::make_unique<FrameReader>(
            *opened, opened->streams()[size_t(opened->decoded_stream())]);
        hr = started->Start(end);
        if (FAILED(hr)) return hr;
        opened->SetVideoLength(started->length_s());
        *reader = std::move(started);
    }
    *source = std::move(opened);
    return S_OK;
}
