// Our encoder's MPEG-4 part 2 packets put on a copied stream's clock.
#include "media/stream_copy/mpeg4_retime.h"

#include "media/stream_copy/video_format.h"

namespace media {

// Copies GStreamer buffers into byte vectors for the clock code and wraps the rewritten bytes in
// new buffers.
std::optional<Mpeg4Clock> ClockOf(const std::string& headers, GstBuffer* first_packet) {
    return ClockOf(std::vector<uint8_t>(headers.begin(), headers.end()), BytesOf(first_packet));
}

HRESULT RetimePackets(const Mpeg4Clock& clock, int64_t first,
                      std::vector<GstRef<GstBuffer>>* packets) {
    // One retimer serves the whole run, because it carries the resolution and reference seconds
    // between packets.
    Mpeg4Retimer retimer(clock, first);
    for (GstRef<GstBuffer>& packet : *packets) {
        const auto retimed = retimer.Retime(BytesOf(packet.Get()));
        if (!retimed) return E_FAIL;
        GstBuffer* out = gst_buffer_new_memdup(retimed->data(), retimed->size());
        // Only flags, timestamps and metas come across; the memory stays the rewritten bytes.
        gst_buffer_copy_into(out, packet.Get(), GST_BUFFER_COPY_METADATA, 0, 0);
        packet = GstRef<GstBuffer>::Adopt(out);
    }
    return S_OK;
}

}  // namespace media
