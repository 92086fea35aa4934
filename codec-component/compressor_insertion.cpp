// Splicing a video and an audio compressor between a rendered graph's streams and its AVI
// multiplexer, undoing every step taken when a later one fails; a stream to be copied is
// switched over by the graph's front end instead.
#include "codec-component/codec_methods.h"
#include "media/stream_copy/stream_copy.h"

namespace trellon {
namespace {

// Rewires an already connected graph so that its video and audio pass through compressors, or
// switches streams over to plain copying. InsertCompressors sorts each identifier into nothing,
// copy or compressor, and asks whether copying is possible before any filter is added. A Splice
// then does the rewiring: it finds the multiplexer's inputs, remembers the upstream pins that fed
// them and uses both for its undo steps. Audio is spliced before video, so a failure in the video
// part also has to take the finished audio splice out.
constexpr const OLECHAR* kVideoName = u"Video Compressor Filter";
constexpr const OLECHAR* kAudioName = u"Audio Compressor Filter";

// The first pin of a filter in `dir` that is connected (or not); no pin is not a failure.
HRESULT FindPin(IBaseFilter* filter, PIN_DIRECTION dir, bool connected, ComPtr<IPin>& found) {
    // Clearing first makes an empty `found` with S_OK mean that no pin matched, so callers have to
    // test the pointer as well as the result.
    found.Reset();
    ComPtr<IEnumPins> pins;
    HRESULT hr = filter->EnumPins(pins.Put());
    if (FAILED(hr) || !pins) return FAILED(hr) ? hr : E_FAIL;
    pins->Reset();
    for (ComPtr<IPin> pin; pins->Next(1, pin.Put(), nullptr) == S_OK;) {
        ComPtr<IPin> peer;
        HRESULT state = pin->ConnectedTo(peer.Put());
        // Both tests ask for one exact code. A pin whose ConnectedTo fails for some other reason
        // counts neither as connected nor as free, and is skipped.
        if (connected ? state != S_OK : state != VFW_E_NOT_CONNECTED) continue;
        PIN_DIRECTION pin_dir{};
        if (FAILED(pin->QueryDirection(&pin_dir)) || pin_dir != dir) continue;
        found = pin;
        return S_OK;
    }
    return S_OK;
}

ComPtr<IBaseFilter> FindMultiplexer(IGraphBuilder* graph) {
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Put())) || !filters) return {};
    // The multiplexer is recognised by the IConfigAviMux interface it offers, not by its name in
    // the graph; the first filter that has it wins.
    for (ComPtr<IBaseFilter> f; filters->Next(1, f.Put(), nullptr) == S_OK;)
        if (f.As<IConfigAviMux>(IConfigAviMux::iid)) return f;
    return {};
}

// Holds the state of one rewiring. The upstream pins are recorded just before their connections
// are broken, because the undo methods need them to join the stream to the multiplexer again.
class Splice {
public:
    Splice(IGraphBuilder* graph, ComPtr<IBaseFilter> video, ComPtr<IBaseFilter> audio)
        : graph_(graph), video_(std::move(video)), audio_(std::move(audio)) {}

    // A stream is passed over when it has no compressor or no multiplexer pin. Audio goes first,
    // and its failure ends the run before video is touched.
    tagTrellonError Run() {
        mux_ = FindMultiplexer(graph_);
        if (!mux_) return tlErrorAviMuxNotFound;
        // One usable input is enough here, as a file may hold only video or only audio.
        if (FAILED(FindMuxPins()) || (!video_pin_ && !audio_pin_))
            return tlErrorAviMuxPinsNotRetrieved;
        if (audio_ && audio_pin_) {
            tagTrellonError e = SpliceAudio();
            if (e != tlErrorNoError) return e;
        }
        if (video_ && video_pin_) {
            tagTrellonError e = SpliceVideo();
            video_done_ = e == tlErrorNoError;
            return e;
        }
        return tlErrorNoError;
    }

