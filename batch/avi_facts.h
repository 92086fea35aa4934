// What an AVI file's headers and index say of its video, read without decoding anything: the
// quick check of a file just written, and where a source's keyframes are.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct AviFacts {
    int64_t video_frames = 0;  ///< the video stream header's length
    double video_rate = 0;     ///< frames a second, from the stream header's rate and scale
    double length_s() const { return video_rate > 0 ? double(video_frames) / video_rate : 0; }
    QString error;  ///< set when the file is not a whole AVI file with a video stream
    /// Whether each video chunk of an old-style index is flagged a keyframe; empty without one.
    std::vector<bool> keyframes;
};

/// Reads the RIFF structure of `path`: every top-level chunk must lie inside the file, the
/// header must describe a video stream, and where the file has a single RIFF part with an old
/// style index, the index must hold as many video chunks as the header counts frames.
AviFacts ReadAviFacts(const QString& path);
