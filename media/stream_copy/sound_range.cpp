// One clip's stored sound: seek a little before the range, read the packets on, and keep those
// of the range; the pieces are stamped from the range's start (compressed sound from its first
// kept packet), so the multiplexer writes them from the start of the file.
#include "media/stream_copy/sound_range.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <cmath>

#include "media/stream_copy/sound_cut.h"

// Turns a clip into a time range measured from the picture origin and reads the stored sound of
// that range piece by piece. Open works out the range, checks the format and calls Rewind, which
// finds a seek position early enough and may leave the first packet waiting in `pending_`. Next
// then goes to the PCM or the compressed reader; both use up `pending_` before they fetch another
// packet. Open must succeed before Next, and Rewind starts the same range again.
#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

// Reading starts this far before the range; a demuxer that lands after the range's start is
// sought again from twice as far back.
constexpr GstClockTime kSeekBack = 500 * GST_MSECOND;
constexpr guint64 kSilenceSamples = 4096;  // the most silence in one piece

GstClockTime Nanoseconds(double seconds) {
    return static_cast<GstClockTime>(std::llround(seconds * GST_SECOND));
}

/// The range [from, to) of the clip from the origin, in the frames the pictures show.
HRESULT RangeOf(const ClipPlan& clip, const PictureFacts& video, gint64* from, gint64* to) {
    // Without a frame rate the range comes straight from the clip's times: media_start 2 s, start
    // 5 s and stop 8 s give [2 s, 5 s). A start past the stop is held to it, so the range is empty
    // and refused.
    if (video.num <= 0) {
        *from = gint64(Nanoseconds(clip.media_start));
        *to = *from + gint64(Nanoseconds(clip.stop)) -
              gint64(std::min(Nanoseconds(clip.start), Nanoseconds(clip.stop)));
        return *to > *from ? S_OK : E_INVALIDARG;
    }
    const FrameSpan span = SpanOf(clip, video.num, video.den);
    // Only the first frame is checked against the file's length; the range may still reach past
    // the last one.
    if (span.count == 0 || span.first >= video.frames) return E_INVALIDARG;
    *from = gint64(FrameTime(span.first, video.num, video.den));
    *to = gint64(FrameTime(span.first + span.count, video.num, video.den));
    return S_OK;
}

// The scaling is unsigned, so the sign is put back afterwards. Rounding recovers samples from
// truncated stamps: at 44100 Hz sample 1 is stamped 22675 ns, which truncation would turn into
// sample 0.
gint64 SampleOf(gint64 time, int rate) {
    const gint64 magnitude =
        gint64(gst_util_uint64_scale_round(guint64(std::llabs(time)), guint64(rate), GST_SECOND));
    return time < 0 ? -magnitude : magnitude;
}

}  // namespace

HRESULT SoundRange::Open(const ClipPlan& clip, PictureFactsCache& pictures,
                         std::unique_ptr<StoredSound> opened) {
    PictureFacts video;
    HRESULT hr = pictures.Of(clip.path, &video);
    if (FAILED(hr)) return hr;
    origin_ = gint64(video.origin);
    hr = RangeOf(clip, video, &from_, &to_);
    if (FAILED(hr)) return hr;
    if (opened)
        sound_ = std::move(opened);
    else
        hr = sound_->Open(clip.path, kOpenGuard);
    // With a handed-over sound, hr still holds the S_OK of RangeOf, so these two tests only judge
    // an Open made here.
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) return E_INVALIDARG;  // no sound
    std::string name;
    if (!SoundFitsAvi(caps(), &name)) return VFW_E_TYPE_NOT_ACCEPTED;
    GstAudioInfo info;
    // Compressed caps parse as well, but with the ENCODED format, so success alone does not mean
    // PCM.
    pcm_ = gst_audio_info_from_caps(&info, caps()) &&
           GST_AUDIO_INFO_FORMAT(&info) != GST_AUDIO_FORMAT_ENCODED;
    if (pcm_) {
        rate_ = GST_AUDIO_INFO_RATE(&info), frame_bytes_ = GST_AUDIO_INFO_BPF(&info);
        // Unsigned 8-bit sound rests at its midpoint, 0x80; the signed formats rest at zero.
        silence_ = GST_AUDIO_INFO_FORMAT(&info) == GST_AUDIO_FORMAT_U8 ? 0x80 : 0;
    }
    return Rewind();
}

