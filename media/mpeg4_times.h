// When MPEG-4 Part 2 pictures show, read from the pictures themselves. AVI keeps no
// presentation times, only the order frames are stored in: avidemux stamps each frame with its
// place in that order, and for a stream with B-frames it stamps just the keyframes, which are
// stored ahead of the B-frames shown before them and so carry a time a frame or two early. Each
// picture's header (VOP) says where in its second it shows, in ticks of the resolution its
// layer header (VOL) gives; with the stored place that fixes the picture's time. Header only,
// so the rules are tested on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace mpeg4 {

/// Reads bits from the front, most significant first; reads past the end give zeros and set
/// `overrun`.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t Read(int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++bit_) {
            const size_t byte = bit_ / 8;
            overrun |= byte >= size_;
            const uint32_t b = byte < size_ ? (data_[byte] >> (7 - bit_ % 8)) & 1 : 0;
            value = value << 1 | b;
        }
        return value;
    }
    bool overrun = false;

private:
    const uint8_t* data_;
    size_t size_;
    size_t bit_ = 0;
};

/// The data after the first start code 00 00 01 `code` (for `code` >= 0x20 and < 0x30: any
/// video object layer code), or nothing.
inline std::optional<size_t> After(const uint8_t* data, size_t size, uint8_t code) {
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const uint8_t c = data[i + 3];
        if (c == code || (code == 0x20 && c >= 0x20 && c < 0x30)) return i + 4;
    }
    return std::nullopt;
}

/// What a video object layer header says before its time resolution.
struct LayerStart {
    uint32_t verid = 1;  ///< video_object_layer_verid
    uint32_t shape = 0;  ///< 0: rectangular
};

/// Reads a video object layer header from its start through the marker before its time
/// resolution; nothing without that marker.
template <class Bits>
std::optional<LayerStart> ReadLayerToResolution(Bits& r) {
    r.Read(1 + 8);  // random_accessible_vol, video_object_type_indication
    uint32_t verid = 1;
    if (r.Read(1)) verid = r.Read(4), r.Read(3);  // is_object_layer_identifier: verid, priority
    if (r.Read(4) == 15) r.Read(16);              // aspect_ratio_info: extended par
    if (r.Read(1)) {                              // vol_control_parameters
        r.Read(2 + 1);                            // chroma_format, low_delay
        if (r.Read(1)) r.Read(79);                // vbv_parameters
    }
    const uint32_t shape = r.Read(2);
    if (shape == 3 && verid != 1) r.Read(4);  // grayscale: shape extension
    if (!r.Read(1)) return std::nullopt;      // marker
    return LayerStart{verid, shape};
}

/// Ticks a second of the pictures' times, from a video object layer header in `data`.
inline std::optional<uint32_t> TimeResolution(const uint8_t* data, size_t size) {
    const std::optional<size_t> at = After(data, size, 0x20);
    if (!at) return std::nullopt;
    BitReader r(data + *at, size - *at);
    if (!ReadLayerToResolution(r)) return std::nullopt;
    const uint32_t resolution = r.Read(16);
    if (r.overrun || resolution == 0) return std::nullopt;
    return resolution;
}

/// Bits of vop_time_increment: enough for resolution - 1, at least one.
inline int IncrementBits(uint32_t resolution) {
    int bits = 1;
    while (bits < 16 && (1u << bits) < resolution) ++bits;
    return bits;
}

/// Whether the first picture (VOP) in `data` is a B-picture.
inline bool IsBPicture(const uint8_t* data, size_t size) {
    const std::optional<size_t> at = After(data, size, 0xB6);
    if (!at) return false;
    BitReader r(data + *at, size - *at);
    return r.Read(2) == 2 && !r.overrun;  // vop_coding_type
}

/// Where in its second the first picture (VOP) in `data` shows, in ticks; nothing without one.
inline std::optional<uint32_t> TimeInSecond(const uint8_t* data, size_t size, uint32_t resolution) {
    const std::optional<size_t> at = After(data, size, 0xB6);
    if (!at) return std::nullopt;
    BitReader r(data + *at, size - *at);
    r.Read(2);                                   // vop_coding_type
    for (int n = 0; r.Read(1) && n < 64; ++n) {  // modulo_time_base: whole seconds since
    }
    if (!r.Read(1)) return std::nullopt;  // marker
    const uint32_t increment = r.Read(IncrementBits(resolution));
    if (r.overrun || increment >= resolution) return std::nullopt;
    return increment;
}

/// The showing time, in ticks, of a picture stored at `stored` ticks whose time in its second
/// is `in_second` (`offset` is how far the stream's own clock stands from the stored order):
/// the time with that place in its second nearest the stored one. Reordering moves a picture
/// by a few frames, far less than half a second.
inline int64_t ShowTick(int64_t stored, uint32_t in_second, uint32_t offset, uint32_t resolution) {
    const int64_t r = resolution;
    int64_t shift = ((int64_t(in_second) - int64_t(offset) - stored) % r + r) % r;
    if (shift >= (r + 1) / 2) shift -= r;
    return stored + shift;
}

}  // namespace mpeg4
