// A group's source: the clips are read with the media detector's own pipeline and frame
// reader, so the saved frames are the ones the panels show, and pushed into an appsrc from its
// streaming thread, one piece each time it asks.
//
// Clip times are frame numbers over the rate: frame k of a clip is the picture the frame reader
// shows for k, and the sound of frame k runs from origin + k / rate, origin being the stream
// time of the file's first video frame.
#include "media/timeline/group_source.h"

#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "media/frame_reader.h"
#include "media/source_pipeline.h"
#include "media/timeline/front_end.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

constexpr GstClockTime kOpenTimeout = 5 * GST_SECOND;
constexpr gint64 kPullTimeoutUs = 10 * G_USEC_PER_SEC;
constexpr GstClockTime kPullPoll = 50 * GST_MSECOND;
constexpr guint64 kSilenceSamples = 4096;  // the most silence in one buffer
// Demuxers of program streams may land well after the time sought; sound that starts this
// much after it is sought again from further back.
constexpr GstClockTime kLandingSlack = 250 * GST_MSECOND;
constexpr GstClockTime kSeekBackStep = GST_SECOND;
// Sound decoders start clean only a few packets after a seek (AAC and MP2 overlap their
// frames): decoding starts this far before the wanted sound.
constexpr GstClockTime kSoundPreroll = 200 * GST_MSECOND;

/// A clip's frames as numbers: the first and how many, at the clip file's rate.
struct FrameSpan {
    guint64 first = 0;
    guint64 count = 0;
};

guint64 NearestFrame(double seconds, int num, int den) {
    return guint64(std::floor(seconds * num / den + 0.5));
}

/// The clip's place in its file; its length is its length on the timeline.
FrameSpan SpanOf(const ClipPlan& clip, int num, int den) {
    const guint64 start = NearestFrame(clip.start, num, den);
    const guint64 stop = NearestFrame(clip.stop, num, den);
    return {NearestFrame(clip.media_start, num, den), stop > start ? stop - start : 0};
}

/// Time of frame `k` from the origin, as GStreamer scales frame numbers.
GstClockTime FrameTime(guint64 k, int num, int den) {
    return gst_util_uint64_scale(k, GST_SECOND * guint64(den), guint64(num));
}

/// The video stream's facts of an opened file, or null.
const StreamFacts* VideoFacts(const SourcePipeline& source) {
    const int at = source.decoded_stream();
    return at >= 0 ? &source.streams()[size_t(at)] : nullptr;
}

/// What the sound of a file takes from its pictures: the origin, the rate and the number of
/// frames; a rate of 0 for a file without pictures.
struct PictureFacts {
    GstClockTime origin = 0;  // stream time of the first picture
    int num = 0, den = 1;
    guint64 frames = 0;
};

PictureFacts FactsOf(const SourcePipeline& source, const FrameReader* reader) {
    const StreamFacts* video = VideoFacts(source);
    if (!reader || !video || video->fps_num <= 0) return {};
    return {reader->origin(), video->fps_num, video->fps_den,
            NearestFrame(video->length_s, video->fps_num, video->fps_den)};
}

/// The picture facts of the files one front end reads, so a file's pictures are opened once.
class PictureFactsCache {
public:
    void Add(const std::string& path, const PictureFacts& facts) { known_[path] = facts; }
    HRESULT Of(const std::string& path, PictureFacts* facts) {
        if (auto it = known_.find(path); it != known_.end()) {
            *facts = it->second;
            return S_OK;
        }
        std::unique_ptr<SourcePipeline> source;
        std::unique_ptr<FrameReader> reader;
        HRESULT hr = OpenVideoFrames(path, &source, &reader);
        if (FAILED(hr)) return hr;
        *facts = known_[path] = FactsOf(*source, reader.get());
        return S_OK;
    }

private:
    std::map<std::string, PictureFacts> known_;
};

