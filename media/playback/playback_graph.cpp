// The playback graph on playbin:
//   playbin uri=file:///movie.avi audio-sink="audioconvert ! audiopanorama ! ... ! renderer"
// Volume goes to playbin's linear volume, balance to the panorama before the renderer, the rate to
// a rate seek and the video window to the picture sink's GstVideoOverlay.
#include "media/playback/playback_graph.h"

#include <gst/video/videooverlay.h>

#include <cmath>

#include "media/graph/completion.h"
#include "media/graph/internal.h"
#include "media/playback/renderers.h"

namespace media {
namespace {

// Plays one file through a single playbin and turns the interface calls into its state changes,
// seeks and properties. RenderFile comes first: it builds the playbin with its two sinks, prerolls
// it to PAUSED and reads the picture size. Renderer descriptions are accepted only before it; Run,
// Pause and the position calls need it. Volume, balance, rate, owner and rectangle live in
// members, and the Apply functions and Seek carry them over. stopped_ tells a stopped graph from a
// paused one, since both leave playbin in PAUSED, and complete_ remembers an end already reported
// until a seek clears it.
inline constexpr GstClockTime kPrerollTimeout = 20 * GST_SECOND;

}  // namespace

// The divisor 2000 is 100 for the hundredths times 20 for decibels of amplitude, so -2000 (-20 dB)
// yields 0.1 and -600 about 0.5. The low end is cut off first because the power alone would give
// 0.00001 at -10000, not silence.
double GainOfVolume(LONG volume) {
    if (volume <= -10000) return 0.0;
    if (volume >= 0) return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

// The simple panorama method scales the far channel by 1 - |position|, so the position is one
// minus the wanted gain. A balance of 2000 leaves the left channel a gain of 0.1 and gives 0.9;
// -10000 gives -1.
double PanoramaOfBalance(LONG balance) {
    if (balance == 0) return 0.0;
    double other = 1.0 - GainOfVolume(-std::abs(balance));
    return balance > 0 ? other : -other;
}

PlaybackGraph::PlaybackGraph(IUnknown* outer) noexcept : Object(outer) { EnsureGstreamer(); }

// Streaming threads may still be running, and a GStreamer element has to reach NULL before its
// last reference goes.
PlaybackGraph::~PlaybackGraph() {
    if (playbin_) gst_element_set_state(playbin_.Get(), GST_STATE_NULL);
}

HRESULT PlaybackGraph::Create(IUnknown* outer, REFIID riid, void** ppv) {
    return com::CreateObject<PlaybackGraph>(outer, riid, ppv);
}

// The casts matter: the interface bases sit at different addresses in the object, and a void* can
// no longer be adjusted by the caller. IPlaybackControl derives from IMediaControl, so one pointer
// serves both.
void* PlaybackGraph::FindInterface(REFIID riid) {
    if (riid == IPlaybackControl::iid || riid == IMediaControl::iid)
        return static_cast<IPlaybackControl*>(this);
    if (riid == IMediaEvent::iid) return static_cast<IMediaEvent*>(this);
    if (riid == IMediaPosition::iid) return static_cast<IMediaPosition*>(this);
    if (riid == IBasicAudio::iid) return static_cast<IBasicAudio*>(this);
    if (riid == IVideoWindow::iid) return static_cast<IVideoWindow*>(this);
    if (riid == IPlaybackRenderers::iid) return static_cast<IPlaybackRenderers*>(this);
    return nullptr;
}

// Building and prerolling.

HRESULT PlaybackGraph::RenderFile(BSTR path) {
    if (!path || !*path) return E_INVALIDARG;
    // One graph takes one file; playbin_ stays set after a success, so a second call ends here.
    if (Rendered()) return VFW_E_WRONG_STATE;
    std::string file = Utf8(path);
    if (!g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)) return VFW_E_NOT_FOUND;
    gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
    if (!uri) return E_INVALIDARG;
    HRESULT hr = Build(uri);
    g_free(uri);
    if (SUCCEEDED(hr)) hr = Preroll();
    // A failure puts the graph back to unrendered, so the caller may choose other renderers and
    // try again. NULL comes before the references are dropped, as playbin may already have threads
    // at work.
    if (FAILED(hr)) {
        if (playbin_) gst_element_set_state(playbin_.Get(), GST_STATE_NULL);
        playbin_.Reset();
        video_sink_.Reset();
        balance_.Reset();
        return hr;
    }
    // Caps are settled by the preroll, so the size can be read no earlier. The window size starts
    // from it, which is why ApplyWindow comes last.
    ReadVideoSize();
    window_.width = video_size_.width;
    window_.height = video_size_.height;
    ApplyAudio();
    ApplyWindow();
    return S_OK;
}

HRESULT PlaybackGraph::Build(const std::string& uri) {
    // A new element carries a floating reference; gst_object_ref_sink makes it a real one for
    // Adopt to take over. Rendered() is true from here on, which ApplyAudio below relies on.
    playbin_ = GstRef<GstElement>::Adopt(
        GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("playbin", nullptr))));
    if (!playbin_) return VFW_E_CANNOT_RENDER;
    GstElement* panorama = nullptr;
    GstRef<GstElement> audio =
        MakeBalancedRenderer(MakeAudioRenderer(audio_description_), &panorama);
    // The panorama pointer is borrowed, so the graph takes its own reference to change the balance
    // later.
    balance_ = GstRef<GstElement>::Ref(panorama);
    video_sink_ = MakeVideoRenderer(video_description_);
    if (!audio || !video_sink_) return VFW_E_CANNOT_RENDER;
    g_object_set(playbin_.Get(), "uri", uri.c_str(), "audio-sink", audio.Get(), "video-sink",
                 video_sink_.Get(), nullptr);
    ApplyAudio();  // before the first sound passes
    return S_OK;
}

