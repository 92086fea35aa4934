// A video group's copy: where each clip's copy starts, and an appsrc that gives, clip after
// clip, the re-encoded frames before that keyframe and then the stored packets up to the
// clip's end, then the re-encoded frames after the last copied one where frames stored out of
// showing order end the copy early. A frame the file leaves out (an empty AVI chunk) goes out
// as an empty packet, so the next frames keep their places.
#include "media/stream_copy/video_copy.h"

#include <gst/app/gstappsrc.h>

#include <deque>
#include <future>
#include <optional>
#include <utility>

#include "media/stream_copy/copy_run.h"
#include "media/stream_copy/head_encoder.h"
#include "media/stream_copy/mpeg4_retime.h"
#include "media/stream_copy/stored_order.h"
#include "media/stream_copy/stored_probe.h"
#include "media/stream_copy/stored_video.h"
#include "media/stream_copy/video_format.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace media {

struct CopyClip {
    ClipPlan plan;
    std::unique_ptr<StoredVideo> stored;
    std::string headers;  // the file's stream headers, for a copied keyframe without its own
    PictureFacts facts;
    FrameSpan span;
    guint64 key = 0;       // the first copied frame; the clip's end when it has none to copy
    guint64 copy_end = 0;  // the frames from here to the clip's end are re-encoded after the copy
    std::optional<StoredPacket> key_packet;  // the first copied packet, as the plan read it
    // Placed by what the pictures tell: frames stored out of showing order, or MPEG-1/2 out of
    // a program or transport stream (whose decoding times run ahead of the showing ones and
    // whose seeks land anywhere in a group of pictures).
    bool reordered = false;
    std::vector<size_t> run;  // reordered: the stored packets copied, counted from the keyframe
    GstClockTime key_stored = GST_CLOCK_TIME_NONE;  // reordered: the keyframe's stored time
    GstClockTime scan_from = 0;  // reordered: where the plan's scan, and so the copy, read from
    // MPEG-1/2 out of a stream: where its first keyframe shows, the stored stream's frame 0.
    std::optional<GstClockTime> stream_origin;
    std::optional<Mpeg4Clock> clock;  // MPEG-4 part 2: the pictures' own clock
    // The frames before the keyframe, being made from the plan on.
    HeadStretches head;
    guint64 end() const { return span.first + span.count; }
};

