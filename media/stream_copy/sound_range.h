// The stored sound of one clip's range, piece by piece, stamped from 0: whole packets of
// compressed sound, PCM trimmed to the sample. Private to media/.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <optional>

#include "media/stream_copy/stored_sound.h"
#include "media/timeline/clip_frames.h"

namespace media {

class SoundRange {
public:
    /// Opens the clip's file, or reads on from `opened`, its stored sound opened already;
    /// E_INVALIDARG for a range outside its pictures or a file without sound,
    /// VFW_E_TYPE_NOT_ACCEPTED for sound AVI cannot hold as it is.
    HRESULT Open(const ClipPlan& clip, PictureFactsCache& pictures,
                 std::unique_ptr<StoredSound> opened = nullptr);

    GstCaps* caps() const { return sound_->caps(); }

    /// Goes back to the start of the range; the pieces come again the same.
    HRESULT Rewind();

    /// The next piece, stamped from the range's start; null at the end.
    HRESULT Next(GstBuffer** piece);

private:
    /// The next stored packet and where it starts from the origin; null at the end.
    HRESULT NextPacket(GstRef<GstSample>* packet, gint64* at);
    HRESULT NextCompressed(GstBuffer** piece);
    HRESULT NextPcm(GstBuffer** piece);
    GstBuffer* Silence(guint64 samples) const;
    GstClockTime SampleTime(gint64 sample) const;

    std::unique_ptr<StoredSound> sound_ = std::make_unique<StoredSound>();
    gint64 origin_ = 0;                    // stream time of the first picture
    gint64 from_ = 0, to_ = 0;             // the range, from the origin
    std::optional<GstClockTime> landing_;  // where a seek lands before the range
    bool pcm_ = false;
    int rate_ = 0, frame_bytes_ = 0;
    guint8 silence_ = 0;  // the byte value of silent PCM
    // Reading state, reset by Rewind().
    GstRef<GstSample> pending_;  // a packet read but not yet used
    gint64 pending_at_ = 0;
    guint64 pending_used_ = 0;    // PCM samples of pending_ already passed
    gint64 next_at_ = 0;          // where a packet without a timestamp starts
    std::optional<gint64> base_;  // compressed: the stored time that becomes 0
    gint64 want_ = 0;             // PCM: next sample wanted
    bool ended_ = false;
};

}  // namespace media
