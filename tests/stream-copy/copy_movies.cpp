/*
 * Puts together the ffmpeg arguments that fix each test movie's codec, container and keyframe
 * spacing, makes the files from them, and reads the files back with ffprobe as the tests'
 * reference. The argument helpers run while the globals below are set up, so no file is touched
 * until CopyMoviePath is called. KnownKeyframes goes through CopyMoviePath and so makes the movie
 * when needed, while PictureTypes and CodecOf take the path of a finished file. The ffprobe
 * readers share Capture, which hands them plain text to cut up.
 */
#include "copy_movies.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "movie_maker.h"

namespace copy_test {
namespace {

// Equal upper and lower limits and a scene change threshold of 0 leave the encoder no choice: 60
// frames get keyframes at 0, 12, 24, 36 and 48. The list is taken by value, so the caller's own
// stays as it was.
std::vector<std::string> Every12(std::vector<std::string> codec, const char* muxer) {
    codec.insert(codec.end(), {"-g", "12", "-keyint_min", "12", "-sc_threshold", "0", "-f", muxer});
    return codec;
}

// Has to stay above the movies that use X264(): globals of one file are set up from top to bottom,
// and their initializers copy this list.
const std::vector<std::string> kX264 = {"-c:v",     "libx264",  "-preset",
                                        "veryfast", "-pix_fmt", "yuv420p"};

// None also means stored order equals showing order. The other two both store two B-frames behind
// a reference and differ only in whether B-frames may reach across a keyframe.
enum class BFrames { None, ClosedGop, OpenGop };

// With B-frames, in a fixed pattern: the encoder's own choice takes none for these pictures.
// In an open GOP the keyframes are I-pictures that the B-frames stored after them, shown
// before them, reach back across.
std::vector<std::string> X264(BFrames b_frames, const char* muxer) {
    std::vector<std::string> codec = kX264;
    if (b_frames == BFrames::None)
        codec.insert(codec.end(), {"-bf", "0"});
    else
        codec.insert(codec.end(),
                     {"-bf", "2", "-x264-params",
                      b_frames == BFrames::OpenGop ? "b-adapt=0:open-gop=1" : "b-adapt=0"});
    return Every12(codec, muxer);
}

/// MPEG-1/2 in AVI with B-frames in closed groups of pictures: each group ends on a P-frame
/// (I B B P B B P B B P B P), so no B-frame reaches back across a keyframe. ffmpeg's scene
/// change detection cannot go with closed groups; strict groups keep them 12 frames long.
std::vector<std::string> ClosedGops(const char* codec) {
    // Written out instead of going through Every12, whose scene change threshold of 0 would clash
    // with the closed groups.
    return {"-c:v",        codec,   "-q:v",          "3",           "-bf", "2",
            "-flags",      "+cgop", "-mpv_flags",    "+strict_gop", "-g",  "12",
            "-keyint_min", "12",    "-sc_threshold", "1000000000",  "-f",  "avi"};
}

}  // namespace

// Needs no keyframe interval, as each JPEG picture stands alone; the final true marks it
// intra_only.
const CopyMovie kMjpeg{"Mjpeg", ".avi", {"-c:v", "mjpeg", "-q:v", "3", "-f", "avi"}, true};
const CopyMovie kMpeg4{"Mpeg4", ".avi", Every12({"-c:v", "mpeg4", "-q:v", "3", "-bf", "0"}, "avi")};
// The global_header flag moves the stream headers into the container's codec data, which the final
// true records as headers_apart. Quarter-pel motion and MPEG quantization are settings those
// headers have to carry.
const CopyMovie kMpeg4GlobalHeader{"Mpeg4GlobalHeader", ".avi",
                                   Every12({"-c:v", "mpeg4", "-q:v", "3", "-bf", "0", "-flags",
                                            "+global_header+qpel", "-mpeg_quant", "1"},
                                           "avi"),
                                   false, true};
const CopyMovie kMpeg4BFrames{"Mpeg4BFrames", ".avi",
                              Every12({"-c:v", "mpeg4", "-q:v", "3", "-bf", "2"}, "avi")};
const CopyMovie kMpeg2{"Mpeg2", ".avi",
                       Every12({"-c:v", "mpeg2video", "-q:v", "3", "-bf", "0"}, "avi")};
// Program streams as ffmpeg writes them: the first picture half a second in; with B-frames, in
// open groups of pictures (the two B-frames stored after each later keyframe show before it).
const CopyMovie kMpeg1Ps{"Mpeg1Ps", ".mpg", Every12({"-c:v", "mpeg1video", "-q:v", "3"}, "mpeg")};
const CopyMovie kMpeg2Ps{"Mpeg2Ps", ".mpg",
                         Every12({"-c:v", "mpeg2video", "-q:v", "3", "-bf", "2"}, "mpeg")};
// The same encoder arguments as kMpeg2Ps, kMpeg2Ts and kMpeg2Mkv: these four differ in the
// container alone.
const CopyMovie kMpeg2AviBFrames{"Mpeg2AviBFrames", ".avi",
                                 Every12({"-c:v", "mpeg2video", "-q:v", "3", "-bf", "2"}, "avi")};
const CopyMovie kMpeg1AviBFrames{"Mpeg1AviBFrames", ".avi",
                                 Every12({"-c:v", "mpeg1video", "-q:v", "3", "-bf", "2"}, "avi")};
const CopyMovie kMpeg1PsBFrames{"Mpeg1PsBFrames", ".mpg",
                                Every12({"-c:v", "mpeg1video", "-q:v", "3", "-bf", "2"}, "mpeg")};
const CopyMovie kMpeg2Ts{"Mpeg2Ts", ".ts",
                         Every12({"-c:v", "mpeg2video", "-q:v", "3", "-bf", "2"}, "mpegts")};
const CopyMovie kMpeg1Ts{"Mpeg1Ts", ".ts", Every12({"-c:v", "mpeg1video", "-q:v", "3"}, "mpegts")};
const CopyMovie kMpeg2AviClosedGop{"Mpeg2AviClosedGop", ".avi", ClosedGops("mpeg2video")};
const CopyMovie kMpeg2Mkv{"Mpeg2Mkv", ".mkv",
                          Every12({"-c:v", "mpeg2video", "-q:v", "3", "-bf", "2"}, "matroska")};
const CopyMovie kMpeg1AviClosedGop{"Mpeg1AviClosedGop", ".avi", ClosedGops("mpeg1video")};
const CopyMovie kMsMpeg4{"MsMpeg4", ".avi", Every12({"-c:v", "msmpeg4", "-q:v", "3"}, "avi")};
// With sound, ffmpeg's AVI writer leaves the second video chunk empty.
std::vector<std::string> WithSound(const char* codec) {
    // Input 0 is the tone and input 1 the pictures, so these maps hold only for a movie that sets
    // sound_s. Mapping the video first makes it the first stream of the file. The 3 seconds of
    // tone used below outlast the pictures, 60 / 25 = 2.4 seconds.
    return Every12({"-map", "1:v", "-map", "0:a", "-c:v", codec, "-q:v", "3", "-c:a", "libmp3lame"},
                   "avi");
}

const CopyMovie kMsMpeg4Sound{"MsMpeg4Sound", ".avi", WithSound("msmpeg4"), false, false, 3.0};
const CopyMovie kMpeg4Sound{"Mpeg4Sound", ".avi", WithSound("mpeg4"), false, false, 3.0};
const CopyMovie kH264{"H264", ".avi", X264(BFrames::None, "avi")};
const CopyMovie kH264BFrames{"H264BFrames", ".avi", X264(BFrames::ClosedGop, "avi")};
const CopyMovie kH264OpenGop{"H264OpenGop", ".avi", X264(BFrames::OpenGop, "avi")};
const CopyMovie kMp4H264{"Mp4H264", ".mp4", X264(BFrames::None, "mp4")};
const CopyMovie kMp4H264BFrames{"Mp4H264BFrames", ".mp4", X264(BFrames::ClosedGop, "mp4")};
const CopyMovie kMp4H264Aac{"Mp4H264Aac",
                            ".mp4",
                            [] {
                                // The maps and the sound codec go in front, so that the list still
                                // ends with the muxer X264() appends.
                                std::vector<std::string> codec = {"-map", "1:v",  "-map",
                                                                  "0:a",  "-c:a", "aac"};
                                for (const std::string& a : X264(BFrames::None, "mp4"))
                                    codec.push_back(a);
                                return codec;
                            }(),
                            false,
                            false,
                            3.0};
// With the 120 frames of the movies below, keyframes fall on 0 and 100 only, which leaves a long
// stretch without one.
std::vector<std::string> Every100(std::vector<std::string> codec) {
    codec.insert(codec.end(),
                 {"-g", "100", "-keyint_min", "100", "-sc_threshold", "0", "-f", "avi"});
    return codec;
}

const CopyMovie kMpeg4LongGop{"Mpeg4LongGop",
                              ".avi",
                              Every100({"-c:v", "mpeg4", "-q:v", "3", "-bf", "0"}),
                              false,
                              false,
                              0,
                              120};
const CopyMovie kMpeg4BFramesLongGop{"Mpeg4BFramesLongGop",
                                     ".avi",
                                     Every100({"-c:v", "mpeg4", "-q:v", "3", "-bf", "2"}),
                                     false,
                                     false,
                                     0,
                                     120};
const CopyMovie kMsMpeg4LongGop{
    "MsMpeg4LongGop", ".avi", Every100({"-c:v", "msmpeg4", "-q:v", "3"}), false, false, 0, 120};
const CopyMovie kH264LongGop{
    "H264LongGop",
    ".avi",
    Every100({"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-bf", "0"}),
    false,
    false,
    0,
    120};
const CopyMovie kWebmVp8{"WebmVp8", ".webm", Every12({"-c:v", "libvpx", "-b:v", "1M"}, "webm")};

// Reads until the command closes its output, then pclose waits for it to end. A pipe that cannot
// be opened gives an empty string. The exit status is not passed on, so callers judge by the text
// alone.
std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string CopyMoviePath(const CopyMovie& movie) {
    // The file name, such as copy-Mpeg4-v3.avi, is made from the movie's name and a version, not
    // from its arguments. After a change to the arguments or the recipe, raise the version, or a
    // file made earlier can still be used.
    return CachedFile(std::string("copy-") + movie.name + "-v3" + movie.extension,
                      [&movie](const std::string& path) {
                          FfmpegMovieRecipe r;
                          r.width = 176, r.height = 144, r.fps = kRate, r.frames = movie.frames;
                          r.output_args = movie.codec;
                          r.audio_s = movie.sound_s;
                          return MakeFfmpegPatternMovie(r, path);
                      });
}

// ffprobe prints a line per decoded frame, so the place of a letter in the result is the frame's
// number in showing order. Empty lines are skipped, as they would shift the letters after them.
std::string PictureTypes(const std::string& path) {
    std::string types;
    std::istringstream lines(
        Capture("ffprobe -v error -select_streams v:0 -show_entries frame=pict_type -of csv=p=0 '" +
                path + "'"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) types.push_back(line[0]);
    return types;
}

std::string CodecOf(const std::string& path) {
    std::string name = Capture(
        "ffprobe -v error -select_streams v:0 -show_entries "
        "stream=codec_name -of csv=p=0 '" +
        path + "'");
    return name.substr(0, name.find_first_of(",\n"));  // side data may follow
}

// The extension is tested first, so ffprobe runs only for AVI files.
bool TimesFirstFrameEarly(const std::string& path) {
    return path.ends_with(".avi") && CodecOf(path) == "mpeg1video";
}

// Frame numbers come from times, not from counting lines: where an empty chunk leaves a gap, the
// frames after it keep their later numbers. In a movie with sound the second keyframe is thus 13,
// not 12.
std::vector<int64_t> KnownKeyframes(const CopyMovie& movie) {
    const std::string path = CopyMoviePath(movie);
    const std::string frames = Capture(
        "ffprobe -v error -select_streams v:0 -show_entries "
        "frame=key_frame,best_effort_timestamp_time"
        " -of csv=p=0 '" +
        path + "'");
    std::vector<std::pair<bool, double>> shown;  // whether a keyframe, and when
    double t = 0;
    std::istringstream lines(frames);
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;  // a frame's side data
        // From "1,0.480000,more" this takes "0.480000". Without a second comma the length comes
        // out huge, and substr stops at the end of the line.
        const std::string time = line.substr(comma + 1, line.find(',', comma + 1) - comma - 1);
        // A frame without a time (the last of a stream with B-frames) follows the one before.
        t = time.empty() || time == "N/A" ? t + 1.0 / kRate : std::atof(time.c_str());
        shown.emplace_back(line[0] == '1', t);
    }
    // The second frame may be needed for the start time below. An ffprobe run that printed nothing
    // ends here too.
    if (shown.size() < 2) return {};
    // The time that counts as frame 0. If the first two frames are timed 0 and 0.08, the second
    // sets it: 0.08 - 0.04 = 0.04.
    const double first =
        TimesFirstFrameEarly(path) ? shown[1].second - 1.0 / kRate : shown[0].second;
    std::vector<int64_t> keys;
    // The first frame is 0 by definition, since its own time may lie before `first`. For the rest,
    // a stream starting at 0.5 with a keyframe at 0.98 gives 0.48 * 25 = 12; rounding absorbs the
    // error of the printed decimals.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].first)
            keys.push_back(i == 0 ? 0 : std::llround((shown[i].second - first) * kRate));
    return keys;
}

}  // namespace copy_test