    // Takes out what a successful Run spliced in.
    void Undo() {
        if (video_done_)
            UndoVideo(6);
        else if (audio_done_)
            UndoFinishedAudio();
        video_done_ = audio_done_ = false;
    }

private:
    // Video, audio and unconnected inputs of the multiplexer; a spare input fills the first
    // role still open.
    HRESULT FindMuxPins() {
        ComPtr<IEnumPins> pins;
        HRESULT hr = mux_->EnumPins(pins.Put());
        if (FAILED(hr) || !pins) return FAILED(hr) ? hr : E_FAIL;
        pins->Reset();
        for (ComPtr<IPin> pin; pins->Next(1, pin.Put(), nullptr) == S_OK;) {
            PIN_DIRECTION dir{};
            pin->QueryDirection(&dir);
            if (dir != PINDIR_INPUT) continue;
            // Zeroed beforehand because the result of ConnectionMediaType is not checked: an
            // unconnected pin then shows GUID_NULL and counts as a spare input. With a video input
            // followed by a spare one, the spare becomes the audio pin; with both roles already
            // filled, it is ignored.
            AM_MEDIA_TYPE type{};
            pin->ConnectionMediaType(&type);
            if (type.majortype == MEDIATYPE_VideoMajor)
                video_pin_ = pin;
            else if (type.majortype == MEDIATYPE_AudioMajor)
                audio_pin_ = pin;
            else if (type.majortype == GUID_NULL && !video_pin_)
                video_pin_ = pin;
            else if (type.majortype == GUID_NULL && !audio_pin_)
                audio_pin_ = pin;
        }
        return S_OK;
    }

    tagTrellonError SpliceAudio() {
        constexpr auto failed = tlErrorAudioCompressorCouldNotBeAddedToGraph;
        if (FAILED(graph_->AddFilter(audio_.Get(), kAudioName))) return failed;
        // A spare input has no peer, so a compressor meant for it ends here. Nothing has been
        // disconnected yet, and level 1 only removes the filter again.
        if (FAILED(audio_pin_->ConnectedTo(up_audio_.Put())) || !up_audio_)
            return UndoAudio(1), failed;
        // Disconnect releases just the pin it is given, so a connection is broken by one call for
        // each end. Both calls are made before either result is looked at.
        HRESULT a = graph_->Disconnect(up_audio_.Get());
        HRESULT b = graph_->Disconnect(audio_pin_.Get());
        if (FAILED(a) || FAILED(b)) return UndoAudio(2), failed;
        ComPtr<IPin> in, out;
        if (FAILED(FindPin(audio_.Get(), PINDIR_INPUT, false, in)) ||
            FAILED(FindPin(audio_.Get(), PINDIR_OUTPUT, false, out)))
            return UndoAudio(2), failed;
        // Up to this point the compressor has no connections, so level 2 can rejoin the old pins
        // directly. Once its input is connected, the upstream pin is taken and a failure needs
        // level 3.
        if (!in || FAILED(graph_->Connect(up_audio_.Get(), in.Get())))
            return UndoAudio(2), tlErrorAudioCompressorPinConnect;
        if (!out || FAILED(graph_->Connect(out.Get(), audio_pin_.Get())))
            return UndoAudio(3), tlErrorAudioCompressorPinConnect;
        // From here on a failing video splice has to remove the audio as well; UndoVideo reads
        // this flag.
        audio_done_ = true;
        return tlErrorNoError;
    }

    tagTrellonError SpliceVideo() {
        // The tests run left to right, so the upstream pin is asked for only once the filter is in
        // the graph. No connection has been broken yet, hence level 4.
        if (FAILED(graph_->AddFilter(video_.Get(), kVideoName)) ||
            FAILED(video_pin_->ConnectedTo(up_video_.Put())) || !up_video_)
            return UndoVideo(4), tlErrorVideoCompressorCouldNotBeAddedToGraph;
        HRESULT a = graph_->Disconnect(up_video_.Get());
        HRESULT b = graph_->Disconnect(video_pin_.Get());
        if (FAILED(a) || FAILED(b)) return UndoVideo(5), tlErrorCouldNotDisconnect;
        ComPtr<IPin> in, out;
        // The results are not needed: FindPin leaves the pointer empty when it fails, and the
        // tests below treat that like a compressor without a matching free pin.
        FindPin(video_.Get(), PINDIR_INPUT, false, in);
        FindPin(video_.Get(), PINDIR_OUTPUT, false, out);
        if (!in || FAILED(graph_->Connect(up_video_.Get(), in.Get())))
            return UndoVideo(5), tlErrorVideoCompressorPinConnect;
        if (!out || FAILED(graph_->Connect(out.Get(), video_pin_.Get())))
            return UndoVideo(6), tlErrorVideoCompressorPinConnect;
        return tlErrorNoError;
    }

    // Takes apart the direct connection of `pin`, both sides.
    void TakeApart(IPin* pin) {
        // The peer has to be read before anything is disconnected, since the pin no longer knows
        // it afterwards.
        ComPtr<IPin> peer;
        pin->ConnectedTo(peer.Put());
        if (peer) graph_->Disconnect(peer.Get());
        graph_->Disconnect(pin);
    }

