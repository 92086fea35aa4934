// Reading back a saved clip with ffmpeg/ffprobe: the frame index pictured in every frame, the
// picture size and rate, and the length and start of the sound.
#pragma once

#include <string>
#include <vector>

namespace render_test {

struct SavedFile {
    std::string video_codec, audio_codec;
    int width = 0, height = 0;
    std::string frame_rate;    // "25/1"
    std::string pixel_format;  // "bgr24"
    double video_start_s = -1, audio_start_s = -1;
    double video_length_s = -1, audio_length_s = -1;
    int audio_rate = 0, audio_channels = 0;
    std::vector<double> beeps;  // where each beep after silence starts, in seconds
    std::vector<int> frames;    // the index pictured by each frame, -1 where none reads
};

/// What ffprobe and ffmpeg read from `path`; frames are decoded at `width` x `height` as
/// given by the file.
SavedFile ReadSavedFile(const std::string& path);

/// first, first + 1, ..., first + count - 1.
std::vector<int> FrameRun(int first, int count);

}  // namespace render_test
