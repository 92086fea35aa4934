// Frame numbers of clips, and the facts a file's pictures give its sound.
#include "media/timeline/clip_frames.h"

#include <cmath>

#include "media/stream_copy/stored_probe.h"

namespace media {
namespace {

/// The video stream's facts of an opened file, or null.
const StreamFacts* VideoFacts(const SourcePipeline& source) {
    // Checked before the cast: a negative index would turn into a huge size_t.
    const int at = source.decoded_stream();
    return at >= 0 ? &source.streams()[size_t(at)] : nullptr;
}

// Without a reader, a video stream or a positive rate the facts stay at num 0, which callers must
// test before dividing by it.
PictureFacts FactsOf(const SourcePipeline& source, const FrameReader* reader) {
    const StreamFacts* video = VideoFacts(source);
    if (!reader || !video || video->fps_num <= 0) return {};
    return {reader->origin(), video->fps_num, video->fps_den,
            NearestFrame(video->length_s, video->fps_num, video->fps_den)};
}

}  // namespace

guint64 NearestFrame(double seconds, int num, int den) {
    // At 30000/1001, 1 s is 29.97 frames and gives 30; `seconds` must not be negative, as the
    // result is unsigned.
    return guint64(std::floor(seconds * num / den + 0.5));
}

FrameSpan SpanOf(const ClipPlan& clip, int num, int den) {
    // Each end is rounded, not the length, so adjoining clips share a boundary: at 25/1, 0-0.5 s
    // and 0.5-1 s give 13 + 12 frames, not 13 + 13.
    const guint64 start = NearestFrame(clip.start, num, den);
    const guint64 stop = NearestFrame(clip.stop, num, den);
    return {NearestFrame(clip.media_start, num, den), stop > start ? stop - start : 0};
}

GstClockTime FrameTime(guint64 k, int num, int den) {
    // Scaled with a wide intermediate product, then rounded down: frame 1 at 30000/1001 lies at
    // 33366666 ns.
    return gst_util_uint64_scale(k, GST_SECOND * guint64(den), guint64(num));
}

bool PictureFactsCache::Known(const std::string& path, PictureFacts* facts) {
    if (auto it = known_.find(path); it != known_.end()) {
        *facts = it->second;
        return true;
    }
    const std::optional<PictureFacts> probed = KeptStoredFacts(path);
    // A miss is not stored, so a later call asks again.
    if (probed) *facts = known_[path] = *probed;
    return probed.has_value();
}

HRESULT PictureFactsCache::Of(const std::string& path, PictureFacts* facts) {
    if (Known(path, facts)) return S_OK;
    std::unique_ptr<SourcePipeline> source;
    std::unique_ptr<FrameReader> reader;
    HRESULT hr = OpenVideoFrames(path, &source, &reader);
    // A failed open leaves nothing in known_, so the next call tries again.
    if (FAILED(hr)) return hr;
    *facts = known_[path] = FactsOf(*source, reader.get());
    return S_OK;
}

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
    // Frames count from 0: of 100, a clip may start at 99 but not at 100. Its end is not checked
    // here.
    return span->count > 0 && span->first < facts.frames ? S_OK : E_INVALIDARG;
}

}  // namespace media