namespace {

// Packets read from the start of a file to learn whether it stores frames out of order.
constexpr int kOrderScanPackets = 300;
// Seeks start this much early: a demuxer's times and positions may differ a little.
constexpr GstClockTime kSeekMargin = GST_SECOND;

constexpr char kOutOfOrder[] = "this movie's frames are stored out of showing order";
constexpr char kOpenGop[] = "this movie's keyframes start open groups of pictures";
constexpr char kPackedBFrames[] = "this movie's B-frames are packed with the frames before them";
constexpr char kMpeg4BFrames[] = " max-bframes=2";
// Out of Matroska and MP4 files, where MPEG-1/2 pictures show is not read right yet (copies
// came out a frame or two off).
constexpr char kMpeg12Container[] =
    "MPEG-1 and MPEG-2 video is copied only out of AVI files and program or transport streams";

// Pictures read past a range's end: those stored later that show before one read are never
// more than a decoder's picture buffer away.
constexpr size_t kReorderWindow = 16;

/// The frame number of a stored packet's time; -1 before the first frame or without a time.
int64_t FrameOf(GstClockTime t, const PictureFacts& facts) {
    if (!GST_CLOCK_TIME_IS_VALID(t) || t < facts.origin) return -1;
    return int64_t(NearestFrame(double(t - facts.origin) / GST_SECOND, facts.num, facts.den));
}

/// As above, counting back before the first frame too (a program stream decodes its first
/// picture before it shows).
int64_t PlaceOf(GstClockTime t, const PictureFacts& facts) {
    if (!GST_CLOCK_TIME_IS_VALID(t) || t >= facts.origin) return FrameOf(t, facts);
    return -int64_t(NearestFrame(double(facts.origin - t) / GST_SECOND, facts.num, facts.den));
}

/// The showing frame a container tells apart from the stored place; -1 where it does not.
int64_t ToldFrameOf(const StoredPacket& packet, const PictureFacts& facts) {
    const bool both =
        GST_CLOCK_TIME_IS_VALID(packet.shows) && GST_CLOCK_TIME_IS_VALID(packet.stored);
    return both ? FrameOf(packet.shows, facts) : -1;
}

/// Where a seek for frame `k` goes to.
GstClockTime SeekTimeOf(const CopyClip& clip, guint64 k) {
    const GstClockTime t = clip.facts.origin + FrameTime(k, clip.facts.num, clip.facts.den);
    return t > kSeekMargin ? t - kSeekMargin : 0;
}

HRESULT SeekToFrame(CopyClip& clip, guint64 k) {
    return clip.stored->SeekBefore(SeekTimeOf(clip, k));
}

/// Why MPEG-1/2 placed by its pictures' temporal references cannot be copied: they count from
/// the start of their group, and a stream's showing times say where its first keyframe is.
std::string WhyNotPlacedByPictures(const CopyClip& clip, bool mpeg12_stream, bool first_in_group) {
    const bool origin = clip.stream_origin && GST_CLOCK_TIME_IS_VALID(*clip.stream_origin);
    if (mpeg12_stream && !origin) return "this movie's first keyframe does not tell when it shows";
    if (!first_in_group) return "this movie's MPEG video does not start with a group of pictures";
    return "";
}

/// The stream headers of the file's first packet, whether its frames are stored out of showing
/// order, and why its first packets cannot be copied (empty when they can).
HRESULT ScanStart(CopyClip& clip, const GstCaps* caps, std::string* why) {
    bool open_gop = false, first_in_group = false;
    const std::string demuxer = clip.stored->demuxer();
    const bool mpeg12_stream = IsMpeg12(caps) && (demuxer == "mpegpsdemux" || demuxer == "tsdemux");
    if (IsMpeg12(caps) && demuxer != "avidemux" && !mpeg12_stream) *why = kMpeg12Container;
    for (int i = 0; i < kOrderScanPackets && why->empty(); ++i) {
        std::optional<StoredPacket> packet;
        HRESULT hr = clip.stored->Next(&packet);
        if (FAILED(hr)) return hr;
        if (!packet) break;
        if (i == 0) {
            clip.headers = StreamHeadersOf(caps, packet->buffer.Get());
            *why = WhyNotMatched(caps, clip.headers);
            first_in_group = StartsGroupOfPictures(caps, packet->buffer.Get());
            if (ShowsBehindReferences(caps))
                clip.clock = ClockOf(clip.headers, packet->buffer.Get());
        }
        clip.reordered = clip.reordered || ShowsOutOfOrder(caps, packet->buffer.Get());
        if (mpeg12_stream && packet->keyframe && !clip.stream_origin)
            clip.stream_origin = packet->shows;
        open_gop = open_gop || (packet->keyframe && StartsOpenGop(caps, packet->buffer.Get()));
        if (HoldsSeveralPictures(caps, packet->buffer.Get()))
            *why = kPackedBFrames;
        else if (!GST_CLOCK_TIME_IS_VALID(packet->Time(true)))
            *why = "this movie's stored frames do not all tell their times";
    }
    clip.reordered = clip.reordered || mpeg12_stream;
    if (why->empty() && clip.reordered) *why = WhyNotInShowingOrder(caps, clip.headers);
    if (why->empty() && clip.reordered && IsMpeg12(caps))
        *why = WhyNotPlacedByPictures(clip, mpeg12_stream, first_in_group);
    if (why->empty() && clip.reordered && open_gop) *why = kOpenGop;
    if (why->empty() && clip.reordered && ShowsBehindReferences(caps) && !clip.clock)
        *why = "this movie's pictures do not tell when they show";
    return S_OK;
}

/// Moves the stored stream to a keyframe at or before frame `k`, `packet` the first one from
/// there. A seek to the frame's own time lands on it or on the keyframe before, a whole group
/// nearer than one from the margin; only where it lands after the frame (or at the end) is the
/// seek made from the margin.
HRESULT SeekAtOrBefore(CopyClip& clip, guint64 k, std::optional<StoredPacket>* packet) {
    HRESULT hr =
        clip.stored->SeekBefore(clip.facts.origin + FrameTime(k, clip.facts.num, clip.facts.den));
    if (SUCCEEDED(hr)) hr = clip.stored->Next(packet);
    if (FAILED(hr) || (*packet && FrameOf((*packet)->Time(true), clip.facts) <= int64_t(k)))
        return hr;
    hr = SeekToFrame(clip, k);
    return SUCCEEDED(hr) ? clip.stored->Next(packet) : hr;
}

/// The first keyframe at or after the clip's first frame, or its end; the keyframe's packet is
/// kept, the stored stream left just after it, where the copy goes on.
HRESULT FindKey(CopyClip& clip) {
    clip.key = clip.end();
    std::optional<StoredPacket> packet;
    HRESULT hr = SeekAtOrBefore(clip, clip.span.first, &packet);
    for (; SUCCEEDED(hr) && packet; hr = clip.stored->Next(&packet)) {
        const int64_t k = FrameOf(packet->Time(true), clip.facts);
        if (k >= int64_t(clip.end())) break;
        if (packet->keyframe && k >= int64_t(clip.span.first)) {
            clip.key = guint64(k);
            clip.key_packet = std::move(packet);
            break;
        }
    }
    return hr;
}

/// The stored packets read from one seek, from the first keyframe on to those that can show in
/// the clip: where each shows and their stored times.
struct ScannedOrder {
    std::vector<int64_t> shows;
    std::vector<GstClockTime> stored;
    std::vector<bool> starts;  // whether a copy can start at each
    size_t limit = 0;          // the packet before which every copy of them ends
    bool told = false;         // a showing time was told apart from a stored one
};

/// Reads the stored packets from `from` on. A seek may land past a keyframe (a program
/// stream's does): the scan starts at the next one.
HRESULT ScanOrder(CopyClip& clip, GstClockTime from, ScannedOrder* scanned) {
    const GstCaps* caps = clip.stored->caps();
    StoredOrder order(caps, clip.headers);
    const int64_t last = int64_t(clip.end()) - 1;
    int64_t shown_first = -1;
    *scanned = {};
    HRESULT hr = clip.stored->SeekBefore(from);
    while (SUCCEEDED(hr)) {
        std::optional<StoredPacket> packet;
        hr = clip.stored->Next(&packet);
        if (FAILED(hr) || !packet) break;
        if (order.size() == 0 && !packet->keyframe) continue;
        const int64_t place = PlaceOf(packet->Time(true), clip.facts);
        if (place > last + int64_t(kReorderWindow)) break;
        if (order.size() == 0) shown_first = FrameOf(packet->Time(false), clip.facts);
        order.Add(caps, packet->buffer.Get(), place, packet->keyframe,
                  ToldFrameOf(*packet, clip.facts));
        if (!order.readable()) return VFW_E_INVALID_FILE_FORMAT;
        scanned->stored.push_back(packet->Time(true));
    }
    if (FAILED(hr)) return hr;
    scanned->shows = order.Shows(shown_first);
    scanned->limit = order.CopyLimit(scanned->shows);
    for (size_t i = 0; i < order.size(); ++i) scanned->starts.push_back(order.StartsCopy(i));
    scanned->told = order.Told();
    return S_OK;
}

/// The scan of the packets from a keyframe showing at or before the clip's first frame, or from
/// the start: where a seek lands late, the scan is read again from earlier. A program or
/// transport stream's scan must hold a picture that tells its showing time (the last ones of a
/// program stream often do not), else its pictures' places are not known.
HRESULT ScanOrderFromBefore(CopyClip& clip, ScannedOrder* scanned) {
    for (GstClockTime from = SeekTimeOf(clip, clip.span.first);;
         from = from > kSeekMargin ? from - kSeekMargin : 0) {
        HRESULT hr = ScanOrder(clip, from, scanned);
        if (FAILED(hr)) return hr;
        const std::vector<int64_t>& shows = scanned->shows;
        const bool placed = scanned->told || !clip.stream_origin;
        if (placed && !shows.empty() && shows[0] <= int64_t(clip.span.first)) {
            clip.scan_from = from;
            return S_OK;
        }
        if (from == 0) {
            if (!placed) return VFW_E_INVALID_FILE_FORMAT;
            clip.scan_from = from;
            return S_OK;
        }
        GST_INFO("the scan for frame %" G_GUINT64_FORMAT
                 " starts late or tells no showing time: reading from earlier",
                 clip.span.first);
    }
}

/// With frames stored out of showing order: the first keyframe showing at or after the clip's
/// first frame that can start a copy, and the stored packets from it whose frames show as an
/// unbroken run up to at most the clip's last frame. The pictures say where each shows.
HRESULT FindReorderedRun(CopyClip& clip) {
    clip.key = clip.copy_end = clip.end();
    ScannedOrder scanned;
    HRESULT hr = ScanOrderFromBefore(clip, &scanned);
    if (FAILED(hr)) return hr;
    const std::vector<int64_t>& shows = scanned.shows;
    const size_t limit = scanned.limit;
    const int64_t first = int64_t(clip.span.first), last = int64_t(clip.end()) - 1;
    size_t k = 0;
    while (k < limit && !(scanned.starts[k] && shows[k] >= first)) ++k;
    if (k == limit || shows[k] > last) return S_OK;
    const CopyRun run = ContiguousRun(
        std::vector<int64_t>(shows.begin() + ptrdiff_t(k), shows.begin() + ptrdiff_t(limit)),
        shows[k], last);
    clip.key = guint64(shows[k]);
    clip.copy_end = guint64(run.last + 1);
    clip.run = run.packets;
    clip.key_stored = scanned.stored[k];
    return S_OK;
}

StretchEncoding EncodingOf(const CopyClip& clip, const std::string& encoder, GstCaps* caps) {
    return {clip.plan, encoder, GstRef<GstCaps>::Ref(caps), clip.headers, clip.clock};
}

/// Starts encoding the frames before the clip's keyframe (all of them without one), so that
/// they are made while the rest of the graph is opened and started.
void StartHead(CopyClip& clip, const std::string& encoder, GstCaps* caps) {
    if (clip.key <= clip.span.first) return;
    clip.head = HeadStretches(EncodingOf(clip, encoder, caps), clip.span.first, clip.key);
}

/// Pushes each clip's frames into an appsrc, one packet each time it asks.
class CopyFeeder {
public:
    CopyFeeder(std::vector<CopyClip> clips, GstCaps* stored_caps, std::string encoder)
        : clips_(std::move(clips)),
          stored_caps_(GstRef<GstCaps>::Ref(stored_caps)),
          encoder_(std::move(encoder)) {}