HRESULT PlaybackGraph::Preroll() {
    if (gst_element_set_state(playbin_.Get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return VFW_E_CANNOT_RENDER;
    GstState state = GST_STATE_NULL;
    // The change to PAUSED usually goes on in other threads, so its outcome shows only here:
    // FAILURE is an error met on the way, ASYNC means still unfinished after the timeout.
    GstStateChangeReturn result =
        gst_element_get_state(playbin_.Get(), &state, nullptr, kPrerollTimeout);
    if (result == GST_STATE_CHANGE_FAILURE) return VFW_E_UNKNOWN_FILE_TYPE;
    if (result == GST_STATE_CHANGE_ASYNC) return VFW_E_TIMEOUT;
    gint streams_audio = 0, streams_video = 0;
    g_object_get(playbin_.Get(), "n-audio", &streams_audio, "n-video", &streams_video, nullptr);
    if (streams_audio + streams_video == 0) return VFW_E_CANNOT_RENDER;
    stopped_ = true;
    return S_OK;
}

void PlaybackGraph::ReadVideoSize() {
    GstPad* pad = nullptr;
    // The signal hands over a reference, hence Adopt. Without a pad there is no picture: the size
    // stays 0 and HasVideo() keeps the window calls refused.
    g_signal_emit_by_name(playbin_.Get(), "get-video-pad", 0, &pad);
    if (!pad) return;
    GstRef<GstPad> owned = GstRef<GstPad>::Adopt(pad);
    GstRef<GstCaps> caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
    if (!caps || gst_caps_is_empty(caps.Get())) return;
    const GstStructure* s = gst_caps_get_structure(caps.Get(), 0);
    // Fields missing from the caps leave these defaults, so pixels count as square unless stated
    // otherwise. 720 x 576 with a 16:15 pixel gives 720 * 16 / 15 = 768, stored as 768 x 576.
    gint width = 0, height = 0, par_n = 1, par_d = 1;
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
    gst_structure_get_fraction(s, "pixel-aspect-ratio", &par_n, &par_d);
    // The window shows square pixels: a wide pixel widens the picture.
    if (par_n > 0 && par_d > 0)
        width = static_cast<gint>(std::lround(double(width) * par_n / par_d));
    video_size_.width = width;
    video_size_.height = height;
}

// Running.

HRESULT PlaybackGraph::Run() {
    if (!Rendered()) return VFW_E_WRONG_STATE;
    stopped_ = false;
    return gst_element_set_state(playbin_.Get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE
               ? E_FAIL
               : S_OK;
}

HRESULT PlaybackGraph::Pause() {
    if (!Rendered()) return VFW_E_WRONG_STATE;
    stopped_ = false;
    return gst_element_set_state(playbin_.Get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE
               ? E_FAIL
               : S_OK;
}

// Stopped keeps the pipeline paused, so the position stays and can be set.
HRESULT PlaybackGraph::Stop() {
    if (!Rendered()) return S_OK;
    HRESULT hr = Pause();
    // Set after Pause(), which clears the flag.
    stopped_ = true;
    return hr;
}

// Gives 0 for stopped, 1 for paused and 2 for running. stopped_ is asked first because playbin
// itself would answer PAUSED. A negative timeout waits without limit; 500 waits at most half a
// second for a change under way.
HRESULT PlaybackGraph::GetState(LONG timeout_ms, LONG* state) {
    if (!state) return E_POINTER;
    *state = 0;
    if (!Rendered() || stopped_) return S_OK;
    GstState current = GST_STATE_NULL;
    GstClockTime wait = timeout_ms < 0 ? GST_CLOCK_TIME_NONE : timeout_ms * GST_MSECOND;
    gst_element_get_state(playbin_.Get(), &current, nullptr, wait);
    *state = current == GST_STATE_PLAYING ? 2 : 1;
    return S_OK;
}

HRESULT PlaybackGraph::get_FilterCollection(IAMCollection**) { return E_NOTIMPL; }
HRESULT PlaybackGraph::get_RegFilterCollection(IAMCollection**) { return E_NOTIMPL; }

HRESULT PlaybackGraph::WaitForCompletion(LONG timeout_ms, LONG* event_code) {
    if (!event_code) return E_POINTER;
    *event_code = 0;
    // A stopped graph would never reach its end, so waiting is refused unless an end is already
    // remembered; that one is returned at once, even after Stop.
    if (!Rendered() || (!complete_ && stopped_)) return VFW_E_WRONG_STATE;
    if (!complete_) {
        std::optional<LONG> code = WaitForEnd(playbin_.Get(), timeout_ms);
        if (!code) return E_ABORT;
        complete_ = true;
        completion_code_ = *code;
    }
    *event_code = completion_code_;
    return S_OK;
}

// Positions and rate.

HRESULT PlaybackGraph::get_Duration(double* length_s) {
    if (!length_s) return E_POINTER;
    gint64 duration = 0;
    if (!Rendered() || !gst_element_query_duration(playbin_.Get(), GST_FORMAT_TIME, &duration))
        return E_FAIL;
    *length_s = static_cast<double>(duration) / GST_SECOND;
    return S_OK;
}

HRESULT PlaybackGraph::get_CurrentPosition(double* time_s) {
    if (!time_s) return E_POINTER;
    *time_s = 0;
    if (!Rendered()) return VFW_E_WRONG_STATE;
    gint64 position = 0;
    // When the query fails, the position stays 0 and the call still succeeds.
    if (gst_element_query_position(playbin_.Get(), GST_FORMAT_TIME, &position))
        *time_s = static_cast<double>(position) / GST_SECOND;
    return S_OK;
}

HRESULT PlaybackGraph::put_CurrentPosition(double time_s) {
    if (!std::isfinite(time_s) || time_s < 0) return E_INVALIDARG;
    if (!Rendered()) return VFW_E_WRONG_STATE;
    return Seek(time_s);
}

// A flushing seek; an end of stream not yet collected belongs to the old position.
HRESULT PlaybackGraph::Seek(double time_s) {
    auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // Nanoseconds, with finer fractions cut off: 1.5 s becomes 1500000000. The seek carries rate_,
    // and stop type NONE leaves the end of playback as it was.
    gint64 target = static_cast<gint64>(time_s * GST_SECOND);
    if (!gst_element_seek(playbin_.Get(), rate_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, target,
                          GST_SEEK_TYPE_NONE, 0))
        return E_FAIL;
    GstRef<GstBus> bus = GstRef<GstBus>::Adopt(gst_element_get_bus(playbin_.Get()));
    while (GstMessage* old = gst_bus_pop_filtered(bus.Get(), GST_MESSAGE_EOS))
        gst_message_unref(old);
    complete_ = false;
    completion_code_ = 0;
    // A flushing seek makes the sinks preroll again; waiting lets the new position settle before
    // anyone asks for it.
    gst_element_get_state(playbin_.Get(), nullptr, nullptr, kPrerollTimeout);
    return S_OK;
}

HRESULT PlaybackGraph::put_Rate(double rate) {
    if (!std::isfinite(rate) || rate <= 0) return E_INVALIDARG;
    double before = rate_;
    // Stored before the seek because Seek reads rate_; a failed seek puts the old value back, so
    // get_Rate keeps matching what plays.
    rate_ = rate;
    if (!Rendered() || rate == before) return S_OK;
    // A new rate takes effect through a seek, so the graph seeks to the place where it already is.
    double now = 0;
    get_CurrentPosition(&now);
    HRESULT hr = Seek(now);
    if (FAILED(hr)) rate_ = before;
    return hr;
}

HRESULT PlaybackGraph::get_Rate(double* rate) {
    if (!rate) return E_POINTER;
    *rate = rate_;
    return S_OK;
}

// Sound.

void PlaybackGraph::ApplyAudio() {
    if (!Rendered()) return;
    g_object_set(playbin_.Get(), "volume", GainOfVolume(volume_), nullptr);
    if (balance_)
        g_object_set(balance_.Get(), "panorama",
                     static_cast<gfloat>(PanoramaOfBalance(balance_value_)), nullptr);
}

// Sound already waiting in the renderer while the graph does not run passed before the
// change; it is decoded again from the same place.
void PlaybackGraph::RedoWaitingSound() {
    // While playing, the waiting sound runs out by itself. The target state is asked, not the
    // current one, so a change to PLAYING still under way counts as playing.
    if (!Rendered() || GST_STATE_TARGET(playbin_.Get()) == GST_STATE_PLAYING) return;
    double now = 0;
    get_CurrentPosition(&now);
    // Seek forgets a remembered end, but a new level moves nothing, so the end is put back for
    // WaitForCompletion.
    bool was_complete = complete_;
    LONG code = completion_code_;
    Seek(now);
    complete_ = was_complete;
    completion_code_ = code;
}

HRESULT PlaybackGraph::put_Volume(LONG volume) {
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    volume_ = volume;
    ApplyAudio();
    RedoWaitingSound();
    return S_OK;
}

HRESULT PlaybackGraph::get_Volume(LONG* volume) {
    if (!volume) return E_POINTER;
    *volume = volume_;
    return S_OK;
}

HRESULT PlaybackGraph::put_Balance(LONG balance) {
    if (balance < -10000 || balance > 10000) return E_INVALIDARG;
    balance_value_ = balance;
    // The new setting has to be in place before RedoWaitingSound, or the sound decoded again would
    // pass with the old one.
    ApplyAudio();
    RedoWaitingSound();
    return S_OK;
}

HRESULT PlaybackGraph::get_Balance(LONG* balance) {
    if (!balance) return E_POINTER;
    *balance = balance_value_;
    return S_OK;
}

// The video window.

void PlaybackGraph::ApplyWindow() {
    // A sink without an overlay, such as the fake one, is left alone; the getters still return the
    // stored values.
    if (!video_sink_ || !GST_IS_VIDEO_OVERLAY(video_sink_.Get())) return;
    auto* overlay = GST_VIDEO_OVERLAY(video_sink_.Get());
    gst_video_overlay_set_window_handle(overlay, static_cast<guintptr>(owner_));
    // The rectangle is relative to the owner window, so it is sent only when there is one. An
    // empty size is not sent, and the sink keeps the rectangle it had.
    if (owner_ && window_.width > 0 && window_.height > 0)
        gst_video_overlay_set_render_rectangle(overlay, window_.left, window_.top, window_.width,
                                               window_.height);
    // A paused graph gets no new picture that would show the change, so the last one is drawn
    // again.
    gst_video_overlay_expose(overlay);
}

HRESULT PlaybackGraph::put_WindowStyle(LONG style) {
    if (!HasVideo()) return E_NOINTERFACE;
    style_ = style;
    return S_OK;
}

HRESULT PlaybackGraph::get_WindowStyle(LONG* style) {
    if (!style) return E_POINTER;
    if (!HasVideo()) return E_NOINTERFACE;
    *style = style_;
    return S_OK;
}

// Defines the setter and getter of one side of the rectangle. A setter sends the whole rectangle
// at once: put_Width(320) stores 320 in window_.width and calls ApplyWindow, so moving and
// resizing in several calls shows the steps between.
#define QV_WINDOW_FIELD(Name, field)                 \
    HRESULT PlaybackGraph::put_##Name(LONG value) {  \
        if (!HasVideo()) return E_NOINTERFACE;       \
        window_.field = value;                       \
        ApplyWindow();                               \
        return S_OK;                                 \
    }                                                \
    HRESULT PlaybackGraph::get_##Name(LONG* value) { \
        if (!value) return E_POINTER;                \
        if (!HasVideo()) return E_NOINTERFACE;       \
        *value = window_.field;                      \
        return S_OK;                                 \
    }
QV_WINDOW_FIELD(Left, left)
QV_WINDOW_FIELD(Top, top)
QV_WINDOW_FIELD(Width, width)
QV_WINDOW_FIELD(Height, height)
#undef QV_WINDOW_FIELD

HRESULT PlaybackGraph::put_Owner(OAHWND owner) {
    if (!HasVideo()) return E_NOINTERFACE;
    // Owner 0 reaches the sink as handle 0, which lets it use a window of its own.
    owner_ = owner;
    ApplyWindow();
    return S_OK;
}

HRESULT PlaybackGraph::get_Owner(OAHWND* owner) {
    if (!owner) return E_POINTER;
    if (!HasVideo()) return E_NOINTERFACE;
    *owner = owner_;
    return S_OK;
}

// Renderers.

HRESULT PlaybackGraph::SetAudioRenderer(const char* description) {
    if (Rendered()) return VFW_E_WRONG_STATE;
    // Build reads the description once, hence the refusal after rendering. Null becomes the empty
    // string, which selects the default renderer again.
    audio_description_ = description ? description : "";
    return S_OK;
}

HRESULT PlaybackGraph::SetVideoRenderer(const char* description) {
    if (Rendered()) return VFW_E_WRONG_STATE;
    video_description_ = description ? description : "";
    return S_OK;
}

}  // namespace media

HRESULT CreatePlaybackGraph(REFIID riid, void** ppv) {
    return media::PlaybackGraph::Create(nullptr, riid, ppv);
}
