#include "media/stream_copy/sample_batch.h"

namespace media {
namespace {

// The most taken in one refill: about what the sinks hold, so that a demuxer faster than the
// reader is not read on into memory.
constexpr size_t kBatch = 64;

/// The sink's sample as one of our own: the sink fills its one sample object anew for each
/// packet, and sets new caps on it in place, which it cannot while a reader still holds it.
GstRef<GstSample> Own(GstSample* pulled) {
    GstRef<GstSample> own = GstRef<GstSample>::Adopt(gst_sample_copy(pulled));
    gst_sample_unref(pulled);
    return own;
}

}  // namespace

GstSample* SampleBatch::Take(GstAppSink* sink, GstClockTime timeout) {
    if (held_.empty()) {
        GstSample* first = gst_app_sink_try_pull_sample(sink, timeout);
        if (!first) return nullptr;
        held_.push_back(Own(first));
        while (held_.size() < kBatch) {
            GstSample* more = gst_app_sink_try_pull_sample(sink, 0);
            if (!more) break;
            held_.push_back(Own(more));
        }
    }
    GstSample* next = held_.front().Detach();
    held_.pop_front();
    return next;
}

}  // namespace media