    static void OnNeedData(GstAppSrc* src, guint, gpointer self) {
        auto* me = static_cast<CopyFeeder*>(self);
        if (me->done_) return;
        bool more = false;
        const HRESULT hr = me->PushNext(src, &more);
        if (FAILED(hr)) {
            GST_ELEMENT_ERROR(src, STREAM, DECODE,
                              ("The clip could not be copied (0x%08x).", unsigned(hr)), (nullptr));
            me->done_ = true;
        } else if (!more) {
            gst_app_src_end_of_stream(src);
            me->done_ = true;
        }
    }
    static void Free(gpointer self) { delete static_cast<CopyFeeder*>(self); }

private:
    HRESULT PushNext(GstAppSrc* src, bool* more) {
        for (; clip_ < clips_.size(); ++clip_, NextClip()) {
            CopyClip& clip = clips_[clip_];
            if (!started_) {
                HRESULT hr = Start(clip);
                if (FAILED(hr)) return hr;
                started_ = true;
            }
            *more = true;
            if (HRESULT hr = TakeStretch(); FAILED(hr)) return hr;
            if (head_next_ < head_.size()) return PushEncoded(src, clip);
            if (clip.key + copied_ < clip.copy_end)
                return clip.reordered ? PushRun(src, clip) : PushCopied(src, clip);
            if (!tail_started_) {
                tail_started_ = true;
                coming_ = HeadStretches(EncodingOf(clip, encoder_, stored_caps_.Get()),
                                        clip.copy_end, clip.end());
                if (HRESULT hr = TakeStretch(); FAILED(hr)) return hr;
                if (head_next_ < head_.size()) return PushEncoded(src, clip);
            }
        }
        *more = false;
        return S_OK;
    }

