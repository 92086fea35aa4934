// Small movies as other tools write them, with a keyframe every 12 frames (every frame for the
// intra-only ones), for the stream copy tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace copy_test {

struct CopyMovie {
    const char* name;
    const char* extension;
    std::vector<std::string> codec;  ///< ffmpeg's output arguments: codec and muxer
    bool intra_only = false;
    bool headers_apart = false;  ///< stream headers only in the container's codec data
};

inline constexpr int kFrames = 60;
inline constexpr int kRate = 25;
inline constexpr int kKeyInterval = 12;

extern const CopyMovie kMjpeg, kMpeg4, kMpeg4GlobalHeader, kMpeg4BFrames, kMsMpeg4, kH264, kH264BFrames, kMp4H264,
    kMp4H264BFrames, kWebmVp8;

/// The movie, made with ffmpeg (176 x 144, 25 fps, 60 frames of the frame-number picture) on
/// first use.
std::string CopyMoviePath(const CopyMovie& movie);

/// The frames decoding can start from, as ffprobe decodes them (in showing order).
std::vector<int64_t> KnownKeyframes(const CopyMovie& movie);

/// stdout of a shell command.
std::string Capture(const std::string& command);

}  // namespace copy_test
