// The first audio stream of a file as it is stored, packet by packet: demuxed and parsed into
// whole frames, never decoded. Private to media/.
//
//   filesrc ! parsebin ! appsink     (the first audio stream)
//                      ! fakesink    (every other stream)
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <mutex>
#include <optional>
#include <string>

#include "com/types.h"
#include "media/gst_support.h"
#include "media/stream_copy/sample_batch.h"

namespace media {

class StoredSound {
public:
    StoredSound() = default;
    StoredSound(const StoredSound&) = delete;
    StoredSound& operator=(const StoredSound&) = delete;
    ~StoredSound();

    /// Opens and prerolls the file; S_FALSE when it has no sound, a failure code when it cannot
    /// be read or gave no answer within `timeout`.
    HRESULT Open(const std::string& path, GstClockTime timeout);

    /// The stored format of the sound, as parsed.
    GstCaps* caps() const { return caps_.Get(); }

    /// Seeks so that the next packets come from about `stream_time` (often a little before).
    HRESULT Seek(GstClockTime stream_time);

    /// The next packet; null at the end of the stream.
    HRESULT Next(GstSample** packet);

    /// Stream time of a packet's start, placed by its own timestamp (see LearnStreamTime).
    std::optional<gint64> StreamTimeOf(GstBuffer* packet) const;

private:
    static void OnPadAdded(GstElement* parsebin, GstPad* pad, gpointer self);
    static void OnDeepElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer self);
    static void OnDemuxerDone(GstElement* demuxer, gpointer self);
    /// Drops the packets of streams other than the sound.
    static GstPadProbeReturn DropOtherStream(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    /// Ends the wait for the sound's preroll when it is known that there is no sound.
    void TellNoSound();
    HRESULT WaitForPreroll(GstClockTime timeout);
    HRESULT TakeError();
    /// Some demuxers (MPEG transport streams) give each seek a segment that maps the same
    /// timestamp elsewhere, so the mapping is learnt once, from the stream's first packet.
    HRESULT LearnStreamTime();

    GstRef<GstElement> pipeline_;
    std::mutex mutex_;  // guards appsink_, set from a streaming thread
    GstRef<GstElement> appsink_;
    SampleBatch batch_;  // packets taken from the appsink, not yet read
    bool told_no_sound_ = false;
    GstRef<GstCaps> caps_;
    std::optional<gint64> pts_to_stream_;
};

}  // namespace media
