// One cut without a window.
#include "cut_file.h"

#include "codec-component/trellon.h"
#include "com/activation.h"
#include "com/control_site.h"
#include "media/graph/interfaces.h"
#include "media/media_det.h"
#include "media/stream_copy/stream_copy.h"
#include "media/timeline/timeline.h"
#include "media/warm_up.h"
#include "render-recipe/progress_watch.h"
#include "render-recipe/render_recipe.h"
#include "render-recipe/rounding.h"

namespace {

// Probes a movie, turns compressor names into identifiers, and writes one range of it to an AVI
// through a timeline graph. CutRange holds the graph in a Run that BuildGraph fills,
// InsertCompressors changes and RunToEnd plays; the order matters, because the compressors are
// spliced into an already rendered graph and the copy counts are read before Run is destroyed.
// These steps report by QString, where empty means success, so the first text stops the chain.
// ProbeSource supplies the length, rate and sound flag from which a request is made, and
// ResolveCodec supplies its identifiers.
template <typename T>
HRESULT Make(const CLSID& clsid, ComPtr<T>& out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, T::iid, out.PutVoid());
}

// Owns the graph for the length of one cut. The destructor body runs before the members are
// released, so the engine is told to scrap its graph while the timeline, builder and control
// interfaces are still held. This happens on every return from CutRange, after a failed build too;
// the engine is tested because BuildGraph can fail before creating it.
struct Run {
    ComPtr<IAMTimeline> timeline;
    ComPtr<IRenderEngine> engine;
    ComPtr<IGraphBuilder> builder;
    ComPtr<IMediaControl> graph;
    ~Run() {
        if (engine) engine->ScrapIt();
    }
};

// Each step runs only while hr is still a success, so the first failing HRESULT survives to the
// tests at the end and names the cause. What was made until then stays in run and is released by
// its destructor.
QString BuildGraph(const CutRequest& r, Run& run) {
    GroupNodes video, audio;
    HRESULT hr = Make(CLSID_AMTimeline, run.timeline);
    if (SUCCEEDED(hr)) hr = BuildGroup(run.timeline.Get(), 0, r.times, r.source, video);
    // Without sound no second group is built and audio stays empty, which is why the later use of
    // audio.source depends on the same flag.
    if (SUCCEEDED(hr) && r.has_audio)
        hr = BuildGroup(run.timeline.Get(), 1, r.times, r.source, audio);
    if (SUCCEEDED(hr))
        hr = video.group->SetRecompFormatFromSource(r.has_audio ? audio.source.Get()
                                                                : video.source.Get());
    if (SUCCEEDED(hr)) hr = Make(CLSID_SmartRenderEngine, run.engine);
    if (SUCCEEDED(hr)) hr = run.engine->SetTimelineObject(run.timeline.Get());
    if (SUCCEEDED(hr)) hr = run.engine->ConnectFrontEnd();
    if (SUCCEEDED(hr)) hr = run.engine->GetFilterGraph(run.builder.Put());
    if (SUCCEEDED(hr)) hr = View(run.builder.Get(), run.graph);
    // E_INVALIDARG from any step of the chain is reported as bad times; other failures go through
    // the activation text.
    if (hr == E_INVALIDARG) return QStringLiteral("the start and end times are not valid");
    if (FAILED(hr))
        return ActivationFailureText(hr, QStringLiteral("the timeline could not be built"));
    Bstr target = ToBstr(r.target);
    AddWriterFilters(run.graph.Get(), target.Get());
    RenderGroupPins(run.engine.Get(), run.timeline.Get());
    return {};
}

// An exact, case-sensitive match: ResolveCodec trims and lowers what the user typed before asking,
// while requests already carry the identifier itself.
bool IsCopy(const QString& id) { return id == QLatin1String(media::kStreamCopyId); }

