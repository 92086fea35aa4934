// Making media files for tests and benchmarks: a shared cache folder and GStreamer encodes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

/// The cache folder: $QV_TEST_MOVIES, else a folder under the build tree; created on demand.
std::string TestMovieFolder();

/// Path of `name` in the cache folder. When the file is missing, `make` writes it to a
/// temporary path beside it, which is then renamed into place, so concurrent makers never see
/// half a file. Throws std::runtime_error when `make` returns false.
std::string CachedFile(const std::string& name,
                       const std::function<bool(const std::string&)>& make);

/// Runs a gst-launch style pipeline to its end, writing to `path` through the element named
/// "sink" (a filesink). Fails on an error or after `timeout_s`.
bool RunLaunchLine(const std::string& description, const std::string& path, int timeout_s = 120);

/// What MakePatternMovie writes.
struct PatternMovieRecipe {
    int width = 160;
    int height = 120;
    int fps_num = 25;
    int fps_den = 1;
    int frames = 50;
    std::string
        video_encoder;  ///< Launch fragment, e.g. "avenc_msmpeg4 bitrate=800000"; empty: no video.
    std::string audio_encoder;  ///< Launch fragment, e.g. "lamemp3enc"; empty: no audio.
    std::string muxer;          ///< e.g. "avimux".
    bool audio_first = false;   ///< AVI only: put the audio stream before the video stream.
};

/// Starts a program (no shell, searched on PATH) with its output discarded; -1 when it cannot.
pid_t SpawnQuiet(const std::vector<std::string>& argv);

/// Runs a program (no shell), its output discarded; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& argv);

/// What MakeFfmpegPatternMovie writes: the frame-number pictures, fed to ffmpeg as raw RGB.
struct FfmpegMovieRecipe {
    int width = 0;  ///< 0: no video input
    int height = 0;
    int fps = 25;
    int frames = 0;
    std::vector<int> dropped;  ///< Frames given no timestamp of their own (left out).
    double audio_s = 0;        ///< Length of a sine tone, the first input (input 0); 0: none.
    std::vector<std::string> output_args;  ///< Maps, codecs and muxer, before the path.
    int fps_den = 1;                       ///< The rate is fps / fps_den.
    int audio_rate = 44100;
    bool beeps = false;  ///< Sound: a 50 ms beep at each whole second, silence between.
};

/// Writes `recipe` with ffmpeg. The video input is ffmpeg's last input.
bool MakeFfmpegPatternMovie(const FfmpegMovieRecipe& recipe, const std::string& path);

/// Swaps the two streams of an AVI file written by avimux with bigfile=false.
bool PutSecondAviStreamFirst(const std::string& path);

/// Encodes the frame-number picture (see test_movies.h) and a sine tone into `path`.
bool MakePatternMovie(const PatternMovieRecipe& recipe, const std::string& path);
