// Reads the 16-bit stereo sound a playback graph wrote through "wavenc ! filesink" and
// measures each channel's level.
#pragma once

#include <optional>
#include <string>

struct ChannelLevels {
    double left_db = 0;  ///< RMS level in decibels below full scale; -200 for silence.
    double right_db = 0;
    long frames = 0;
};

/// The levels of a 16-bit stereo WAV file; nullopt when it is not one or holds no sound.
std::optional<ChannelLevels> ReadChannelLevels(const std::string& path);

/// The renderer description that captures the sound into `path` as 16-bit stereo WAV.
std::string WavCaptureRenderer(const std::string& path);
