// Switches a group of the front end from decoded frames to stored ones: the group's source and
// converters leave the bin, a copy source takes their place behind the same output pad.
#include "media/stream_copy/copy_switch.h"

#include <memory>
#include <optional>
#include <string>

#include "com/bstr.h"
#include "com/object.h"
#include "media/graph/relays.h"
#include "media/gst_support.h"
#include "media/stream_copy/copy_core.h"
#include "media/stream_copy/sound_copy.h"
#include "media/stream_copy/stream_copy.h"
#include "media/stream_copy/video_copy.h"

namespace media {
namespace {

// Answers whether the video or sound of a render bin can be stream-copied, and rewires the bin
// when asked to. CanCopy and SetCopy share Check, whose answer is kept per kind, so SetCopy needs
// no CanCopy before it. SetCopy then finds the group behind its ghost pad, builds a source, tests
// it against whatever is linked downstream, and only then swaps elements. GetCopyCounts reports
// the numbers recorded while that source was built.
constexpr char kOneSoundClip[] = "only the sound of a single clip can be copied";

/// The element behind the bin's pad `name` (a ghost pad) and the one feeding it.
struct GroupElements {
    GstRef<GstPad> output;
    GstRef<GstElement> convert, source;
};

// Walks upstream from the ghost pad: its target's parent is the converter, and the peer of the
// converter's "sink" pad belongs to the source. A break anywhere in that chain gives an empty
// result, so callers need to test `output` alone.
GroupElements FindGroup(GstElement* bin, const std::string& name) {
    GroupElements found;
    found.output = GstRef<GstPad>::Adopt(gst_element_get_static_pad(bin, name.c_str()));
    if (!found.output || !GST_IS_GHOST_PAD(found.output.Get())) return {};
    GstRef<GstPad> target =
        GstRef<GstPad>::Adopt(gst_ghost_pad_get_target(GST_GHOST_PAD(found.output.Get())));
    if (!target) return {};
    found.convert = GstRef<GstElement>::Adopt(gst_pad_get_parent_element(target.Get()));
    GstRef<GstPad> sink = GstRef<GstPad>::Adopt(
        found.convert ? gst_element_get_static_pad(found.convert.Get(), "sink") : nullptr);
    GstRef<GstPad> peer = GstRef<GstPad>::Adopt(sink ? gst_pad_get_peer(sink.Get()) : nullptr);
    if (peer) found.source = GstRef<GstElement>::Adopt(gst_pad_get_parent_element(peer.Get()));
    return found.source ? found : GroupElements{};
}

/// `appsrc` (floating) followed by a capsfilter with its caps in a bin: an appsrc tells its
/// caps only once it streams, and connecting asks for them before.
GstElement* WithCapsTold(GstElement* appsrc) {
    GstCaps* caps = nullptr;
    g_object_get(appsrc, "caps", &caps, nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* bin = gst_bin_new(nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    // g_object_get handed over a reference of its own, and the filter holds another by now.
    if (caps) gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(bin), appsrc, filter, nullptr);
    gst_element_link(appsrc, filter);
    GstRef<GstPad> src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(filter, "src"));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src.Get()));
    return bin;
}

/// Puts `source` (floating) in place of the group's source and converters.
HRESULT ReplaceGroup(GstElement* bin, const GroupElements& group, GstElement* source) {
    for (GstElement* old : {group.convert.Get(), group.source.Get()}) {
        // An element must be in NULL before its last reference goes. `group` still holds one, so
        // leaving the bin does not destroy it yet.
        gst_element_set_state(old, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin), old);
    }
    // The bin must own the source before its pad becomes the ghost pad's target, as pads link only
    // within a common parent.
    gst_bin_add(GST_BIN(bin), source);
    GstRef<GstPad> src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(source, "src"));
    if (!src || !gst_ghost_pad_set_target(GST_GHOST_PAD(group.output.Get()), src.Get()))
        return E_FAIL;
    // A newly added element does not follow the bin's state by itself.
    gst_element_sync_state_with_parent(source);
    return S_OK;
}

/// Whatever the group's output is linked to takes what `source` gives, or it is not linked yet.
bool PeerTakes(GstPad* output, GstElement* source) {
    GstRef<GstPad> peer = GstRef<GstPad>::Adopt(gst_pad_get_peer(output));
    if (!peer) return true;
    GstRef<GstPad> src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(source, "src"));
    GstRef<GstCaps> caps = GstRef<GstCaps>::Adopt(gst_pad_query_caps(src.Get(), nullptr));
    return caps && gst_pad_query_accept_caps(peer.Get(), caps.Get());
}

class CopySwitch final : public com::Object<IAMStreamCopy> {
public:
    CopySwitch(IUnknown* outer, GstElement* bin, std::vector<GroupPlan> groups,
               PictureFactsCache pictures)
        : Object(outer),
          bin_(GstRef<GstElement>::Ref(bin)),
          groups_(std::move(groups)),
          pictures_(std::move(pictures)) {}

    HRESULT CanCopy(LONG kind, BSTR* reason) override {
        if (reason) *reason = nullptr;
        const HRESULT hr = Check(kind);
        // S_FALSE comes only after Check has accepted the kind, so indexing `kinds_` is within
        // bounds here.
        if (hr == S_FALSE && reason) *reason = Bstr(kinds_[kind].reason).Detach();
        return hr;
    }