    // Levels 3, 2, 1: the audio connection back, the audio compressor out.
    void UndoAudio(int level) {
        // The levels add up: 3 frees the upstream pin from the compressor, then does the work of
        // 2, which restores the old connection, and then that of 1. The upstream pin must be free
        // before it can be connected again.
        if (level >= 3) TakeApart(up_audio_.Get());
        if (level >= 2) graph_->Connect(up_audio_.Get(), audio_pin_.Get());
        graph_->RemoveFilter(audio_.Get());
    }

    // Levels 6, 5, 4: the video connection back, a finished audio splice undone, the video
    // compressor out.
    void UndoVideo(int level) {
        if (level >= 6) TakeApart(up_video_.Get());
        if (level >= 5) graph_->Connect(up_video_.Get(), video_pin_.Get());
        // A failed video splice must not leave the audio compressor behind, so a completed audio
        // splice is taken out in the same pass.
        if (audio_done_) UndoFinishedAudio();
        graph_->RemoveFilter(video_.Get());
    }

    void UndoFinishedAudio() {
        ComPtr<IPin> out;
        // In a finished splice the compressor's output occupies the multiplexer's audio input.
        // That connection has to go first, or the reconnect in UndoAudio would find the input
        // taken.
        FindPin(audio_.Get(), PINDIR_OUTPUT, true, out);
        if (out) TakeApart(out.Get());
        UndoAudio(3);
    }

    // Not owned: the caller must keep the graph alive as long as the Splice. InsertCompressors
    // does so with its own ComPtr.
    IGraphBuilder* graph_;
    ComPtr<IBaseFilter> video_, audio_, mux_;
    ComPtr<IPin> video_pin_, audio_pin_, up_video_, up_audio_;
    bool audio_done_ = false, video_done_ = false;
};

bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

bool IsCopy(BSTR text) { return !IsEmpty(text) && Utf8FromBstr(text) == media::kStreamCopyId; }

ComPtr<IBaseFilter> CompressorOf(BSTR identifier) {
    // An empty result stands for three cases: no identifier, a copy request, or an identifier that
    // could not be resolved.
    return IsEmpty(identifier) || IsCopy(identifier) ? ComPtr<IBaseFilter>()
                                                     : ResolveCodec(identifier);
}

// The front end's copy switch when it can copy every kind in `copy` (0 video, 1 audio);
// empty otherwise.
ComPtr<media::IAMStreamCopy> CopySwitch(IUnknown* graph, const bool (&copy)[2]) {
    ComPtr<media::IAMStreamCopy> front_end = media::FindStreamCopy(graph);
    for (LONG kind : {0, 1}) {
        if (!front_end || !copy[kind]) continue;
        Bstr reason;
        // Anything but S_OK is a refusal, including success codes such as S_FALSE. One refused
        // kind rejects the whole request, even if the other could be copied.
        if (front_end->CanCopy(kind, reason.Put()) != S_OK) return {};
    }
    return front_end;
}

}  // namespace

tagTrellonError InsertCompressors(IUnknown* graph_object, BSTR video_codec, BSTR audio_codec) {
    try {
        ComPtr<IGraphBuilder> graph;
        if (!graph_object ||
            FAILED(graph_object->QueryInterface(IGraphBuilder::iid, graph.PutVoid())) || !graph)
            return tlErrorGraphObjectUnavailable;
        // With nothing asked for in either stream the graph stays as it is, and that counts as
        // success.
        if (IsEmpty(video_codec) && IsEmpty(audio_codec)) return tlErrorNoError;
        const bool copy[2] = {IsCopy(video_codec), IsCopy(audio_codec)};
        ComPtr<media::IAMStreamCopy> front_end;
        if (copy[0] || copy[1]) {
            front_end = CopySwitch(graph.Get(), copy);
            if (!front_end) return tlErrorStreamCopyNotPossible;
        }
        ComPtr<IBaseFilter> video = CompressorOf(video_codec), audio = CompressorOf(audio_codec);
        // This error needs both compressors to be absent and no copy request. If only one of them
        // resolves, the work goes on with that one.
        if (!video && !audio && !front_end) return tlErrorCouldNotCreateCompressor;
        Splice splice(graph.Get(), video, audio);
        if (video || audio) {
            tagTrellonError e = splice.Run();
            if (e != tlErrorNoError) return e;
        }
        // Last, as a switch cannot be undone; a refused one takes the splice out again.
        for (LONG kind : {0, 1})
            if (copy[kind] && FAILED(front_end->SetCopy(kind))) {
                splice.Undo();
                return tlErrorStreamCopyNotPossible;
            }
        return tlErrorNoError;
    } catch (...) {
        return tlErrorException;
    }
}

}  // namespace trellon