    void NextClip() {
        started_ = false;
        tail_started_ = false;
        stored_next_ = 0;
        reference_shift_ = 0;
        head_.clear();
        head_next_ = 0;
        coming_ = {};
        copied_ = 0;
        pending_.reset();
    }

    /// Takes the first stretch of the frames before the keyframe (made from the plan on for the
    /// first clip, from here for the others) and moves the stored stream to the keyframe.
    HRESULT Start(CopyClip& clip) {
        coming_ = clip.head.empty() ? HeadStretches(EncodingOf(clip, encoder_, stored_caps_.Get()),
                                                    clip.span.first, clip.key)
                                    : std::move(clip.head);
        HRESULT hr = TakeStretch();
        if (FAILED(hr) || clip.key >= clip.copy_end) return hr;
        if (clip.key_packet) {
            pending_ = std::exchange(clip.key_packet, std::nullopt);
            return S_OK;
        }
        // Where the plan read the run from: the same packets come again.
        return clip.reordered ? clip.stored->SeekBefore(clip.scan_from)
                              : SeekToFrame(clip, clip.key);
    }

    /// Once the re-encoded frames taken are out, the next stretch's, waited for.
    HRESULT TakeStretch() {
        if (head_next_ < head_.size() || coming_.empty()) return S_OK;
        EncodedStretch made = coming_.Take();
        head_ = std::move(made.packets);
        head_next_ = 0;
        return made.result;
    }

