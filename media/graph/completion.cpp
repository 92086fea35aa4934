// Waiting for a pipeline to finish: the end of its stream or an error, read from its bus.
#include "media/graph/completion.h"

#include "media/gst_support.h"

std::optional<LONG> WaitForEnd(GstElement* pipeline, LONG timeout_ms) {
    GstRef<GstBus> bus = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline));
    GstClockTime wait = timeout_ms < 0 ? GST_CLOCK_TIME_NONE : timeout_ms * GST_MSECOND;
    GstRef<GstMessage> message = GstRef<GstMessage>::Adopt(gst_bus_timed_pop_filtered(
        bus.Get(), wait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    if (!message) return std::nullopt;
    return GST_MESSAGE_TYPE(message.Get()) == GST_MESSAGE_EOS ? EC_COMPLETE : EC_ERRORABORT;
}