/// Opens a clip's file for its frames and checks that the clip lies inside it.
HRESULT OpenFrames(const ClipPlan& clip, PictureFactsCache& pictures,
                   std::unique_ptr<SourcePipeline>* source, std::unique_ptr<FrameReader>* reader,
                   FrameSpan* span, int* num, int* den) {
    HRESULT hr = OpenVideoFrames(clip.path, source, reader);
    if (FAILED(hr)) return hr;
    const PictureFacts facts = FactsOf(**source, reader->get());
    if (facts.num <= 0) return E_INVALIDARG;
    pictures.Add(clip.path, facts);
    *num = facts.num, *den = facts.den;
    *span = SpanOf(clip, *num, *den);
    return span->count > 0 && span->first < facts.frames ? S_OK : E_INVALIDARG;
}

/// Stamps output piece `buffer` at [start, end) and clears what the source said of it.
GstBuffer* Stamped(GstBuffer* buffer, GstClockTime start, GstClockTime end) {
    GST_BUFFER_PTS(buffer) = start;
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(buffer) = end - start;
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    return buffer;
}

/// What an appsrc feeder does each time the appsrc asks for data: push one piece, end the
/// stream, or fail.
class Feeder {
public:
    virtual ~Feeder() = default;
    /// Length of all the group's output.
    virtual GstClockTime Duration() const = 0;
    /// Pushes the next piece into `src`; false at the end of the group.
    virtual HRESULT PushNext(GstAppSrc* src, bool* more) = 0;

    static void OnNeedData(GstAppSrc* src, guint, gpointer self) {
        auto* me = static_cast<Feeder*>(self);
        if (me->done_) return;
        bool more = false;
        const HRESULT hr = me->PushNext(src, &more);
        if (FAILED(hr)) {
            GST_ELEMENT_ERROR(src, STREAM, DECODE,
                              ("The clip could not be read (0x%08x).", unsigned(hr)), (nullptr));
            me->done_ = true;
        } else if (!more) {
            gst_app_src_end_of_stream(src);
            me->done_ = true;
        }
    }
    static void Free(gpointer self) { delete static_cast<Feeder*>(self); }

private:
    bool done_ = false;
};

// ---- Pictures -------------------------------------------------------------------------------

struct FramesClip {
    std::unique_ptr<SourcePipeline> source;
    std::unique_ptr<FrameReader> reader;
    FrameSpan span;
    int num = 0, den = 1;
};

class FramesFeeder final : public Feeder {
public:
    explicit FramesFeeder(std::vector<FramesClip> clips) : clips_(std::move(clips)) {
        num_ = clips_.front().num, den_ = clips_.front().den;
    }

    GstClockTime Duration() const override {
        guint64 frames = 0;
        for (const FramesClip& c : clips_) frames += c.span.count;
        return FrameTime(frames, num_, den_);
    }

    HRESULT PushNext(GstAppSrc* src, bool* more) override {
        while (clip_ < clips_.size() && next_ == clips_[clip_].span.count) ++clip_, next_ = 0;
        *more = clip_ < clips_.size();
        if (!*more) return S_OK;
        FramesClip& clip = clips_[clip_];
        GstSample* sample = nullptr;
        const guint64 k = clip.span.first + next_;
        HRESULT hr = clip.reader->FrameAt(double(k) * clip.den / clip.num, &sample);
        if (FAILED(hr)) return hr;
        SetCaps(src, gst_sample_get_caps(sample));
        GstBuffer* copy = gst_buffer_copy(gst_sample_get_buffer(sample));  // shares the picture
        gst_app_src_push_buffer(
            src, Stamped(copy, FrameTime(out_, num_, den_), FrameTime(out_ + 1, num_, den_)));
        ++next_, ++out_;
        return S_OK;
    }

private:
    void SetCaps(GstAppSrc* src, GstCaps* decoded) {
        if (!decoded || (caps_ && gst_caps_is_equal(decoded, caps_.Get()))) return;
        caps_ = GstRef<GstCaps>::Ref(decoded);
        GstCaps* caps = gst_caps_copy(decoded);
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, num_, den_, nullptr);
        gst_app_src_set_caps(src, caps);
        gst_caps_unref(caps);
    }

    std::vector<FramesClip> clips_;
    int num_ = 0, den_ = 1;
    size_t clip_ = 0;
    guint64 next_ = 0;  // in the current clip
    guint64 out_ = 0;   // frames pushed
    GstRef<GstCaps> caps_;
};

// ---- Sound ----------------------------------------------------------------------------------

