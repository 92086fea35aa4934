// Direct stream copy of sound: an appsrc fed with the stored pieces of a clip's range, one each
// time it asks. Either the range is read once ahead to count its pieces, what it reads kept and
// played from memory (unless the range is too long to keep, which is then read again), or it is
// read as it plays and counted as it goes.
//
//   appsrc (the stored caps) ! avimux
#include "media/stream_copy/sound_copy.h"

#include <gst/app/gstappsrc.h>

#include <deque>
#include <memory>

#include "media/stream_copy/sound_cut.h"
#include "media/stream_copy/sound_range.h"

#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

// The most sound read ahead that is kept for playing (some minutes of PCM).
constexpr gsize kKeptBytes = 32 << 20;

/// The pieces of a range read ahead, when all of them could be kept.
using KeptPieces = std::deque<GstRef<GstBuffer>>;

/// Pushes the range's pieces into the appsrc from its streaming thread.
class SoundCopyFeeder {
public:
    SoundCopyFeeder(std::unique_ptr<SoundRange> range, KeptPieces kept,
                    std::shared_ptr<SoundCopyTally> tally)
        : range_(std::move(range)), kept_(std::move(kept)), tally_(std::move(tally)) {}

    static void OnNeedData(GstAppSrc* src, guint, gpointer self) {
        auto* me = static_cast<SoundCopyFeeder*>(self);
        if (me->done_) return;
        GstBuffer* piece = nullptr;
        HRESULT hr = S_OK;
        if (!me->kept_.empty()) {
            piece = me->kept_.front().Detach();
            me->kept_.pop_front();
        } else {
            hr = me->range_->Next(&piece);
        }
        if (FAILED(hr)) {
            GST_ELEMENT_ERROR(src, STREAM, DEMUX,
                              ("The sound could not be read (0x%08x).", unsigned(hr)), (nullptr));
            me->done_ = true;
        } else if (piece) {
            gst_app_src_push_buffer(src, piece);
            if (me->tally_) ++me->tally_->packets;
        } else {
            if (me->tally_) me->tally_->ended = true;
            gst_app_src_end_of_stream(src);
            me->done_ = true;
        }
    }
    static void Free(gpointer self) { delete static_cast<SoundCopyFeeder*>(self); }

private:
    std::unique_ptr<SoundRange> range_;
    KeptPieces kept_;                        // played before the range's own pieces
    std::shared_ptr<SoundCopyTally> tally_;  // when counted as played
    bool done_ = false;
};

/// Reads the range through once to count its pieces, keeping them in `kept`; when they are
/// too many to keep, none are kept and the range goes back to its start.
HRESULT CountPieces(SoundRange& range, long* pieces, KeptPieces* kept) {
    *pieces = 0;
    gsize bytes = 0;
    bool keeping = true;
    for (;;) {
        GstBuffer* piece = nullptr;
        const HRESULT hr = range.Next(&piece);
        if (FAILED(hr)) return hr;
        if (!piece) return keeping ? S_OK : range.Rewind();
        ++*pieces;
        bytes += gst_buffer_get_size(piece);
        GstRef<GstBuffer> held = GstRef<GstBuffer>::Adopt(piece);
        keeping = keeping && bytes <= kKeptBytes;
        if (keeping)
            kept->push_back(std::move(held));
        else
            kept->clear();
    }
}

}  // namespace

bool CanCopySound(const std::string& path, std::string* reason,
                  std::unique_ptr<StoredSound>* opened) {
    auto sound = std::make_unique<StoredSound>();
    const HRESULT hr = sound->Open(path, kOpenGuard);
    GST_INFO("stored sound of %s: 0x%08x", path.c_str(), unsigned(hr));
    if (FAILED(hr)) {
        *reason = "this movie's sound cannot be read";
        return false;
    }
    if (hr == S_FALSE) {
        *reason = "this movie has no sound";
        return false;
    }
    std::string name;
    if (SoundFitsAvi(sound->caps(), &name)) {
        reason->clear();
        if (opened) *opened = std::move(sound);
        return true;
    }
    *reason = "this movie's sound (" + name + ") is re-encoded: AVI cannot hold it as it is";
    return false;
}

namespace {

/// The appsrc playing `range`, with `kept` before its own pieces.
GstElement* SourceOf(std::unique_ptr<SoundRange> range, KeptPieces kept,
                     std::shared_ptr<SoundCopyTally> tally, HRESULT* result) {
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    *result = src ? S_OK : E_FAIL;
    if (!src) return nullptr;
    g_object_set(src, "format", GST_FORMAT_TIME, "is-live", FALSE, "stream-type", 0, "caps",
                 range->caps(), nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = SoundCopyFeeder::OnNeedData;
    gst_app_src_set_callbacks(
        GST_APP_SRC(src), &callbacks,
        new SoundCopyFeeder(std::move(range), std::move(kept), std::move(tally)),
        SoundCopyFeeder::Free);
    return src;
}

}  // namespace

GstElement* MakeSoundCopySource(const ClipPlan& clip, PictureFactsCache& pictures, HRESULT* result,
                                long* packets, std::unique_ptr<StoredSound> opened) {
    *packets = 0;
    auto range = std::make_unique<SoundRange>();
    KeptPieces kept;
    *result = range->Open(clip, pictures, std::move(opened));
    if (SUCCEEDED(*result)) *result = CountPieces(*range, packets, &kept);
    if (FAILED(*result)) return nullptr;
    return SourceOf(std::move(range), std::move(kept), nullptr, result);
}

GstElement* MakeSoundCopySource(const ClipPlan& clip, PictureFactsCache& pictures, HRESULT* result,
                                std::shared_ptr<SoundCopyTally> tally,
                                std::unique_ptr<StoredSound> opened) {
    auto range = std::make_unique<SoundRange>();
    *result = range->Open(clip, pictures, std::move(opened));
    if (FAILED(*result)) return nullptr;
    return SourceOf(std::move(range), {}, std::move(tally), result);
}

HRESULT CountSoundPackets(const ClipPlan& clip, PictureFactsCache& pictures, long* packets) {
    *packets = 0;
    SoundRange range;
    HRESULT hr = range.Open(clip, pictures);
    for (GstBuffer* piece = nullptr; SUCCEEDED(hr); ++*packets) {
        hr = range.Next(&piece);
        if (!piece) break;
        gst_buffer_unref(piece);
    }
    return hr;
}

}  // namespace media