    HRESULT PushEncoded(GstAppSrc* src, const CopyClip& clip) {
        Push(src, head_[head_next_++].Detach(), clip.facts);
        return S_OK;
    }

    /// The next stored packet of a copy stored out of showing order: the packets of the run,
    /// counted in stored order from the keyframe.
    HRESULT PushRun(GstAppSrc* src, CopyClip& clip) {
        for (;;) {
            std::optional<StoredPacket> packet;
            HRESULT hr = clip.stored->Next(&packet);
            if (FAILED(hr)) return hr;
            if (!packet) return VFW_E_INVALID_FILE_FORMAT;  // the file ends before the run
            if (stored_next_ == 0 && (!packet->keyframe || packet->Time(true) != clip.key_stored))
                continue;
            const size_t place = stored_next_++;
            if (place != clip.run[copied_]) continue;
            GstBuffer* buffer = packet->buffer.Detach();
            const bool group = StartsGroupOfPictures(stored_caps_.Get(), buffer);
            if (copied_ == 0) reference_shift_ = ShownBefore(stored_caps_.Get(), buffer);
            if (copied_ > 0 && group) reference_shift_ = 0;  // the next group
            if (copied_++ == 0 || group)
                buffer = WithStreamHeaders(stored_caps_.Get(), buffer, clip.headers);
            // The leading B-frames of the first group are left out: its pictures count from 0.
            buffer = WithEarlierReference(stored_caps_.Get(), buffer, reference_shift_);
            Push(src, buffer, clip.facts);
            return S_OK;
        }
    }