/// One clip's sound: samples [first, first + count) counted from the origin.
class SoundClip {
public:
    HRESULT Open(const ClipPlan& clip, PictureFactsCache& pictures) {
        // The origin and the frame numbers come from the pictures, when the file has them.
        PictureFacts video;
        HRESULT hr = pictures.Of(clip.path, &video);
        if (FAILED(hr)) return hr;
        source_ = std::make_unique<SourcePipeline>(SourcePipeline::Decode::Sound);
        hr = source_->Open(clip.path, kOpenTimeout);
        if (FAILED(hr)) return hr;
        if (source_->decoded_stream() < 0) return E_INVALIDARG;  // no sound
        GstRef<GstPad> pad = GstRef<GstPad>::Adopt(
            gst_element_get_static_pad(GST_ELEMENT(source_->frames()), "sink"));
        caps_ = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad.Get()));
        GstAudioInfo info;
        if (!caps_ || !gst_audio_info_from_caps(&info, caps_.Get())) return E_INVALIDARG;
        rate_ = GST_AUDIO_INFO_RATE(&info), frame_bytes_ = GST_AUDIO_INFO_BPF(&info);
        GstClockTime from = 0, to = 0;
        if (video.num > 0) {
            origin_ = video.origin;
            const FrameSpan span = SpanOf(clip, video.num, video.den);
            if (span.count == 0 || span.first >= video.frames) return E_INVALIDARG;
            from = FrameTime(span.first, video.num, video.den);
            to = FrameTime(span.first + span.count, video.num, video.den);
        } else {
            from = ToClockTime(clip.media_start);
            to = from + ToClockTime(clip.stop) -
                 std::min(ToClockTime(clip.start), ToClockTime(clip.stop));
        }
        first_ = gst_util_uint64_scale(from, guint64(rate_), GST_SECOND);
        count_ = gst_util_uint64_scale(to, guint64(rate_), GST_SECOND) - first_;
        if (count_ == 0) return E_INVALIDARG;
        return LearnStreamTime();
    }

    GstCaps* caps() const { return caps_.Get(); }
    int rate() const { return rate_; }
    guint64 samples() const { return count_; }

    /// The next piece of the clip's sound; null at its end.
    HRESULT Next(GstBuffer** piece) {
        *piece = nullptr;
        if (delivered_ == count_) return S_OK;
        if (!sought_) {
            HRESULT hr = SeekBefore(first_, kSoundPreroll);
            if (FAILED(hr)) return hr;
        }
        for (;;) {
            if (!pending_ && !ended_) {
                HRESULT hr = Pull();
                if (FAILED(hr)) return hr;
                if (landed_late_) continue;
            }
            if (ended_ && !pending_) return Silence(count_ - delivered_, piece);
            if (TakeFromPending(piece)) return S_OK;
        }
    }

