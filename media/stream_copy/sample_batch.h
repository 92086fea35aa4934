// Packets taken from an appsink a batch at a time. A reader that waits for a batch, not for
// each packet, and takes all that the sink holds, wakes and is woken by the demuxer's thread
// once a batch rather than once a packet. Private to media/.
#pragma once

#include <gst/app/gstappsink.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "media/gst_support.h"

namespace media {

class SampleBatch {
public:
    SampleBatch() = default;
    SampleBatch(const SampleBatch&) = delete;
    SampleBatch& operator=(const SampleBatch&) = delete;

    /// Counts what reaches `appsink`, so that Take can wait for a batch; before it streams.
    void Watch(GstElement* appsink);
    /// The next sample, waiting up to `timeout` for one when none is held; null when none came
    /// (the sink at its end, or the wait over).
    GstSample* Take(GstAppSink* sink, GstClockTime timeout);
    /// Drops what is held: after a seek it is out of date.
    void Clear() { held_.clear(); }

private:
    static GstPadProbeReturn OnItem(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void WaitForBatch();

    std::deque<GstRef<GstSample>> held_;
    std::mutex mutex_;  // guards what the streaming thread counts below
    std::condition_variable arrived_;
    size_t queued_ = 0;  // packets in the sink, not yet taken
    bool ended_ = false;
    bool waiting_ = false;
    std::atomic<bool> watched_ = false;
};

}  // namespace media
