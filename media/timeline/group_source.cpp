// A group's source: the clips are read with the media detector's own pipeline and frame
// reader, so the saved frames are the ones the panels show, and pushed into an appsrc from its
// streaming thread, one piece each time it asks.
//
// Clip times are frame numbers over the rate: frame k of a clip is the picture the frame reader
// shows for k, and the sound of frame k runs from origin + k / rate, origin being the stream
// time of the file's first video frame.
#include "media/timeline/group_source.h"

#include <gst/app/gstappsrc.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/timeline/clip_frames.h"
#include "media/timeline/clip_sound.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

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
    ClipPlan plan;
    std::unique_ptr<SourcePipeline> source;  // null until its first frame is read
    std::unique_ptr<FrameReader> reader;
    FrameSpan span;
    int num = 0, den = 1;
};

class FramesFeeder final : public Feeder {
public:
    FramesFeeder(std::vector<FramesClip> clips, const PictureFactsCache& pictures)
        : clips_(std::move(clips)), pictures_(pictures) {
        num_ = clips_.front().num, den_ = clips_.front().den;
    }
    // A group switched to copy never reads its frames: its first movie, still unused, is kept
    // for the copy's re-encoded head, which would otherwise open the file once more.
    ~FramesFeeder() override {
        FramesClip& first = clips_.front();
        if (out_ == 0 && first.source)
            KeepVideoFrames(first.plan.path, std::move(first.source), std::move(first.reader));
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
        if (!clip.source) {
            HRESULT hr = OpenFrames(clip.plan, pictures_, &clip.source, &clip.reader, &clip.span,
                                    &clip.num, &clip.den);
            if (FAILED(hr)) return hr;
        }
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
    PictureFactsCache pictures_;
    int num_ = 0, den_ = 1;
    size_t clip_ = 0;
    guint64 next_ = 0;  // in the current clip
    guint64 out_ = 0;   // frames pushed
    GstRef<GstCaps> caps_;
};

// ---- Sound ----------------------------------------------------------------------------------

class SoundFeeder final : public Feeder {
public:
    explicit SoundFeeder(std::vector<std::unique_ptr<SoundClip>> clips)
        : clips_(std::move(clips)) {}
    /// Opens the clips when the first sound is asked for; `duration` is their frames' length.
    SoundFeeder(std::vector<ClipPlan> plans, const PictureFactsCache& pictures,
                GstClockTime duration)
        : plans_(std::move(plans)), pictures_(pictures), duration_(duration) {}

    GstClockTime Duration() const override {
        if (clips_.empty()) return duration_;
        guint64 samples = 0;
        for (const auto& c : clips_) samples += c->samples();
        return gst_util_uint64_scale(samples, GST_SECOND, guint64(clips_.front()->rate()));
    }

    HRESULT PushNext(GstAppSrc* src, bool* more) override {
        if (clips_.empty()) {
            HRESULT hr = OpenClips();
            if (FAILED(hr)) return hr;
        }
        for (;;) {
            *more = clip_ < clips_.size();
            if (!*more) return S_OK;
            SoundClip& clip = *clips_[clip_];
            if (out_ == 0) gst_app_src_set_caps(src, clip.caps());
            GstBuffer* piece = nullptr;
            HRESULT hr = clip.Next(&piece);
            if (FAILED(hr)) return hr;
            if (!piece) {
                ++clip_;
                continue;
            }
            const guint64 samples = gst_buffer_get_size(piece) / gsize(clip.frame_bytes());
            const auto at = [rate = clips_.front()->rate()](guint64 s) {
                return gst_util_uint64_scale(s, GST_SECOND, guint64(rate));
            };
            gst_app_src_push_buffer(src, Stamped(piece, at(out_), at(out_ + samples)));
            out_ += samples;
            return S_OK;
        }
    }

private:
    HRESULT OpenClips() {
        for (const ClipPlan& plan : plans_) {
            clips_.push_back(std::make_unique<SoundClip>());
            HRESULT hr = clips_.back()->Open(plan, pictures_);
            if (FAILED(hr)) return hr;
        }
        return clips_.empty() ? E_UNEXPECTED : S_OK;
    }

    std::vector<ClipPlan> plans_;  // of clips opened when first read
    PictureFactsCache pictures_;
    GstClockTime duration_ = GST_CLOCK_TIME_NONE;
    std::vector<std::unique_ptr<SoundClip>> clips_;
    size_t clip_ = 0;
    guint64 out_ = 0;  // samples pushed
};

/// The length of the group's clips from their frames, when every clip's pictures are known
/// without opening them; else none.
std::optional<GstClockTime> KnownLength(const GroupPlan& group, PictureFactsCache& pictures) {
    GstClockTime length = 0;
    for (const ClipPlan& clip : group.clips) {
        PictureFacts facts;
        if (!pictures.Known(clip.path, &facts) || facts.num <= 0) return std::nullopt;
        const FrameSpan span = SpanOf(clip, facts.num, facts.den);
        if (span.count == 0 || span.first >= facts.frames) return std::nullopt;
        length += FrameTime(span.first + span.count, facts.num, facts.den) -
                  FrameTime(span.first, facts.num, facts.den);
    }
    return length;
}

/// A clip whose pictures are known: its frames are opened when first read (never, for a group
/// switched to copy).
HRESULT PlanFrames(const ClipPlan& plan, const PictureFacts& facts, FramesClip* clip) {
    if (facts.num <= 0) return E_INVALIDARG;
    clip->num = facts.num, clip->den = facts.den;
    clip->span = SpanOf(plan, facts.num, facts.den);
    return clip->span.count > 0 && clip->span.first < facts.frames ? S_OK : E_INVALIDARG;
}

Feeder* MakeFeeder(const GroupPlan& group, PictureFactsCache& pictures, HRESULT* result) {
    if (group.clips.empty()) {
        *result = E_INVALIDARG;
        return nullptr;
    }
    if (group.kind == 0) {
        std::vector<FramesClip> clips(group.clips.size());
        for (size_t i = 0; i < clips.size(); ++i) {
            FramesClip& c = clips[i];
            c.plan = group.clips[i];
            PictureFacts facts;
            *result =
                pictures.Known(c.plan.path, &facts)
                    ? PlanFrames(c.plan, facts, &c)
                    : OpenFrames(c.plan, pictures, &c.source, &c.reader, &c.span, &c.num, &c.den);
            if (FAILED(*result)) return nullptr;
        }
        return new FramesFeeder(std::move(clips), pictures);
    }
    if (const std::optional<GstClockTime> length = KnownLength(group, pictures))
        return new SoundFeeder(group.clips, pictures, *length);
    std::vector<std::unique_ptr<SoundClip>> clips;
    for (const ClipPlan& plan : group.clips) {
        clips.push_back(std::make_unique<SoundClip>());
        *result = clips.back()->Open(plan, pictures);
        if (FAILED(*result)) return nullptr;
    }
    return new SoundFeeder(std::move(clips));
}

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

std::vector<GstElement*> MakeGroupSources(const std::vector<GroupPlan>& groups,
                                          PictureFactsCache& pictures, HRESULT* result) {
    *result = S_OK;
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