private:
    /// Seeks to `back` before sample `sample` (sound that the demuxer lands after is sought
    /// again from further back).
    HRESULT SeekBefore(guint64 sample, GstClockTime back) {
        const GstClockTime at = origin_ + gst_util_uint64_scale(sample, GST_SECOND, guint64(rate_));
        back_ = back;
        return SeekTo(at > back ? at - back : 0);
    }

    HRESULT SeekTo(GstClockTime stream_time) {
        sought_at_ = stream_time;
        sought_ = true, ended_ = false, landed_late_ = false, first_after_seek_ = true;
        pending_.Reset();
        const bool ok =
            gst_element_seek(source_->pipeline(), 1.0, GST_FORMAT_TIME,
                             GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                             GST_SEEK_TYPE_SET, gint64(stream_time), GST_SEEK_TYPE_NONE, -1);
        return ok ? S_OK : E_FAIL;
    }

    /// Pulls the next decoded buffer into pending_, or notes the end of the stream.
    HRESULT Pull() {
        landed_late_ = false;
        const gint64 deadline_us = g_get_monotonic_time() + kPullTimeoutUs;
        for (;;) {
            if (GstSample* sample = gst_app_sink_try_pull_sample(source_->frames(), kPullPoll)) {
                pending_ = GstRef<GstSample>::Adopt(sample);
                pending_skip_ = 0;
                return CheckLanding();
            }
            if (gst_app_sink_is_eos(source_->frames())) {
                ended_ = true;
                return S_OK;
            }
            HRESULT hr = source_->TakeError();
            if (FAILED(hr)) return hr;
            if (g_get_monotonic_time() > deadline_us) return VFW_E_TIMEOUT;
        }
    }

    HRESULT CheckLanding() {
        if (!first_after_seek_) return S_OK;
        first_after_seek_ = false;
        const std::optional<gint64> start = MediaTimeOf(pending_.Get());
        const gint64 sought = gint64(sought_at_) - gint64(origin_);
        if (sought_at_ == 0 || !start || *start <= sought + gint64(kLandingSlack)) return S_OK;
        landed_late_ = true;
        return SeekBefore(first_ + delivered_, std::max(back_ * 4, kSeekBackStep));
    }

    /// Stream time of a buffer. Some demuxers (MPEG transport streams) give each seek a
    /// segment that maps the same timestamp elsewhere, so the mapping is learnt once, from the
    /// segment the stream starts with, and the buffers are placed by their own timestamps.
    static std::optional<gint64> StreamTimeOf(GstSample* sample) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        const GstSegment* segment = gst_sample_get_segment(sample);
        if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer)) return std::nullopt;
        const GstClockTime stream =
            gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        if (!GST_CLOCK_TIME_IS_VALID(stream)) return std::nullopt;
        return gint64(stream);
    }

    /// Where a buffer starts from the origin.
    std::optional<gint64> MediaTimeOf(GstSample* sample) const {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (!pts_to_stream_ || !buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return std::nullopt;
        return gint64(GST_BUFFER_PTS(buffer)) + *pts_to_stream_ - gint64(origin_);
    }

    /// Learns pts_to_stream_ from the first buffer of the stream.
    HRESULT LearnStreamTime() {
        HRESULT hr = SeekTo(0);
        if (SUCCEEDED(hr)) hr = Pull();
        if (FAILED(hr)) return hr;
        if (pending_) {
            GstBuffer* buffer = gst_sample_get_buffer(pending_.Get());
            if (std::optional<gint64> stream = StreamTimeOf(pending_.Get()))
                pts_to_stream_ = *stream - gint64(GST_BUFFER_PTS(buffer));
        }
        sought_ = false;
        return S_OK;
    }

    /// Cuts the wanted samples out of the pending buffer, or silence up to where it starts;
    /// false when the buffer holds nothing wanted.
    bool TakeFromPending(GstBuffer** piece) {
        GstBuffer* buffer = gst_sample_get_buffer(pending_.Get());
        const std::optional<gint64> start = MediaTimeOf(pending_.Get());
        const gsize bytes = buffer ? gst_buffer_get_size(buffer) : 0;
        const gint64 samples = gint64(bytes / gsize(frame_bytes_)) - gint64(pending_skip_);
        const gint64 want = gint64(first_ + delivered_);
        // Where the buffer's remaining samples start, counted from the origin.
        gint64 at = want;
        if (start) {
            const guint64 magnitude =
                gst_util_uint64_scale_round(guint64(std::abs(*start)), guint64(rate_), GST_SECOND);
            at = (*start < 0 ? -gint64(magnitude) : gint64(magnitude)) + gint64(pending_skip_);
        }
        if (samples <= 0 || at + samples <= want) {
            pending_.Reset();
            return false;
        }
        if (at > want) {
            Silence(std::min(guint64(at - want), count_ - delivered_), piece);
            return true;
        }
        const guint64 skip = guint64(want - at);
        const guint64 take = std::min(guint64(samples) - skip, count_ - delivered_);
        const gsize offset = (pending_skip_ + skip) * gsize(frame_bytes_);
        *piece = gst_buffer_copy_region(buffer, GST_BUFFER_COPY_MEMORY, offset,
                                        take * gsize(frame_bytes_));
        pending_skip_ += skip + take;
        delivered_ += take;
        return true;
    }

    HRESULT Silence(guint64 samples, GstBuffer** piece) {
        samples = std::min(samples, kSilenceSamples);
        *piece = gst_buffer_new_allocate(nullptr, samples * gsize(frame_bytes_), nullptr);
        if (!*piece) return E_OUTOFMEMORY;
        gst_buffer_memset(*piece, 0, 0, samples * gsize(frame_bytes_));  // signed PCM: 0 is silence
        delivered_ += samples;
        return S_OK;
    }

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

class SoundFeeder final : public Feeder {
public:
    explicit SoundFeeder(std::vector<std::unique_ptr<SoundClip>> clips)
        : clips_(std::move(clips)) {}

    GstClockTime Duration() const override {
        guint64 samples = 0;
        for (const auto& c : clips_) samples += c->samples();
        return gst_util_uint64_scale(samples, GST_SECOND, guint64(clips_.front()->rate()));
    }

    HRESULT PushNext(GstAppSrc* src, bool* more) override {
        for (;;) {
            *more = clip_ < clips_.size();
            if (!*more) return S_OK;
            SoundClip& clip = *clips_[clip_];
            if (!caps_set_) {
                gst_app_src_set_caps(src, clip.caps());
                rate_ = clip.rate(), caps_set_ = true;
            }
            GstBuffer* piece = nullptr;
            HRESULT hr = clip.Next(&piece);
            if (FAILED(hr)) return hr;
            if (!piece) {
                ++clip_;
                continue;
            }
            const guint64 samples = gst_buffer_get_size(piece) / BytesPerFrame(clip);
            const auto at = [this](guint64 s) {
                return gst_util_uint64_scale(s, GST_SECOND, guint64(rate_));
            };
            gst_app_src_push_buffer(src, Stamped(piece, at(out_), at(out_ + samples)));
            out_ += samples;
            return S_OK;
        }
    }

private:
    static gsize BytesPerFrame(const SoundClip& clip) {
        GstAudioInfo info;
        gst_audio_info_from_caps(&info, clip.caps());
        return gsize(GST_AUDIO_INFO_BPF(&info));
    }

    std::vector<std::unique_ptr<SoundClip>> clips_;
    size_t clip_ = 0;
    bool caps_set_ = false;
    int rate_ = 0;
    guint64 out_ = 0;  // samples pushed
};

Feeder* MakeFeeder(const GroupPlan& group, PictureFactsCache& pictures, HRESULT* result) {
    if (group.clips.empty()) {
        *result = E_INVALIDARG;
        return nullptr;
    }
    if (group.kind == 0) {
        std::vector<FramesClip> clips(group.clips.size());
        for (size_t i = 0; i < clips.size(); ++i) {
            FramesClip& c = clips[i];
            *result =
                OpenFrames(group.clips[i], pictures, &c.source, &c.reader, &c.span, &c.num, &c.den);
            if (FAILED(*result)) return nullptr;
        }
        return new FramesFeeder(std::move(clips));
    }
    std::vector<std::unique_ptr<SoundClip>> clips;
    for (const ClipPlan& plan : group.clips) {
        clips.push_back(std::make_unique<SoundClip>());
        *result = clips.back()->Open(plan, pictures);
        if (FAILED(*result)) return nullptr;
    }
    return new SoundFeeder(std::move(clips));
}

}  // namespace

namespace {

GstElement* MakeGroupSource(const GroupPlan& group, PictureFactsCache& pictures, HRESULT* result) {
    if (group.kind != 0 && group.kind != 1) {
        *result = E_UNEXPECTED;
        return nullptr;
    }
    Feeder* feeder = MakeFeeder(group, pictures, result);
    if (!feeder) return nullptr;
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    if (!src) {
        delete feeder;
        *result = E_FAIL;
        return nullptr;
    }
    g_object_set(src, "format", GST_FORMAT_TIME, "is-live", FALSE, "stream-type", 0, "duration",
                 feeder->Duration(), nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = Feeder::OnNeedData;
    gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks, feeder, Feeder::Free);
    return src;
}

}  // namespace

std::vector<GstElement*> MakeGroupSources(const std::vector<GroupPlan>& groups, HRESULT* result) {
    *result = S_OK;
    PictureFactsCache pictures;
    std::vector<GstElement*> sources;
    for (const GroupPlan& group : groups) {
        GstElement* source = MakeGroupSource(group, pictures, result);
        if (!source) {
            for (GstElement* made : sources) gst_object_unref(gst_object_ref_sink(made));
            return {};
        }
        sources.push_back(source);
    }
    return sources;
}

}  // namespace media
