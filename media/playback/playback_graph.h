// The playback graph: one playbin playing a file, seen through the graph's automation
// interfaces.
#pragma once

#include <string>

#include "com/object.h"
#include "media/gst_support.h"
#include "media/playback/playback.h"

namespace media {

// Holds one playbin together with the settings that callers see through the interfaces of a single
// object. RenderFile runs Build, Preroll and ReadVideoSize, and after a success playbin_ stays set
// for the rest of the object's life. Setters keep their value in a member, and ApplyAudio,
// ApplyWindow or Seek hands it to GStreamer where it has an effect there.
class PlaybackGraph final : public com::Object<IPlaybackControl, IMediaEvent, IMediaPosition,
                                               IBasicAudio, IVideoWindow, IPlaybackRenderers> {
public:
    explicit PlaybackGraph(IUnknown* outer) noexcept;
    ~PlaybackGraph() override;

    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    // IPlaybackControl, IMediaControl
    HRESULT RenderFile(BSTR path) override;
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeout_ms, LONG* state) override;
    HRESULT get_FilterCollection(IAMCollection** filters) override;
    HRESULT get_RegFilterCollection(IAMCollection** filters) override;
    // IMediaEvent
    HRESULT WaitForCompletion(LONG timeout_ms, LONG* event_code) override;
    // IMediaPosition
    HRESULT get_Duration(double* length_s) override;
    HRESULT put_CurrentPosition(double time_s) override;
    HRESULT get_CurrentPosition(double* time_s) override;
    HRESULT put_Rate(double rate) override;
    HRESULT get_Rate(double* rate) override;
    // IBasicAudio
    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;
    HRESULT put_Balance(LONG balance) override;
    HRESULT get_Balance(LONG* balance) override;
    // IVideoWindow
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT get_WindowStyle(LONG* style) override;
    HRESULT put_Left(LONG left) override;
    HRESULT get_Left(LONG* left) override;
    HRESULT put_Top(LONG top) override;
    HRESULT get_Top(LONG* top) override;
    HRESULT put_Width(LONG width) override;
    HRESULT get_Width(LONG* width) override;
    HRESULT put_Height(LONG height) override;
    HRESULT get_Height(LONG* height) override;
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT get_Owner(OAHWND* owner) override;
    // IPlaybackRenderers
    HRESULT SetAudioRenderer(const char* description) override;
    HRESULT SetVideoRenderer(const char* description) override;

protected:
    void* FindInterface(REFIID riid) override;

private:
    struct Rect {
        LONG left = 0, top = 0, width = 0, height = 0;
    };

    // Sets playbin_ early, so RenderFile has to undo it when a later step fails.
    HRESULT Build(const std::string& uri);
    /// Waits for the first picture and sound to arrive (the graph is paused).
    HRESULT Preroll();
    void ReadVideoSize();
    // Needs playbin_; on success it also forgets a remembered end.
    HRESULT Seek(double time_s);
    void ApplyAudio();
    void RedoWaitingSound();
    void ApplyWindow();
    bool Rendered() const { return static_cast<bool>(playbin_); }
    // False before RenderFile and for a file with sound alone, as the width is then 0.
    bool HasVideo() const { return video_size_.width > 0; }

    GstRef<GstElement> playbin_;
    // Kept beside playbin_ because ApplyWindow talks to the sink directly.
    GstRef<GstElement> video_sink_;
    GstRef<GstElement> balance_;  // the audiopanorama
    std::string audio_description_;
    std::string video_description_;
    bool stopped_ = true;
    // While true, completion_code_ holds the code to return without waiting.
    bool complete_ = false;
    LONG completion_code_ = 0;
    double rate_ = 1.0;
    LONG volume_ = 0;
    // Kept in the caller's unit, so get_Balance returns exactly what was set.
    LONG balance_value_ = 0;
    LONG style_ = 0;
    OAHWND owner_ = 0;
    Rect window_;
    // The size in square pixels, set by RenderFile; window_ starts with it and then follows the
    // caller.
    Rect video_size_;
};

}  // namespace media
