// One clip's sound: seek a little before the cut, decode on, and cut the wanted samples out of
// the decoded buffers, placed by their own timestamps.
#include "media/timeline/clip_sound.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>

#include <algorithm>
#include <cstdlib>

#include "media/timeline/front_end.h"

// Delivers one clip's sound as consecutive pieces, cut to the sample from decoded buffers. `Open`
// turns the clip into a sample range counted from the picture origin and learns how buffer
// timestamps map to stream time, so it must succeed before `Next` is called. `Next` seeks ahead of
// the range once, then alternates between pulling a buffer and cutting from it, with silence
// filling gaps and a short ending. `delivered_` is the shared cursor: `first_ + delivered_` is the
// next sample wanted, even after a repeated seek.
#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

constexpr gint64 kPullTimeoutUs = 10 * G_USEC_PER_SEC;
// Waiting in short slices lets `Pull` look for end of stream and errors between attempts.
constexpr GstClockTime kPullPoll = 50 * GST_MSECOND;
constexpr guint64 kSilenceSamples = 4096;  // the most silence in one buffer
// Demuxers of program streams may land well after the time sought; sound that starts this
// much after it is sought again from further back.
constexpr GstClockTime kLandingSlack = 250 * GST_MSECOND;
constexpr GstClockTime kSeekBackStep = GST_SECOND;
// Sound decoders start clean only a few packets after a seek (AAC and MP2 overlap their
// frames): decoding starts this far before the wanted sound.
constexpr GstClockTime kSoundPreroll = 200 * GST_MSECOND;

}  // namespace

HRESULT SoundClip::Open(const ClipPlan& clip, PictureFactsCache& pictures) {
    // The origin and the frame numbers come from the pictures, when the file has them.
    PictureFacts video;
    HRESULT hr = pictures.Of(clip.path, &video);
    if (FAILED(hr)) return hr;
    source_ = std::make_unique<SourcePipeline>(SourcePipeline::Decode::Sound);
    hr = source_->Open(clip.path, kOpenGuard);
    if (FAILED(hr)) return hr;
    if (source_->decoded_stream() < 0) return E_INVALIDARG;  // no sound
    GstRef<GstPad> pad =
        GstRef<GstPad>::Adopt(gst_element_get_static_pad(GST_ELEMENT(source_->frames()), "sink"));
    caps_ = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad.Get()));
    GstAudioInfo info;
    if (!caps_ || !gst_audio_info_from_caps(&info, caps_.Get())) return E_INVALIDARG;
    rate_ = GST_AUDIO_INFO_RATE(&info), frame_bytes_ = GST_AUDIO_INFO_BPF(&info);
    GstClockTime from = 0, to = 0;
    // With pictures, the cut goes through whole frame numbers, so sound starts and stops at the
    // times of the frames shown; without them, the clip's seconds are used directly and `origin_`
    // stays 0.
    if (video.num > 0) {
        origin_ = video.origin;
        const FrameSpan span = SpanOf(clip, video.num, video.den);
        if (span.count == 0 || span.first >= video.frames) return E_INVALIDARG;
        from = FrameTime(span.first, video.num, video.den);
        to = FrameTime(span.first + span.count, video.num, video.den);
    } else {
        from = ToClockTime(clip.media_start);
        // The `min` makes the length zero, not a wrapped unsigned value, when start lies after
        // stop; the zero count is refused below.
        to = from + ToClockTime(clip.stop) -
             std::min(ToClockTime(clip.start), ToClockTime(clip.stop));
    }
    first_ = gst_util_uint64_scale(from, guint64(rate_), GST_SECOND);
    // Subtracting two absolute positions keeps rounding from adding up over adjoining clips. At
    // 48000 Hz and 30000/1001, frame 1 starts at sample 1601 and frame 2 at 3203, so frame 1 gets
    // 1602 samples.
    count_ = gst_util_uint64_scale(to, guint64(rate_), GST_SECOND) - first_;
    if (count_ == 0) return E_INVALIDARG;
    return LearnStreamTime();
}

HRESULT SoundClip::Next(GstBuffer** piece) {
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
        // Sound that ends early is padded, so the clip still yields exactly `count_` samples.
        if (ended_ && !pending_) return Silence(count_ - delivered_, piece);
        if (TakeFromPending(piece)) return S_OK;
    }
}

HRESULT SoundClip::SeekBefore(guint64 sample, GstClockTime back) {
    const GstClockTime at = origin_ + gst_util_uint64_scale(sample, GST_SECOND, guint64(rate_));
    back_ = back;
    // Clamped to 0 because the time is unsigned and the wanted sound may lie closer to the start
    // than `back`.
    return SeekTo(at > back ? at - back : 0);
}

HRESULT SoundClip::SeekTo(GstClockTime stream_time) {
    sought_at_ = stream_time;
    sought_ = true, ended_ = false, landed_late_ = false, first_after_seek_ = true;
    // The held buffer comes from the old position and must not be cut from after the seek.
    pending_.Reset();
    const bool ok =
        gst_element_seek(source_->pipeline(), 1.0, GST_FORMAT_TIME,
                         GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                         GST_SEEK_TYPE_SET, gint64(stream_time), GST_SEEK_TYPE_NONE, -1);
    return ok ? S_OK : E_FAIL;
}