// The front end's one-line reason why a stream chosen for copying cannot be copied; empty
// when it can, or when the graph has no copy switch at all (Trellon says so then).
QString CopyRefusal(const CutRequest& r, IUnknown* graph) {
    ComPtr<media::IAMStreamCopy> front_end = media::FindStreamCopy(graph);
    const QString* ids[] = {&r.video_id, &r.audio_id};
    // Kind 0 is the video and 1 the sound, matching the order of ids. The video is asked first, so
    // when both are refused its reason is the one returned.
    for (LONG kind : {0, 1}) {
        if (!front_end || !IsCopy(*ids[kind])) continue;
        Bstr reason;
        // Only S_OK means yes. S_FALSE is a success code too, so testing with SUCCEEDED would let
        // a refused stream through.
        if (front_end->CanCopy(kind, reason.Put()) == S_OK) continue;
        QString text = QString::fromStdString(reason.Utf8());
        if (text.isEmpty())
            text = kind == 0 ? QStringLiteral("the video cannot be copied")
                             : QStringLiteral("the sound cannot be copied");
        return text;
    }
    return {};
}

// An empty video identifier leaves the graph as it was rendered, and the audio identifier is then
// not looked at. Copy refusals are asked for before Trellon is created, so the user gets the
// stream's own reason rather than a general splice error.
QString InsertCompressors(const CutRequest& r, Run& run) {
    if (r.video_id.isEmpty()) return {};
    if (QString refused = CopyRefusal(r, run.builder.Get()); !refused.isEmpty()) return refused;
    ComPtr<ITrellonObj> trellon;
    HRESULT hr = Make(CLSID_Trellon, trellon);
    if (FAILED(hr) || !trellon)
        return ActivationFailureText(hr, QStringLiteral("the Trellon component is not registered"));
    Bstr video = ToBstr(r.video_id), audio = ToBstr(r.audio_id);
    // Starts as an error so that a call that returns without filling it in is not taken for
    // success.
    tagTrellonError result = tlErrorGeneric;
    trellon->InsertCompressorIntoRenderedGraph(run.builder.Get(), video.Get(), audio.Get(),
                                               &result);
    if (result == tlErrorNoError) return {};
    Bstr text;
    trellon->TranslateError(result, text.Put());
    return QStringLiteral("the compressors could not be spliced in: ") +
           QString::fromStdString(text.Utf8());
}

// Polls instead of waiting for the end in one call, so that progress can be reported, a stop
// request obeyed and a stall noticed between waits. Must follow InsertCompressors, since the graph
// starts running here.
QString RunToEnd(const CutRequest& r, Run& run, const CutProgress& progress) {
    ComPtr<IMediaEvent> events;
    ComPtr<IMediaPosition> position;
    View(run.graph.Get(), events);
    View(run.graph.Get(), position);
    if (!events || !position) return QStringLiteral("the graph has no position or events");
    if (FAILED(run.graph->Run())) return QStringLiteral("the graph could not be started");
    ProgressWatch watch;
    for (;;) {
        // Reset on each turn: if the position cannot be read, 0 is reported rather than a stale
        // value.
        double now = 0;
        position->get_CurrentPosition(&now);
        if (!progress(now, r.times.length)) return QStringLiteral("stopped");
        // Compares the media position with the wall clock, so a graph that neither finishes nor
        // fails cannot hold the loop for ever.
        if (watch.Stalled(now, ProgressWatch::Clock::now()))
            return QStringLiteral("the render made no progress for %1 s and was stopped")
                .arg(kRenderStallLimit.count());
        LONG code = 0;
        // Waits at most 100 ms, which gives the roughly ten progress calls a second. E_ABORT only
        // says that this wait ran out, so it is tested before the general failure check; otherwise
        // the first slow moment would end the cut.
        HRESULT hr = events->WaitForCompletion(100, &code);
        if (hr == E_ABORT) continue;
        if (FAILED(hr) || code == EC_ERRORABORT)
            return QStringLiteral("the graph stopped with an error while writing");
        // Codes other than completion and error abort fall through to another turn.
        if (code == EC_COMPLETE) break;
    }
    run.graph->Stop();
    return {};
}