    /// The next stored packet of the copy; an empty one for a frame the file leaves out.
    HRESULT PushCopied(GstAppSrc* src, CopyClip& clip) {
        const int64_t wanted = int64_t(clip.key + copied_);
        for (;;) {
            if (!pending_) {
                HRESULT hr = clip.stored->Next(&pending_);
                if (FAILED(hr)) return hr;
            }
            const int64_t k = pending_ ? FrameOf(pending_->Time(true), clip.facts) : INT64_MAX;
            if (k < wanted) {
                pending_.reset();
                continue;
            }
            ++copied_;
            if (k > wanted) {
                GstBuffer* empty = gst_buffer_new();
                GST_BUFFER_FLAG_SET(empty, GST_BUFFER_FLAG_DELTA_UNIT);
                Push(src, empty, clip.facts);
                return S_OK;
            }
            GstBuffer* packet = pending_->buffer.Detach();
            pending_.reset();
            if (ShowsOutOfOrder(stored_caps_.Get(), packet)) {
                gst_buffer_unref(packet);
                GST_WARNING("%s", kOutOfOrder);
                return VFW_E_INVALID_FILE_FORMAT;
            }
            // After the re-encoded frames, the decoder needs the file's own stream headers;
            // each group of MPEG-1/2 pictures gets them, so that the file can be cut again.
            if (copied_ == 1 || StartsGroupOfPictures(stored_caps_.Get(), packet))
                packet = WithStreamHeaders(stored_caps_.Get(), packet, clip.headers);
            Push(src, packet, clip.facts);
            return S_OK;
        }
    }

    void Push(GstAppSrc* src, GstBuffer* packet, const PictureFacts& facts) {
        packet = gst_buffer_make_writable(packet);
        GST_BUFFER_PTS(packet) = GST_BUFFER_DTS(packet) = FrameTime(out_, facts.num, facts.den);
        GST_BUFFER_DURATION(packet) =
            FrameTime(out_ + 1, facts.num, facts.den) - GST_BUFFER_PTS(packet);
        GST_BUFFER_FLAG_UNSET(packet, GST_BUFFER_FLAG_DISCONT);
        gst_app_src_push_buffer(src, packet);
        ++out_;
    }

    std::vector<CopyClip> clips_;
    GstRef<GstCaps> stored_caps_;
    std::string encoder_;
    size_t clip_ = 0;
    bool started_ = false;
    bool tail_started_ = false;
    size_t stored_next_ = 0;  // reordered: the stored place from the keyframe of the next packet
    uint32_t reference_shift_ = 0;  // reordered MPEG-1/2: the first group's left-out pictures
    std::vector<GstRef<GstBuffer>> head_;  // the current clip's re-encoded frames, head or tail
    HeadStretches coming_;                 // the stretches of them still to take
    size_t head_next_ = 0;
    guint64 copied_ = 0;  // of the current clip, empty ones counted
    std::optional<StoredPacket> pending_;
    guint64 out_ = 0;
    bool done_ = false;
};

}  // namespace

VideoCopy::VideoCopy() = default;
VideoCopy::~VideoCopy() = default;

