// The MPEG-4 part 2 clock rules of mpeg4_clock.h applied to GStreamer's buffers. Private to
// media/.
#pragma once

#include <gst/gst.h>

#include <optional>
#include <string>
#include <vector>

#include "com/types.h"
#include "media/gst_support.h"
#include "media/stream_copy/mpeg4_clock.h"

namespace media {

/// The clock of a stream from its headers and its first stored packet.
std::optional<Mpeg4Clock> ClockOf(const std::string& headers, GstBuffer* first_packet);

/// Our encoder's packets of one run from movie frame `first`, in stored order, put on `clock`;
/// E_FAIL when one cannot be rewritten.
HRESULT RetimePackets(const Mpeg4Clock& clock, int64_t first,
                      std::vector<GstRef<GstBuffer>>* packets);

}  // namespace media