HRESULT SoundRange::Rewind() {
    pending_.Reset();
    pending_used_ = 0, next_at_ = 0, base_.reset(), ended_ = false;
    want_ = pcm_ ? SampleOf(from_, rate_) : 0;
    // A landing found earlier is reused without a probe read, so `pending_` stays empty and Next
    // fetches the first packet.
    if (landing_) return sound_->Seek(*landing_);
    // Find, once, a seek that lands at or before the range's start.
    for (GstClockTime back = kSeekBack;; back *= 2) {
        // For a range 3 s in with origin 0, the targets are 2.5 s, 2 s, 1 s and then 0, where the
        // search must stop.
        const gint64 target = std::max<gint64>(origin_ + from_ - gint64(back), 0);
        HRESULT hr = sound_->Seek(GstClockTime(target));
        if (SUCCEEDED(hr)) hr = NextPacket(&pending_, &pending_at_);
        if (FAILED(hr)) return hr;
        // Finding no packet also settles the search, since seeking further back is only for
        // landing too late. The probed packet stays in `pending_`, as the seek has already moved
        // past it.
        if (target == 0 || !pending_ || pending_at_ <= from_) {
            landing_ = GstClockTime(target);
            return S_OK;
        }
        GST_DEBUG("sound landed at %" G_GINT64_FORMAT " after %" G_GINT64_FORMAT, pending_at_,
                  from_);
        pending_.Reset();
    }
}

HRESULT SoundRange::Next(GstBuffer** piece) {
    *piece = nullptr;
    // After the end, each further call gives a null piece until Rewind clears the flag.
    if (ended_) return S_OK;
    return pcm_ ? NextPcm(piece) : NextCompressed(piece);
}

HRESULT SoundRange::NextPacket(GstRef<GstSample>* packet, gint64* at) {
    GstSample* sample = nullptr;
    const HRESULT hr = sound_->Next(&sample);
    *packet = GstRef<GstSample>::Adopt(sample);
    // A null sample with a success code is the end; the caller sees an empty `packet`, and `at` is
    // left alone.
    if (FAILED(hr) || !sample) return hr;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // A packet without a stream time is placed where the one before it ended, or at 0 after a
    // rewind.
    const std::optional<gint64> stream = sound_->StreamTimeOf(buffer);
    *at = stream ? *stream - origin_ : next_at_;
    const GstClockTime duration = buffer ? GST_BUFFER_DURATION(buffer) : GST_CLOCK_TIME_NONE;
    next_at_ = *at + (GST_CLOCK_TIME_IS_VALID(duration) ? gint64(duration) : 0);
    return S_OK;
}