HRESULT VideoCopy::Check(const GroupPlan& group, std::string* reason) {
    if (group.clips.empty()) return E_INVALIDARG;
    clips_.clear();
    reason->clear();
    for (const ClipPlan& plan : group.clips) {
        CopyClip clip;
        clip.plan = plan;
        HRESULT hr = S_OK;
        clip.stored = TakeKeptStoredVideo(plan.path);  // the probe's, when it kept one
        if (!clip.stored) {
            clip.stored = std::make_unique<StoredVideo>();
            hr = clip.stored->Open(plan.path);
        }
        if (FAILED(hr)) {
            *reason = "this movie's video cannot be read as it is stored";
            return S_FALSE;
        }
        GstCaps* caps = clip.stored->caps();
        const VideoCopyFormat format = CopyFormatOf(caps);
        if (!format.copyable) {
            *reason = format.reason;
            return S_FALSE;
        }
        if (!stored_caps_) {
            stored_caps_ = GstRef<GstCaps>::Ref(caps);
            caps_ = GstRef<GstCaps>::Adopt(AviCapsOf(caps));
            encoder_ = format.encoder;
        } else if (!gst_caps_is_equal(caps, stored_caps_.Get())) {
            *reason = "the clips' videos are stored in different formats";
            return S_FALSE;
        }
        hr = ScanStart(clip, caps, reason);
        if (FAILED(hr)) return hr;
        // Each clip's MPEG-4 pictures keep the clock of their place in their own movie.
        if (clip.reordered && clip.clock && group.clips.size() > 1)
            *reason = "clips of a movie with B-frames cannot be joined by copying";
        if (!reason->empty()) return S_FALSE;
        if (clips_.empty() && !encoder_.empty())
            encoder_ += MatchingEncoderSettings(caps, clip.headers);
        // Decoders hold back one picture of MPEG-4 with B-frames: the re-encoded ones are to be
        // held back alike, so their headers must allow B-frames too.
        if (clip.reordered && clip.clock && encoder_.find(kMpeg4BFrames) == std::string::npos)
            encoder_ += kMpeg4BFrames;
        clips_.push_back(std::move(clip));
    }
    return S_OK;
}

HRESULT VideoCopy::Plan(PictureFactsCache& pictures) {
    for (CopyClip& clip : clips_) {
        HRESULT hr = pictures.Of(clip.plan.path, &clip.facts);
        if (FAILED(hr)) return hr;
        if (clip.facts.num <= 0) return E_INVALIDARG;
        if (clip.stream_origin) clip.facts.origin = *clip.stream_origin;
        clip.span = SpanOf(clip.plan, clip.facts.num, clip.facts.den);
        if (clip.span.count == 0 || clip.span.first >= clip.facts.frames) return E_INVALIDARG;
        clip.key = clip.span.first;
        clip.copy_end = clip.end();
        if (clip.reordered)
            hr = FindReorderedRun(clip);
        else if (!encoder_.empty())  // else every frame is a keyframe
            hr = FindKey(clip);
        if (FAILED(hr)) return hr;
    }
    // The first clip's head goes out first: the later ones are made when their clips start.
    if (!clips_.empty() && !encoder_.empty()) StartHead(clips_[0], encoder_, stored_caps_.Get());
    split_ = {};
    for (const CopyClip& clip : clips_) {
        split_.reencoded += int64_t(clip.key - clip.span.first + clip.end() - clip.copy_end);
        split_.copied += int64_t(clip.copy_end - clip.key);
        split_.after += int64_t(clip.end() - clip.copy_end);
    }
    if (!clips_.empty())
        gst_caps_set_simple(caps_.Get(), "framerate", GST_TYPE_FRACTION, clips_[0].facts.num,
                            clips_[0].facts.den, nullptr);
    return S_OK;
}

GstElement* VideoCopy::MakeSource(HRESULT* result) {
    *result = clips_.empty() ? E_UNEXPECTED : S_OK;
    GstElement* src = clips_.empty() ? nullptr : gst_element_factory_make("appsrc", nullptr);
    if (!src) {
        if (SUCCEEDED(*result)) *result = E_FAIL;
        return nullptr;
    }
    guint64 frames = 0;
    for (const CopyClip& clip : clips_) frames += clip.span.count;
    const PictureFacts& facts = clips_[0].facts;
    g_object_set(src, "format", GST_FORMAT_TIME, "is-live", FALSE, "stream-type", 0, "caps",
                 caps_.Get(), "duration", FrameTime(frames, facts.num, facts.den), nullptr);
    auto* feeder = new CopyFeeder(std::move(clips_), stored_caps_.Get(), encoder_);
    clips_.clear();
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = CopyFeeder::OnNeedData;
    gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks, feeder, CopyFeeder::Free);
    return src;
}

}  // namespace media
