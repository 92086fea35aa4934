// Small movies as other tools write them, with a keyframe every 12 frames (every frame for the
// intra-only ones), for the stream copy tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace copy_test {

inline constexpr int kFrames = 60;
inline constexpr int kRate = 25;
inline constexpr int kKeyInterval = 12;

struct CopyMovie {
    const char* name;
    const char* extension;
    std::vector<std::string> codec;  ///< ffmpeg's output arguments: codec and muxer
    bool intra_only = false;
    /// Stream headers only in the container's codec data, unlike those of our encoder's.
    bool headers_apart = false;
    double sound_s = 0;  ///< a sine tone as the first input, for maps in `codec`
    int frames = kFrames;
};

// 120 frames, a keyframe every 100: a head long enough to be made in stretches.
extern const CopyMovie kMpeg4LongGop, kMpeg4BFramesLongGop, kMsMpeg4LongGop, kH264LongGop;

extern const CopyMovie kMpeg2, kMpeg1Ps, kMpeg2Ps, kMpeg2AviBFrames, kMpeg1AviBFrames,
    kMpeg1PsBFrames, kMpeg2Ts, kMpeg1Ts, kMpeg2AviClosedGop, kMpeg1AviClosedGop, kMpeg2Mkv, kMjpeg,
    kMpeg4, kMpeg4GlobalHeader, kMpeg4BFrames, kMsMpeg4, kMsMpeg4Sound, kMpeg4Sound, kH264,
    kH264BFrames, kH264OpenGop, kMp4H264, kMp4H264BFrames, kMp4H264Aac, kWebmVp8;

/// The movie, made with ffmpeg (176 x 144, 25 fps, its frames of the frame-number picture) on
/// first use.
std::string CopyMoviePath(const CopyMovie& movie);

/// The frames decoding can start from, by the times ffprobe gives the decoded frames.
std::vector<int64_t> KnownKeyframes(const CopyMovie& movie);

/// The picture types of the movie's frames in showing order ('I', 'P', 'B'), as ffprobe reads
/// them.
std::string PictureTypes(const std::string& path);

/// ffprobe's name of the first video stream's codec.
std::string CodecOf(const std::string& path);

/// True for MPEG-1 video in AVI, whose first frame ffmpeg times a frame before the rest (in
/// the files it writes itself too): it learns only from the pictures after it that they can be
/// held back.
bool TimesFirstFrameEarly(const std::string& path);

/// stdout of a shell command.
std::string Capture(const std::string& command);

}  // namespace copy_test
