// Packets taken from an appsink a batch at a time: each refill takes all that the sink holds,
// so that a demuxer waiting on a full sink is woken once a batch, not once a packet. Private
// to media/.
#pragma once

#include <gst/app/gstappsink.h>

#include <deque>

#include "media/gst_support.h"

namespace media {

class SampleBatch {
public:
    /// The next sample, waiting up to `timeout` for one when none is held; null when none came
    /// (the sink at its end, or the wait over).
    GstSample* Take(GstAppSink* sink, GstClockTime timeout);
    /// Drops what is held: after a seek it is out of date.
    void Clear() { held_.clear(); }

private:
    std::deque<GstRef<GstSample>> held_;
};

}  // namespace media
