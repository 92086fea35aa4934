#include "media/stream_copy/sample_batch.h"

#include <algorithm>
#include <chrono>

namespace media {
namespace {

// The most taken in one refill: what the sinks hold, so that a demuxer faster than the reader
// is not read on into memory.
constexpr size_t kBatch = 64;
// A waiting reader is woken once this many have come (or the stream ended): fewer than the
// sink holds, so the demuxer is still reading on when it is.
constexpr size_t kWakeAt = kBatch / 2;
// A batch is waited for no longer than this; the reader then takes what there is.
constexpr auto kBatchWait = std::chrono::milliseconds(10);

/// The sink's sample as one of our own: the sink fills its one sample object anew for each
/// packet, and sets new caps on it in place, which it cannot while a reader still holds it.
GstRef<GstSample> Own(GstSample* pulled) {
    GstRef<GstSample> own = GstRef<GstSample>::Adopt(gst_sample_copy(pulled));
    gst_sample_unref(pulled);
    return own;
}

}  // namespace

void SampleBatch::Watch(GstElement* appsink) {
    GstPad* pad = gst_element_get_static_pad(appsink, "sink");
    if (!pad) return;
    gst_pad_add_probe(
        pad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                        GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        OnItem, this, nullptr);
    gst_object_unref(pad);
    watched_ = true;
}

GstPadProbeReturn SampleBatch::OnItem(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* me = static_cast<SampleBatch*>(self);
    std::lock_guard lock(me->mutex_);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        ++me->queued_;
    } else if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        me->queued_ += gst_buffer_list_length(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    } else {
        const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
        if (type == GST_EVENT_FLUSH_STOP) me->queued_ = 0, me->ended_ = false;  // the sink emptied
        if (type == GST_EVENT_EOS) me->ended_ = true;
    }
    if (me->waiting_ && (me->queued_ >= kWakeAt || me->ended_)) me->arrived_.notify_one();
    return GST_PAD_PROBE_OK;
}

void SampleBatch::WaitForBatch() {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    arrived_.wait_for(lock, kBatchWait, [this] { return queued_ >= kWakeAt || ended_; });
    waiting_ = false;
}

GstSample* SampleBatch::Take(GstAppSink* sink, GstClockTime timeout) {
    if (held_.empty()) {
        if (watched_) WaitForBatch();
        GstSample* first = gst_app_sink_try_pull_sample(sink, timeout);
        if (!first) return nullptr;
        held_.push_back(Own(first));
        while (held_.size() < kBatch) {
            GstSample* more = gst_app_sink_try_pull_sample(sink, 0);
            if (!more) break;
            held_.push_back(Own(more));
        }
        std::lock_guard lock(mutex_);
        queued_ -= std::min(queued_, held_.size());
    }
    GstSample* next = held_.front().Detach();
    held_.pop_front();
    return next;
}

}  // namespace media
