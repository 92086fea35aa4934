// A movie's first video stream as it is stored: demuxed packets in stored order, never
// decoded. H.264 kept in length-prefixed form (MP4, Matroska) comes as a byte stream with its
// stream headers before every keyframe, as AVI holds it. Private to media/.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "com/types.h"
#include "media/gst_support.h"
#include "media/stream_copy/sample_batch.h"

namespace media {

/// One stored frame: the packet, its times in stream time, and whether decoding can start
/// from it.
struct StoredPacket {
    GstRef<GstBuffer> buffer;
    GstClockTime shows = GST_CLOCK_TIME_NONE;   // where the container tells
    GstClockTime stored = GST_CLOCK_TIME_NONE;  // its place in the stored order
    bool keyframe = false;

    /// The time of its frame. Stored in showing order, a frame takes its stored place (an AVI
    /// chunk's place, which the detector's frames keep, even where a picture header says
    /// otherwise); else the showing time.
    GstClockTime Time(bool in_showing_order) const {
        const GstClockTime first = in_showing_order ? stored : shows;
        return GST_CLOCK_TIME_IS_VALID(first) ? first : in_showing_order ? shows : stored;
    }
};

class StoredVideo {
public:
    StoredVideo() = default;
    StoredVideo(const StoredVideo&) = delete;
    StoredVideo& operator=(const StoredVideo&) = delete;
    ~StoredVideo();

    /// Opens the file and waits until its first video stream is known; VFW_E_NOT_FOUND for a
    /// file without video.
    HRESULT Open(const std::string& path);
    /// The stored format of the stream (as it goes out of Next()).
    GstCaps* caps() const { return caps_.Get(); }
    /// The demuxer's factory name ("avidemux"); empty when none was plugged. Once open.
    std::string demuxer() const;
    /// Whether the demuxer gave a sound stream too. Once open.
    bool has_sound() const { return has_sound_; }
    /// Stream time where the container says the stream ends; GST_CLOCK_TIME_NONE if unknown.
    GstClockTime duration() const;

    /// Moves to the keyframe at or before stream time `t`.
    HRESULT SeekBefore(GstClockTime t);
    /// The next packet in stored order; nothing at the end of the stream.
    HRESULT Next(std::optional<StoredPacket>* packet);

private:
    static void OnPadAdded(GstElement* parse, GstPad* pad, gpointer self);
    static void OnDemuxerDone(GstElement* demuxer, gpointer self);
    static GstPadProbeReturn DropOtherStream(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void TellNoVideo();
    static void OnDeepElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer self);
    static int OnAutoplugSelect(GstElement*, GstPad*, GstCaps* caps, GstElementFactory* factory,
                                gpointer self);
    bool Build(const std::string& path);
    void LinkVideo(GstPad* pad, GstCaps* caps);
    HRESULT WaitForPreroll();

    GstRef<GstElement> pipeline_;
    GstRef<GstElement> appsink_;  // set once, on the streaming thread that links the video
    GstRef<GstCaps> caps_;
    SampleBatch batch_;         // packets taken from the appsink, not yet read
    mutable std::mutex mutex_;  // guards what the streaming threads record below
    std::string demuxer_;
    std::atomic<bool> has_sound_ = false;
    bool told_no_video_ = false;
};

}  // namespace media