HRESULT SoundClip::Pull() {
    landed_late_ = false;
    const gint64 deadline_us = g_get_monotonic_time() + kPullTimeoutUs;
    for (;;) {
        if (GstSample* sample = gst_app_sink_try_pull_sample(source_->frames(), kPullPoll)) {
            pending_ = GstRef<GstSample>::Adopt(sample);
            pending_skip_ = 0;
            return CheckLanding();
        }
        // Tested only after a pull came back empty, so buffers still queued are used first.
        if (gst_app_sink_is_eos(source_->frames())) {
            ended_ = true;
            return S_OK;
        }
        HRESULT hr = source_->TakeError();
        if (FAILED(hr)) return hr;
        if (g_get_monotonic_time() > deadline_us) return VFW_E_TIMEOUT;
    }
}

HRESULT SoundClip::CheckLanding() {
    if (!first_after_seek_) return S_OK;
    first_after_seek_ = false;
    const std::optional<gint64> start = MediaTimeOf(pending_.Get());
    const gint64 sought = gint64(sought_at_) - gint64(origin_);
    // A seek to 0 is accepted wherever it lands, as there is nothing further back; this also ends
    // the retries.
    if (sought_at_ == 0 || !start || *start <= sought + gint64(kLandingSlack)) return S_OK;
    landed_late_ = true;
    // Each retry reaches further back: from 200 ms to 1 s, then 4 s, then 16 s.
    return SeekBefore(first_ + delivered_, std::max(back_ * 4, kSeekBackStep));
}

std::optional<gint64> SoundClip::StreamTimeOf(GstSample* sample) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer)) return std::nullopt;
    const GstClockTime stream =
        gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    if (!GST_CLOCK_TIME_IS_VALID(stream)) return std::nullopt;
    return gint64(stream);
}

std::optional<gint64> SoundClip::MediaTimeOf(GstSample* sample) const {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!pts_to_stream_ || !buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return std::nullopt;
    // Negative for sound that starts before the first picture.
    return gint64(GST_BUFFER_PTS(buffer)) + *pts_to_stream_ - gint64(origin_);
}

// If the first buffer has no usable time, the mapping stays empty and `TakeFromPending` treats
// buffers as following on from each other.
HRESULT SoundClip::LearnStreamTime() {
    HRESULT hr = SeekTo(0);
    if (SUCCEEDED(hr)) hr = Pull();
    if (FAILED(hr)) return hr;
    if (pending_) {
        GstBuffer* buffer = gst_sample_get_buffer(pending_.Get());
        if (std::optional<gint64> stream = StreamTimeOf(pending_.Get()))
            pts_to_stream_ = *stream - gint64(GST_BUFFER_PTS(buffer));
    }
    // Makes the first `Next` seek to the clip, which also drops the buffer pulled here.
    sought_ = false;
    return S_OK;
}

bool SoundClip::TakeFromPending(GstBuffer** piece) {
    GstBuffer* buffer = gst_sample_get_buffer(pending_.Get());
    const std::optional<gint64> start = MediaTimeOf(pending_.Get());
    const gsize bytes = buffer ? gst_buffer_get_size(buffer) : 0;
    const gint64 samples = gint64(bytes / gsize(frame_bytes_)) - gint64(pending_skip_);
    const gint64 want = gint64(first_ + delivered_);
    // Where the buffer's remaining samples start, counted from the origin.
    gint64 at = want;
    if (start) {
        // Rounding to nearest undoes the truncation of timestamps to nanoseconds: sample 1601 at
        // 48000 Hz is stamped 33354166 ns, which truncating would turn into 1600. The scaling is
        // unsigned, so the sign is put back afterwards.
        const guint64 magnitude =
            gst_util_uint64_scale_round(guint64(std::abs(*start)), guint64(rate_), GST_SECOND);
        at = (*start < 0 ? -gint64(magnitude) : gint64(magnitude)) + gint64(pending_skip_);
    }
    // Drops used-up buffers and the preroll that ends before the wanted sample.
    if (samples <= 0 || at + samples <= want) {
        pending_.Reset();
        return false;
    }
    // The buffer stays pending while silence fills the gap, possibly over several calls, and is
    // cut once the cursor reaches it.
    if (at > want) {
        Silence(std::min(guint64(at - want), count_ - delivered_), piece);
        return true;
    }
    const guint64 skip = guint64(want - at);
    // With 1024 samples starting at 1000 and 1500 wanted, 500 are skipped and at most 524 taken,
    // fewer if the clip ends first.
    const guint64 take = std::min(guint64(samples) - skip, count_ - delivered_);
    const gsize offset = (pending_skip_ + skip) * gsize(frame_bytes_);
    *piece =
        gst_buffer_copy_region(buffer, GST_BUFFER_COPY_MEMORY, offset, take * gsize(frame_bytes_));
    pending_skip_ += skip + take;
    delivered_ += take;
    return true;
}

HRESULT SoundClip::Silence(guint64 samples, GstBuffer** piece) {
    // A longer gap takes repeated calls, each moving `delivered_` by what was really produced.
    samples = std::min(samples, kSilenceSamples);
    *piece = gst_buffer_new_allocate(nullptr, samples * gsize(frame_bytes_), nullptr);
    if (!*piece) return E_OUTOFMEMORY;
    gst_buffer_memset(*piece, 0, 0, samples * gsize(frame_bytes_));  // signed PCM: 0 is silence
    delivered_ += samples;
    return S_OK;
}

}  // namespace media
