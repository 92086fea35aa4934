// Test movies made with GStreamer at test time, the frame-number picture they carry, and a
// small BMP reader to check grabbed frames against it.
//
// Each movie is made once and cached in the folder named by QV_TEST_MOVIES (or a folder under
// the build tree); parallel test processes share the cache safely (atomic rename).
//
// Every video frame shows a 4 x 4 grid of flat cells. The top row holds red, green, blue and
// white, left to right, so a picture that is upside down or has red and blue swapped does not
// decode. The twelve cells below hold the frame index in binary (bit 0 at the second row's
// left, row by row; white is 1, black is 0). Flat cells survive lossy coding and stretching.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TestMovie {
    Avi,         ///< MS-MPEG-4 v3 video + MP3 audio in AVI, 160 x 120, 25 fps, 75 frames.
    VideoOnly,   ///< MS-MPEG-4 v3 video alone in AVI, 128 x 96, 25 fps, 50 frames.
    AudioFirst,  ///< AVI whose first stream is MP3 audio, second MS-MPEG-4 v3 video, 176 x 144.
    AudioOnly,   ///< AVI holding one MP3 audio stream, 2 s.
    /// MPEG program stream (.mpg): MPEG-1 video + MP3 audio, 320 x 240, 25 fps, 50 frames.
    /// Its length is estimated from timestamps and reads about 2.04 s, not 2 s.
    Mpeg,
    Ntsc,  ///< MS-MPEG-4 v3 video alone in AVI, 64 x 48, 30000/1001 fps, 60 frames.
    /// MPEG-1 program stream written by ffmpeg: MP2 sound first, then MPEG-1 video, 352 x 288,
    /// 25 fps, 150 frames (6 s). Its timestamps start about 0.5 s in, the sound's a little
    /// before the video's, and the container's own length estimate is short of 6 s. Small
    /// packets: every frame starts a packet, so every frame carries its timestamp.
    MpegStartOffset,
    /// The same pictures and sound in the muxer's usual 2 KiB packets, which hold several
    /// frames each; only the first frame in a packet carries a timestamp, and the last two
    /// frames carry none (ffprobe gives the video 5.92 s).
    MpegUntimedEnd,
    /// MPEG-2 program stream (ffmpeg) with two B-frames between reference frames, a keyframe
    /// every 12 frames, 352 x 288, 25 fps, 100 frames, MP2 sound first. Frames are stored out of
    /// their showing order and some carry no timestamp, among them keyframes and some of the last
    /// ones: right after a seek the decoder would show such a keyframe at its decoding time.
    MpegBFrames,
    /// MS-MPEG-4 v3 video alone in AVI (ffmpeg), 160 x 120, 25 fps, 50 frames, of which frames
    /// 1 and 30 are empty chunks (dropped frames): they show the picture before them.
    DroppedFrames,
    Mp3,          ///< MPEG-1 layer 3 audio alone, a .mp3 file without a length header, 3 s.
    Empty,        ///< A .avi file of 0 bytes.
    Truncated,    ///< The Avi movie cut short inside its headers: no readable stream.
    RandomBytes,  ///< 64 KiB of fixed pseudo-random bytes named .avi.
    /// MS-MPEG-4 v3 video alone in AVI, 32 x 32, 25 fps, 40000 frames (26 min 40 s). The
    /// picture's number wraps after 4095, so it is left out of AllTestMovies.
    Long,
};

enum class StreamKind { Video, Audio };

/// What a test movie is known to hold.
struct MovieFacts {
    std::vector<StreamKind> streams;  ///< In container order; empty for the unreadable files.
    int width = 0;                    ///< Picture size; 0 without video.
    int height = 0;
    int fps_num = 0;  ///< Frame rate as a fraction; 0/1 without video.
    int fps_den = 1;
    int frames = 0;            ///< Number of video frames.
    std::vector<int> dropped;  ///< Frames without a picture of their own, ascending.
    int untimed_end = 0;       ///< Frames at the end that carry no timestamp of their own.
    double sound_s = 0;        ///< Length of the sound of a file without video.

    double FrameRate() const { return fps_num ? double(fps_num) / fps_den : 0.0; }
    /// Length of the video stream in seconds (frames / rate).
    double VideoLength_s() const { return fps_num ? double(frames) * fps_den / fps_num : 0.0; }
    bool HasVideo() const { return width > 0; }
    /// The index in the picture of frame k: k, or for a dropped frame the one before it.
    int PictureOf(int k) const {
        for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
            if (*it == k) --k;
        return k;
    }
};

/// Path of the movie, made on first use; throws std::runtime_error when it cannot be made.
std::string TestMoviePath(TestMovie movie);

/// Makes the movie afresh at `path`, bypassing the cache; false when it cannot be made.
bool MakeTestMovie(TestMovie movie, const std::string& path);

/// Whether the movie is written by ffmpeg (a separate program) rather than in-process.
bool MadeWithFfmpeg(TestMovie movie);

/// The facts of a movie (no file is made).
const MovieFacts& TestMovieFacts(TestMovie movie);

/// Every kind, for tables of cases.
const std::vector<TestMovie>& AllTestMovies();

/// Short name of a kind, usable in test names ("Avi", "AudioFirst", ...).
std::string TestMovieName(TestMovie movie);

/// Draws frame `index` (0 to 4095) into top-down RGB pixels.
void DrawFramePicture(int index, uint8_t* rgb, int width, int height, int stride);

/// The frame index shown by a top-down RGB picture, or -1 when the picture does not hold one
/// (wrong colours, upside down, smeared cells).
int FrameIndexInPicture(const uint8_t* rgb, int width, int height, int stride);

/// A decoded BMP: top-down RGB, 3 bytes a pixel, rows of width * 3 bytes.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;  ///< As the file states it.
    bool bottom_up = false;  ///< Row order stored in the file.
    std::vector<uint8_t> rgb;
};

/// Reads an uncompressed 24-bit BMP; nullopt for anything else or a damaged file.
std::optional<Bitmap> ReadBmp(const std::string& path);

/// FrameIndexInPicture over a whole bitmap.
int FrameIndexInBitmap(const Bitmap& bitmap);