HRESULT SoundRange::NextCompressed(GstBuffer** piece) {
    for (;;) {
        if (!pending_) {
            HRESULT hr = NextPacket(&pending_, &pending_at_);
            if (FAILED(hr)) return hr;
            if (!pending_) break;
        }
        // Taking the packet out of `pending_` makes every `continue` below fetch a new one.
        GstRef<GstSample> packet = std::move(pending_);
        GstBuffer* buffer = gst_sample_get_buffer(packet.Get());
        if (!buffer) continue;
        const GstClockTime duration = GST_BUFFER_DURATION(buffer);
        const gint64 length = GST_CLOCK_TIME_IS_VALID(duration) ? gint64(duration) : 0;
        const PacketPlace place = PlaceOfPacket(pending_at_, length, from_, to_);
        // The first packet past the range ends the copy, which relies on packets coming in time
        // order.
        if (place == PacketPlace::After) break;
        if (place == PacketPlace::Before) continue;
        // The first packet kept starts the copy at 0: avimux writes sound from the start of
        // the file whatever its timestamps say.
        if (!base_) base_ = pending_at_;
        *piece = gst_buffer_copy(buffer);  // shares the stored bytes
        // With the first kept packet at 10.01 s, one at 10.034 s is stamped 24 ms.
        GST_BUFFER_PTS(*piece) = GST_BUFFER_DTS(*piece) = GstClockTime(pending_at_ - *base_);
        GST_BUFFER_DURATION(*piece) = GstClockTime(length);
        GST_BUFFER_FLAG_UNSET(*piece, GST_BUFFER_FLAG_DISCONT);
        return S_OK;
    }
    ended_ = true;
    return S_OK;
}

HRESULT SoundRange::NextPcm(GstBuffer** piece) {
    const gint64 first = SampleOf(from_, rate_), end = SampleOf(to_, rate_);
    for (;;) {
        if (!pending_) {
            HRESULT hr = NextPacket(&pending_, &pending_at_);
            if (FAILED(hr)) return hr;
            if (!pending_) break;
            pending_used_ = 0;
        }
        GstBuffer* buffer = gst_sample_get_buffer(pending_.Get());
        const guint64 count = buffer ? gst_buffer_get_size(buffer) / gsize(frame_bytes_) : 0;
        // The position of the buffer's unread rest, as earlier pieces may have used part of it.
        const gint64 at = SampleOf(pending_at_, rate_) + gint64(pending_used_);
        // With sample 48000 wanted, a buffer of 1024 samples at 47000 gives skip 1000 and take 24.
        // On the next pass nothing is left of it, so the step is empty and the buffer is dropped.
        const PcmStep step =
            NextPcmStep(at, count > pending_used_ ? count - pending_used_ : 0, want_, end);
        // An empty step also comes back when the range is full, so this must be tested before one
        // is read as a used-up buffer.
        if (want_ >= end) break;
        // `pending_used_` stays as it is, so the same buffer is met again: a gap of 10000 samples
        // becomes pieces of 4096, 4096 and 1808.
        if (step.silence > 0) {
            *piece = Silence(std::min(step.silence, kSilenceSamples));
        } else if (step.take > 0) {
            *piece = gst_buffer_copy_region(buffer, GST_BUFFER_COPY_MEMORY,
                                            (pending_used_ + step.skip) * gsize(frame_bytes_),
                                            step.take * gsize(frame_bytes_));
            pending_used_ += step.skip + step.take;
        } else {
            pending_.Reset();
            continue;
        }
        const guint64 samples = gst_buffer_get_size(*piece) / gsize(frame_bytes_);
        GST_BUFFER_PTS(*piece) = SampleTime(want_ - first);
        GST_BUFFER_DTS(*piece) = GST_CLOCK_TIME_NONE;
        // Taking the difference of two rounded times makes each piece end exactly where the next
        // starts, so rounding never adds up.
        GST_BUFFER_DURATION(*piece) =
            SampleTime(want_ - first + gint64(samples)) - SampleTime(want_ - first);
        want_ += gint64(samples);
        return S_OK;
    }
    ended_ = true;
    return S_OK;
}

GstBuffer* SoundRange::Silence(guint64 samples) const {
    const gsize bytes = samples * gsize(frame_bytes_);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_memset(buffer, 0, silence_, bytes);
    return buffer;
}

// `sample` must not be negative, as it is cast to unsigned; callers count from the range's first
// sample, and `want_` only grows from there.
GstClockTime SoundRange::SampleTime(gint64 sample) const {
    return gst_util_uint64_scale(guint64(sample), GST_SECOND, guint64(rate_));
}

}  // namespace media
