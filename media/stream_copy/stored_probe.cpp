// A copy's probe: the facts of an AVI movie stored in showing order, read from its stored
// frames. The first frame is the first stored one, the last is the last one that holds a
// picture (an empty chunk shows nothing of its own), as the detector's decoded frames place
// them; a movie that stores frames out of showing order, or does not start on a keyframe, is
// left to the detector.
#include "media/stream_copy/stored_probe.h"

#include <sys/stat.h>

#include "media/stream_copy/stream_copy.h"
#include "media/stream_copy/video_format.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

// Packets read from the start to learn that the frames are stored in showing order.
constexpr int kOrderScanPackets = 300;
// The end is read from this far before the container's length.
constexpr GstClockTime kEndScan = 2 * GST_SECOND;

/// The first packet's time, or none when the first packets are not stored in showing order
/// or the stream does not start on a keyframe.
GstClockTime FirstInOrder(StoredVideo& video) {
    GstClockTime first = GST_CLOCK_TIME_NONE;
    for (int i = 0; i < kOrderScanPackets; ++i) {
        std::optional<StoredPacket> packet;
        if (FAILED(video.Next(&packet))) return GST_CLOCK_TIME_NONE;
        if (!packet) break;
        if (ShowsOutOfOrder(video.caps(), packet->buffer.Get())) return GST_CLOCK_TIME_NONE;
        if (i == 0 && !packet->keyframe) return GST_CLOCK_TIME_NONE;
        if (i == 0) first = packet->Time(true);
    }
    return first;
}

/// The time of the last packet that holds a picture, read from a little before the end.
GstClockTime LastPicture(StoredVideo& video) {
    const GstClockTime length = video.duration();
    if (!GST_CLOCK_TIME_IS_VALID(length)) return GST_CLOCK_TIME_NONE;
    if (FAILED(video.SeekBefore(length > kEndScan ? length - kEndScan : 0)))
        return GST_CLOCK_TIME_NONE;
    GstClockTime last = GST_CLOCK_TIME_NONE;
    for (;;) {
        std::optional<StoredPacket> packet;
        if (FAILED(video.Next(&packet))) return GST_CLOCK_TIME_NONE;
        if (!packet) return last;
        if (ShowsOutOfOrder(video.caps(), packet->buffer.Get())) return GST_CLOCK_TIME_NONE;
        const GstClockTime t = packet->Time(true);
        if (!GST_CLOCK_TIME_IS_VALID(t)) return GST_CLOCK_TIME_NONE;
        if (gst_buffer_get_size(packet->buffer.Get()) > 0 &&
            (!GST_CLOCK_TIME_IS_VALID(last) || t > last))
            last = t;
    }
}

/// The facts of the opened stream; S_FALSE when they take decoding.
HRESULT LearnFacts(StoredVideo& video, PictureFacts* facts, StoredMovieFacts* told) {
    if (video.demuxer() != "avidemux") return S_FALSE;
    int num = 0, den = 1;
    if (!gst_structure_get_fraction(gst_caps_get_structure(video.caps(), 0), "framerate", &num,
                                    &den) ||
        num <= 0 || den <= 0)
        return S_FALSE;
    const GstClockTime first = FirstInOrder(video);
    const GstClockTime last =
        GST_CLOCK_TIME_IS_VALID(first) ? LastPicture(video) : GST_CLOCK_TIME_NONE;
    if (!GST_CLOCK_TIME_IS_VALID(last) || last < first) return S_FALSE;
    // Back to the start, where the copy's own scan reads.
    if (FAILED(video.SeekBefore(0))) return S_FALSE;
    const GstClockTime length = last - first + FrameTime(1, num, den);
    told->length_s = double(length) / GST_SECOND;
    told->rate_num = num, told->rate_den = den;
    told->has_sound = video.has_sound();
    *facts = {first, num, den, NearestFrame(told->length_s, num, den)};
    return S_OK;
}

}  // namespace

HRESULT ProbeStoredMovie(const std::string& path, StoredMovieFacts* facts) {
    if (!facts) return E_POINTER;
    *facts = {};
    // Opening a pipe would wait for a writer: only files are probed, the rest left to the
    // detector, which refuses them.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return S_FALSE;
    auto video = std::make_unique<StoredVideo>();
    if (FAILED(video->Open(path))) return S_FALSE;
    PictureFacts pictures;
    StoredMovieFacts told;
    if (LearnFacts(*video, &pictures, &told) != S_OK) return S_FALSE;
    *facts = told;
    GST_INFO("stored facts of %s: %f s at %d/%d", path.c_str(), told.length_s, told.rate_num,
             told.rate_den);
    KeepStoredProbe(path, pictures, std::move(video));
    return S_OK;
}

}  // namespace media
