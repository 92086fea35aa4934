// When MPEG-1/2 video pictures show, read from the pictures themselves. Program streams stamp
// only some pictures; for an unstamped one the decoder guesses, and right after a seek, before
// it has seen the stream reorder, it shows a keyframe at its decoding time: a frame or more
// early, and the B-frames after it follow it off by as much. Each picture header holds its
// place in showing order within its group of pictures (the temporal reference); with its place
// in stored order and the decoding time the parser gives every picture, that fixes the time it
// shows. Header only, so the rules are tested on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace mpeg_video {

/// What a parsed buffer (one picture, with any headers before it) holds.
struct Picture {
    bool starts_group = false;        ///< a group-of-pictures header comes before the picture
    uint32_t temporal_reference = 0;  ///< showing order within the group, modulo 1024
};

/// The picture in `data`, when a picture header is in it.
inline std::optional<Picture> ReadPicture(const uint8_t* data, size_t size) {
    Picture picture;
    for (size_t i = 0; i + 5 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (data[i + 3] == 0xB8) picture.starts_group = true;
        if (data[i + 3] == 0x00) {
            picture.temporal_reference = uint32_t(data[i + 4]) << 2 | data[i + 5] >> 6;
            return picture;
        }
    }
    return std::nullopt;
}

/// How many frames after its decoding slot a picture shows: its place in showing order less
/// its place in stored order, both counted within its group (temporal references wrap at 1024).
inline int64_t ShowDelay(uint32_t temporal_reference, uint64_t stored_in_group) {
    const int64_t d = (int64_t(temporal_reference) - int64_t(stored_in_group % 1024)) % 1024;
    return d >= 512 ? d - 1024 : d < -512 ? d + 1024 : d;
}

/// The time a picture shows at, from its decoding time, its delay in frames and the stream's
/// constant lag of showing behind decoding (`lag`, learnt from stamped pictures: a frame where
/// B-frames are stored ahead of time, none otherwise).
inline std::optional<uint64_t> ShowTime(uint64_t decode_ns, int64_t delay, uint64_t frame_ns,
                                        int64_t lag_ns) {
    const int64_t t = int64_t(decode_ns) + delay * int64_t(frame_ns) + lag_ns;
    if (t < 0) return std::nullopt;
    return uint64_t(t);
}

/// The stream's lag, from a picture stamped with both times.
inline int64_t LagOf(uint64_t show_ns, uint64_t decode_ns, int64_t delay, uint64_t frame_ns) {
    return int64_t(show_ns) - int64_t(decode_ns) - delay * int64_t(frame_ns);
}

}  // namespace mpeg_video
