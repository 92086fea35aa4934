// The media detector: probes a movie's streams and grabs single video frames as bitmaps.
#pragma once

#include "com/bstr.h"
#include "com/unknown.h"
#include "media/media_export.h"

/// Major types as the detector reports them (get_StreamTypeB gives their brace text).
inline constexpr GUID MEDIATYPE_Video = MakeGuid("73646976-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_Audio = MakeGuid("73647561-0000-0010-8000-00AA00389B71");

inline constexpr IID IID_IMediaDet = MakeGuid("8F7C1E52-3B0D-4A6E-9C21-5D4E0B7A6F13");

struct IMediaDet : IUnknown {
    /// Opens the movie at this path (UTF-8 in the BSTR); stream 0 becomes current.
    virtual HRESULT put_Filename(BSTR path) = 0;
    /// Number of streams, numbered from 0.
    virtual HRESULT get_OutputStreams(LONG* count) = 0;
    /// Later stream queries answer for this stream.
    virtual HRESULT put_CurrentStream(LONG index) = 0;
    /// Major type of the current stream as GUID text in braces.
    virtual HRESULT get_StreamTypeB(BSTR* type) = 0;
    /// Length of the current stream in seconds.
    virtual HRESULT get_StreamLength(double* length_s) = 0;
    /// Frames per second of the current stream (0 for a stream that is not video).
    virtual HRESULT get_FrameRate(double* rate) = 0;
    /// Writes a 24-bit BMP of exactly width x height pixels holding the video frame at this
    /// time (at or past the end: the last frame).
    virtual HRESULT WriteBitmapBits(double time_s, LONG width, LONG height, BSTR path) = 0;
    /// Width over height of the video as it is shown: the decoded picture's size times its
    /// pixel aspect ratio (a 720 x 576 picture of 64:45 pixels gives 16:9).
    virtual HRESULT get_PictureAspect(double* aspect) = 0;

protected:
    ~IMediaDet() = default;
};

/// A new detector without a file (one reference, owned by the caller).
QV_MEDIA_EXPORT HRESULT CreateMediaDet(IMediaDet** detector);

/// While one lives, the movie a detector had open stays open when the detector lets it go, for
/// the next open of the same unchanged file (the render's, after a probe): one open instead of
/// two. When the last one goes, so does the kept movie. For a program's main thread.
class QV_MEDIA_EXPORT KeepOpenedMovie {
public:
    KeepOpenedMovie();
    ~KeepOpenedMovie();
    KeepOpenedMovie(const KeepOpenedMovie&) = delete;
    KeepOpenedMovie& operator=(const KeepOpenedMovie&) = delete;
};