// Turns the HRESULT of a failed open into a short reason. HRESULT_FROM_WIN32(2) is the Win32 "file
// not found" code, 0x80070002 as an HRESULT.
QString OpenFailureText(HRESULT hr) {
    switch (hr) {
        case HRESULT_FROM_WIN32(2):
            return QStringLiteral("no such file");
        case E_ACCESSDENIED:
            return QStringLiteral("permission denied reading the file");
        case E_INVALIDARG:
            return QStringLiteral("not a file");
        case VFW_E_TIMEOUT:
            return QStringLiteral("timed out: the media framework gave no answer on the file");
        default:
            return QStringLiteral("not a movie the media framework can read");
    }
}

}  // namespace

// Two ways to the same facts. The stored-frame probe is tried only for a copy, and if it does not
// return S_OK the detector is used as for any other cut, so its failure is not an error in itself.
SourceFacts ProbeSource(const QString& path, bool copying_video) {
    SourceFacts facts;
    media::StoredMovieFacts stored;
    if (copying_video && media::ProbeStoredMovie(path.toStdString(), &stored) == S_OK) {
        facts.length_s = stored.length_s;
        // The cast comes before the division to keep the fraction: 30000 / 1001 gives about 29.97,
        // not 29. A length of 10.01 s then gives 300 frames.
        facts.rate = double(stored.rate_num) / stored.rate_den;
        facts.frames = RoundHalfEven(facts.length_s * facts.rate);
        facts.has_audio = stored.has_sound;
        return facts;
    }
    ComPtr<IMediaDet> detector;
    Bstr name = ToBstr(path);
    HRESULT hr = CreateMediaDet(detector.Put());
    if (SUCCEEDED(hr)) hr = detector->put_Filename(name.Get());
    if (FAILED(hr)) {
        facts.error = OpenFailureText(hr);
        return facts;
    }
    const std::string video = GuidToString(MEDIATYPE_Video), audio = GuidToString(MEDIATYPE_Audio);
    LONG streams = 0;
    bool has_video = false;
    // A failed count is treated as no streams, so the loop is skipped and the missing video is
    // reported below.
    if (FAILED(detector->get_OutputStreams(&streams))) streams = 0;
    for (LONG i = 0; i < streams; ++i) {
        Bstr type;
        // The selected stream is state inside the detector: the type, length and rate getters all
        // answer for it. A stream that cannot be selected or typed is passed over without failing
        // the probe.
        if (FAILED(detector->put_CurrentStream(i)) || FAILED(detector->get_StreamTypeB(type.Put())))
            continue;
        QString text = QString::fromStdString(type.Utf8());
        if (text.compare(QString::fromStdString(video), Qt::CaseInsensitive) == 0) {
            has_video = true;
            detector->get_StreamLength(&facts.length_s);
            detector->get_FrameRate(&facts.rate);
            facts.frames = RoundHalfEven(facts.length_s * facts.rate);
        } else if (text.compare(QString::fromStdString(audio), Qt::CaseInsensitive) == 0) {
            facts.has_audio = true;
        }
    }
    if (!has_video)
        facts.error = QStringLiteral("the file does not contain an editable video stream");
    return facts;
}

QString CutRange(const CutRequest& asked, const CutProgress& progress,
                 std::optional<CopyCounts>* copied) {
    // A copy, because the caller's request is const and the audio identifier may have to be
    // dropped. Left in, CopyRefusal would ask whether a sound stream that does not exist can be
    // copied. Other audio identifiers are kept.
    CutRequest request = asked;
    if (!request.has_audio && IsCopy(request.audio_id)) request.audio_id.clear();  // no sound
    Run run;
    QString error = BuildGraph(request, run);
    if (error.isEmpty()) error = InsertCompressors(request, run);
    if (error.isEmpty()) error = RunToEnd(request, run, progress);
    // The counts live in the graph's front end, so they are read before run goes out of scope. If
    // they cannot be had, the cut still succeeds and *copied is left as it was.
    if (error.isEmpty() && copied && IsCopy(request.video_id)) {
        LONG frames = 0, reencoded = 0;
        if (auto front_end = media::FindStreamCopy(run.builder.Get());
            front_end && SUCCEEDED(front_end->GetCopyCounts(0, &frames, &reencoded)))
            *copied = CopyCounts{frames, reencoded};
    }
    return error;
}