    HRESULT SetCopy(LONG kind) override {
        HRESULT hr = Check(kind);
        if (hr != S_OK) return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
        Kind& state = kinds_[kind];
        if (state.copying) return S_OK;
        if (GST_STATE(bin_.Get()) > GST_STATE_READY) return VFW_E_WRONG_STATE;
        const GroupElements group = FindGroup(bin_.Get(), "Group " + std::to_string(GroupOf(kind)));
        if (!group.output) return E_UNEXPECTED;
        GstElement* source = kind == 0 ? MakeVideoSource(&hr) : MakeSoundSource(&hr);
        if (!source) return hr;
        GstElement* appsrc = source;
        source = WithCapsTold(source);
        FeedsMultiplexerDirectly(source);
        if (!PeerTakes(group.output.Get(), source)) {
            gst_object_unref(gst_object_ref_sink(source));
            return VFW_E_TYPE_NOT_ACCEPTED;
        }
        if (kind == 1 || FeedsOnlyStoredPackets()) core_->Add(appsrc);
        hr = ReplaceGroup(bin_.Get(), group, source);
        state.copying = SUCCEEDED(hr);
        return hr;
    }

    HRESULT GetCopyCounts(LONG kind, LONG* copied, LONG* reencoded) override {
        if (!copied || !reencoded) return E_POINTER;
        *copied = *reencoded = 0;
        if (GroupOf(kind) < 0) return E_INVALIDARG;
        if (!kinds_[kind].copying) return VFW_E_WRONG_STATE;
        if (kind == 1) {
            const HRESULT hr = CountSound();
            if (FAILED(hr)) return hr;
        }
        *copied = LONG(kinds_[kind].counts.copied);
        *reencoded = LONG(kinds_[kind].counts.reencoded);
        return S_OK;
    }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == IAMStreamCopy::iid ? static_cast<IAMStreamCopy*>(this) : nullptr;
    }

private:
    /// What is known of copying the group of one kind.
    struct Kind {
        std::optional<HRESULT> check;  // CanCopy's answer, learnt once
        std::string reason;
        bool copying = false;
        CopySplit counts;
        std::unique_ptr<StoredSound> sound;     // opened by the check, read on by the copy
        std::shared_ptr<SoundCopyTally> tally;  // the sound copy's, counted as it plays
        bool counted = false;
    };

    /// The first group of `kind` (0 video, 1 sound), or -1.
    LONG GroupOf(LONG kind) const {
        for (size_t i = 0; (kind == 0 || kind == 1) && i < groups_.size(); ++i)
            if (groups_[i].kind == kind) return LONG(i);
        return -1;
    }

    HRESULT Check(LONG kind) {
        const LONG index = GroupOf(kind);
        if (index < 0) return E_INVALIDARG;
        Kind& state = kinds_[kind];
        const GroupPlan& group = groups_[size_t(index)];
        if (!state.check)
            state.check = kind == 0 ? video_.Check(group, &state.reason) : CheckSound(group, state);
        return *state.check;
    }

    /// Whether the video copy's streaming thread only passes packets on: frames re-encoded on it
    /// (after the copy, or at a later clip's start) start pipelines whose threads would keep to
    /// its processor too.
    bool FeedsOnlyStoredPackets() const {
        return groups_[size_t(GroupOf(0))].clips.size() == 1 && kinds_[0].counts.after == 0;
    }

    // Plan is given no group, so it relies on the Check that SetCopy made on the same `video_`.
    // The counts are read after Plan and before the source is made.
    GstElement* MakeVideoSource(HRESULT* result) {
        *result = video_.Plan(pictures_);
        if (FAILED(*result)) return nullptr;
        kinds_[0].counts = video_.counts();
        return video_.MakeSource(result);
    }

    static HRESULT CheckSound(const GroupPlan& group, Kind& state) {
        if (group.clips.size() != 1) {
            state.reason = kOneSoundClip;
            return S_FALSE;
        }
        return CanCopySound(group.clips[0].path, &state.reason, &state.sound) ? S_OK : S_FALSE;
    }

    // The sound is read as it is copied, not ahead: its packets are counted as they pass.
    GstElement* MakeSoundSource(HRESULT* result) {
        Kind& sound = kinds_[1];
        sound.tally = std::make_shared<SoundCopyTally>();
        return MakeSoundCopySource(SoundClip(), pictures_, result, sound.tally,
                                   std::move(sound.sound));
    }

    const ClipPlan& SoundClip() const { return groups_[size_t(GroupOf(1))].clips[0]; }

    /// The sound copy's packets: those it passed once it has passed them all, else those its
    /// range holds, read through once.
    HRESULT CountSound() {
        Kind& sound = kinds_[1];
        if (sound.counted) return S_OK;
        long packets = 0;
        if (sound.tally && sound.tally->ended) {
            packets = sound.tally->packets;
        } else {
            const HRESULT hr = CountSoundPackets(SoundClip(), pictures_, &packets);
            if (FAILED(hr)) return hr;
        }
        sound.counts = {0, packets};
        sound.counted = true;
        return S_OK;
    }

    GstRef<GstElement> bin_;
    std::vector<GroupPlan> groups_;
    PictureFactsCache pictures_;
    VideoCopy video_;
    Kind kinds_[2];
    std::shared_ptr<CopyCore> core_ = std::make_shared<CopyCore>();
};

}  // namespace

ComPtr<IUnknown> MakeCopySwitch(IUnknown* outer, GstElement* bin, std::vector<GroupPlan> groups,
                                PictureFactsCache pictures) {
    auto* made = new CopySwitch(outer, bin, std::move(groups), std::move(pictures));
    return ComPtr<IUnknown>::Adopt(made->Inner());
}

}  // namespace media
