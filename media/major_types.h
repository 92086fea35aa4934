// Major media types of streams, as GUIDs, from GStreamer caps. Private to media/.
#pragma once

#include <gst/gst.h>

#include "com/guid.h"

/// The major type of a stream with these caps: video, audio, text, MIDI, or the byte-stream
/// type for anything else; the null GUID without caps.
GUID MajorTypeOfCaps(const GstCaps* caps);
