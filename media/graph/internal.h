// Interfaces private to the media layer through which a graph reaches the GStreamer side of
// its filters and pins. Objects made on either side of a module meet only through these.
#pragma once

#include <gst/gst.h>

#include "media/graph/interfaces.h"

/// A filter's element and pins.
struct IElementAccess : IUnknown {
    static constexpr IID iid = MakeGuid("3F1D6C20-8B47-4E55-9A0C-51E2B7D40A11");
    virtual GstElement* Element() = 0;
    /// The pin object of one of the element's pads (no new reference); null for a stranger.
    virtual IPin* PinOfPad(GstPad* pad) = 0;
    /// The graph the filter belongs to (no new reference), or null.
    virtual IFilterGraph* Graph() = 0;
    /// Gives back requested input pads left unconnected, so the element does not wait on them.
    virtual void ReleaseUnlinkedRequestPads() = 0;

protected:
    ~IElementAccess() = default;
};

/// A pin's pad; a spare input of a request-pad element gets one when it is connected.
struct IPadAccess : IUnknown {
    static constexpr IID iid = MakeGuid("3F1D6C21-8B47-4E55-9A0C-51E2B7D40A11");
    /// The pad, or null for a spare input without one yet.
    virtual GstPad* Pad() = 0;
    /// The pad to link from a source offering `upstream`: a spare input requests one from the
    /// template that fits, or takes an unlinked one made before.
    virtual GstPad* PadFor(GstCaps* upstream) = 0;
    /// The filter holding the pin (no new reference).
    virtual IBaseFilter* Owner() = 0;

protected:
    ~IPadAccess() = default;
};

/// The graph's side: the filter object of an element in it.
struct IGraphAccess : IUnknown {
    static constexpr IID iid = MakeGuid("3F1D6C22-8B47-4E55-9A0C-51E2B7D40A11");
    /// No new reference; null when the element is not in this graph.
    virtual IBaseFilter* FilterOfElement(GstElement* element) = 0;

protected:
    ~IGraphAccess() = default;
};

namespace media {

/// A new compressor filter over a new instance of the encoder `factory`, with the settings the
/// user applied to that codec before, offering its property pages.
HRESULT CreateCompressorFilter(const char* factory, IBaseFilter** filter);

/// UTF-16 text of UTF-8 and back, for names.
std::u16string Utf16(const char* utf8);
std::string Utf8(const OLECHAR* text);
/// Copies `text` into a fixed name field, cut to fit with its terminating 0.
void CopyName(const std::u16string& text, OLECHAR (&field)[128]);
/// A new task-memory copy (CoTaskMemFree).
LPOLESTR TaskString(const std::u16string& text);

}  // namespace media
