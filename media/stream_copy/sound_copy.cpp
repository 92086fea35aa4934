// Direct stream copy of sound: an appsrc fed with the stored pieces of a clip's range, one each
// time it asks, counted as they go.
//
//   appsrc (the stored caps) ! avimux
#include "media/stream_copy/sound_copy.h"

#include <gst/app/gstappsrc.h>

#include <memory>

#include "media/stream_copy/sound_cut.h"
#include "media/stream_copy/sound_range.h"

// Decides whether a movie's stored sound can go into AVI unchanged, and builds an appsrc that
// passes a clip's range of it. The check can hand its opened StoredSound on to the source, which
// opens a SoundRange over it and gives that range to a feeder. Each request for data then pulls
// one piece from the range and pushes it, until a null piece ends the stream. Counting drains the
// same kind of range without an element.
#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

/// Pushes the range's pieces into the appsrc from its streaming thread.
class SoundCopyFeeder {
public:
    SoundCopyFeeder(std::unique_ptr<SoundRange> range, std::shared_ptr<SoundCopyTally> tally)
        : range_(std::move(range)), tally_(std::move(tally)) {}

    static void OnNeedData(GstAppSrc* src, guint, gpointer self) {
        auto* me = static_cast<SoundCopyFeeder*>(self);
        // Once the range has ended or failed, later requests must neither read it nor end the
        // stream again.
        if (me->done_) return;
        GstBuffer* piece = nullptr;
        const HRESULT hr = me->range_->Next(&piece);
        if (FAILED(hr)) {
            GST_ELEMENT_ERROR(src, STREAM, DEMUX,
                              ("The sound could not be read (0x%08x).", unsigned(hr)), (nullptr));
            // The tally's `ended` stays false here, which tells a failed copy from a complete one.
            me->done_ = true;
        } else if (piece) {
            // The push takes over the reference, so the piece is not unreferenced here.
            gst_app_src_push_buffer(src, piece);
            ++me->tally_->packets;
        } else {
            me->tally_->ended = true;
            gst_app_src_end_of_stream(src);
            me->done_ = true;
        }
    }
    static void Free(gpointer self) { delete static_cast<SoundCopyFeeder*>(self); }

private:
    std::unique_ptr<SoundRange> range_;
    std::shared_ptr<SoundCopyTally> tally_;
    bool done_ = false;
};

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
    // S_FALSE is a success code that FAILED lets through, so a movie without sound needs its own
    // test.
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

GstElement* MakeSoundCopySource(const ClipPlan& clip, PictureFactsCache& pictures, HRESULT* result,
                                std::shared_ptr<SoundCopyTally> tally,
                                std::unique_ptr<StoredSound> opened) {
    auto range = std::make_unique<SoundRange>();
    *result = range->Open(clip, pictures, std::move(opened));
    if (FAILED(*result)) return nullptr;
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    if (!src) {
        *result = E_FAIL;
        return nullptr;
    }
    // The caps must be read before the range is moved into the feeder below. Stream type 0 is
    // appsrc's plain, unseekable stream, which suits a range read only forwards.
    g_object_set(src, "format", GST_FORMAT_TIME, "is-live", FALSE, "stream-type", 0, "caps",
                 range->caps(), nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = SoundCopyFeeder::OnNeedData;
    // The appsrc owns the feeder from here and deletes it through Free when it drops its
    // callbacks.
    gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks,
                              new SoundCopyFeeder(std::move(range), std::move(tally)),
                              SoundCopyFeeder::Free);
    return src;
}

HRESULT CountSoundPackets(const ClipPlan& clip, PictureFactsCache& pictures, long* packets) {
    *packets = 0;
    SoundRange range;
    HRESULT hr = range.Open(clip, pictures);
    for (GstBuffer* piece = nullptr; SUCCEEDED(hr); ++*packets) {
        hr = range.Next(&piece);
        // A null piece means the end or a failure; hr tells them apart, and the count keeps what
        // came before.
        if (!piece) break;
        gst_buffer_unref(piece);
    }
    return hr;
}

}  // namespace media
