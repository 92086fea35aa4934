// Major media types of streams from their caps.
#include "major_types.h"

#include <string_view>

#include "media_det.h"

namespace {

// Sorts a stream by the media type name of the first structure in its caps, testing that name from
// the specific to the general and ending at the byte-stream type when nothing matches.
constexpr GUID MEDIATYPE_Text = MakeGuid("73747874-0000-0010-8000-00AA00389B71");
constexpr GUID MEDIATYPE_Midi = MakeGuid("7364696D-0000-0010-8000-00AA00389B71");
constexpr GUID MEDIATYPE_Stream = MakeGuid("E436EB83-524F-11CE-9F53-0020AF0BA770");

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

GUID MajorTypeOfCaps(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return GUID_NULL;
    std::string_view name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    if (StartsWith(name, "video/") || StartsWith(name, "image/")) return MEDIATYPE_Video;
    // MIDI names begin with audio/ too, so they are matched before the general audio test, which
    // would otherwise claim them.
    if (name == "audio/midi" || name == "audio/x-midi-event") return MEDIATYPE_Midi;
    if (StartsWith(name, "audio/")) return MEDIATYPE_Audio;
    if (StartsWith(name, "text/") || StartsWith(name, "subtitle/") ||
        StartsWith(name, "application/x-ssa") || StartsWith(name, "application/x-ass") ||
        StartsWith(name, "application/x-subtitle"))
        return MEDIATYPE_Text;
    return MEDIATYPE_Stream;
}