void StartCopyWarmUpForHead() {
    // Loading a library waits while libav loads: these two load first.
    for (const CLSID* clsid : {&CLSID_AMTimeline, &CLSID_Trellon}) {
        // Asking for the class object loads the library without creating an instance. The result
        // is ignored: a class that cannot be loaded is reported later, when the cut tries to
        // create it.
        ComPtr<IClassFactory> factory;
        CoGetClassObject(*clsid, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                         factory.PutVoid());
    }
    StartCopyWarmUp();
}

std::vector<CodecEntry> ListCodecs(int category, QString* error) {
    // The sink's lambda holds a reference to this vector, so it is declared before the sink and
    // the site and outlives both. Events with another id or argument count are ignored.
    std::vector<CodecEntry> codecs;
    ComPtr<IDispatch> sink;
    com::CreateEventSink(
        DIID__ITrellonObjEvents,
        [&codecs](DISPID dispid, std::span<const VARIANT> args) {
            if (dispid != DISPID_CompressionCodecListed || args.size() != 3) return;
            codecs.push_back({QString::fromStdString(Utf8FromBstr(args[0].bstrVal)),
                              QString::fromStdString(Utf8FromBstr(args[1].bstrVal))});
        },
        sink.Put());
    com::ControlSite site;
    HRESULT hr = site.Create(kTrellonProgID, {}, sink.Get());
    ComPtr<ITrellonObj> trellon = SUCCEEDED(hr) ? site.As<ITrellonObj>() : ComPtr<ITrellonObj>();
    // Stays an error if the control could not be created, so that case and a failed listing share
    // the path below.
    tagTrellonError result = tlErrorGeneric;
    if (trellon)
        trellon->ListAVICompressionCodecs(category == 1 ? CodecCategoryVideo : CodecCategoryAudio,
                                          &result);
    if (result == tlErrorNoError) return codecs;
    // Entries may have arrived before the failure; dropping them keeps the rule that an error
    // comes with an empty list.
    codecs.clear();
    if (error && !trellon)
        *error =
            ActivationFailureText(FAILED(hr) ? hr : E_NOINTERFACE,
                                  QStringLiteral("the Trellon component could not be created"));
    else if (error)
        *error = QStringLiteral("Trellon could not list the compressors (error %1)").arg(result);
    return codecs;
}

// Unlike in ListCodecs, error and unknown must not be null. An empty result alone does not mean
// failure, since an empty name gives one too: callers look at error and unknown. CutOne turns
// unknown into status 2 and a failed listing into status 1.
QString ResolveCodec(const QString& wanted, int category, QString* error, bool* unknown) {
    *unknown = false;
    if (wanted.isEmpty()) return {};
    // The copy heads either list whatever else it holds: no need to list the compressors.
    if (IsCopy(wanted.trimmed().toLower())) return QString::fromLatin1(media::kStreamCopyId);
    QString listing_error;
    std::vector<CodecEntry> codecs = ListCodecs(category, &listing_error);
    if (!listing_error.isEmpty()) {
        *error = QStringLiteral("the compressors cannot be listed: ") + listing_error;
        return {};
    }
    // An empty identifier means "no match" below, so an entry that has one must not be matched.
    std::erase_if(codecs, [](const CodecEntry& e) { return e.id.isEmpty(); });  // "No Compression"
    QString match_error;
    QString id = MatchCodec(wanted, codecs, &match_error);
    if (id.isEmpty()) {
        *unknown = true;
        *error = (category == 1 ? QStringLiteral("video compressor: ")
                                : QStringLiteral("audio compressor: ")) +
                 match_error;
    }
    return id;
}
