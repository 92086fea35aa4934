// The playback graph: a filter graph manager that plays one file whole, with its sound and
// video window, as a media player does.
#pragma once

#include <cstdint>

#include "media/graph/interfaces.h"
#include "media/media_export.h"

/// A window handle as the video window takes it (an X11 window id here); 0 for none.
using OAHWND = intptr_t;

inline constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
inline constexpr LONG WS_CLIPCHILDREN = 0x02000000;

/// The file to play: builds the whole graph for it (sound, picture and their renderers).
struct IPlaybackControl : IMediaControl {
    static constexpr IID iid = MakeGuid("7C5B1E40-3A2D-4F6B-8C19-2E4D0A6F9B31");
    /// Builds the graph for the file at `path`; the graph is then stopped at the start.
    virtual HRESULT RenderFile(BSTR path) = 0;

protected:
    ~IPlaybackControl() = default;
};

/// Sound level and balance in hundredths of a decibel.
struct IBasicAudio : IUnknown {
    static constexpr IID iid = MakeGuid("56A868B3-0AD4-11CE-B03A-0020AF0BA770");
    /// -10000 (silent) to 0 (full volume).
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;
    /// -10000 to 10000: a positive value attenuates the left channel by that many hundredths
    /// of a decibel, a negative one the right channel; +-10000 silences it.
    virtual HRESULT put_Balance(LONG balance) = 0;
    virtual HRESULT get_Balance(LONG* balance) = 0;

protected:
    ~IBasicAudio() = default;
};

/// Where the picture is drawn: a child of the owner window at the given place (pixels).
struct IVideoWindow : IUnknown {
    static constexpr IID iid = MakeGuid("56A868B4-0AD4-11CE-B03A-0020AF0BA770");
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    virtual HRESULT get_WindowStyle(LONG* style) = 0;
    virtual HRESULT put_Left(LONG left) = 0;
    virtual HRESULT get_Left(LONG* left) = 0;
    virtual HRESULT put_Top(LONG top) = 0;
    virtual HRESULT get_Top(LONG* top) = 0;
    /// The width and height start as the video's own size.
    virtual HRESULT put_Width(LONG width) = 0;
    virtual HRESULT get_Width(LONG* width) = 0;
    virtual HRESULT put_Height(LONG height) = 0;
    virtual HRESULT get_Height(LONG* height) = 0;
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT get_Owner(OAHWND* owner) = 0;

protected:
    ~IVideoWindow() = default;
};

/// Replaces the renderers the graph would choose, before RenderFile: a pipeline description
/// whose unlinked sink pad takes the sound or the picture ("wavenc ! filesink location=x.wav").
/// For capturing what the graph renders.
struct IPlaybackRenderers : IUnknown {
    static constexpr IID iid = MakeGuid("7C5B1E41-3A2D-4F6B-8C19-2E4D0A6F9B31");
    virtual HRESULT SetAudioRenderer(const char* description) = 0;
    virtual HRESULT SetVideoRenderer(const char* description) = 0;

protected:
    ~IPlaybackRenderers() = default;
};

/// A new, empty playback graph (one reference for the caller). It answers IPlaybackControl,
/// IMediaControl, IMediaEvent, IMediaPosition, IBasicAudio, IVideoWindow, IPlaybackRenderers.
QV_MEDIA_EXPORT HRESULT CreatePlaybackGraph(REFIID riid, void** ppv);

namespace media {

/// Linear gain of a volume in hundredths of a decibel; -10000 and below is silence.
QV_MEDIA_EXPORT double GainOfVolume(LONG volume);
/// The panorama position (-1 left only .. 1 right only) that attenuates the other channel as
/// the balance says.
QV_MEDIA_EXPORT double PanoramaOfBalance(LONG balance);

}  // namespace media
