// Direct stream copy of sound: the stored packets of a clip's range written by avimux, read back
// with ffprobe and ffmpeg.
#include "media/stream_copy/sound_copy.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/process_temp_folder.h"
#include "media/gst_support.h"
#include "movie_maker.h"
#include "saved_file.h"

namespace {

constexpr double kFrame = 1.0 / 25;  // the pictures' rate in every movie here
constexpr double kMovieS = 4.0;

// Made on first use and kept until the process ends. The copies of all tests share this folder, so
// each needs a file name of its own.
const ProcessTempFolder& Temp() {
    static ProcessTempFolder folder("sound-copy-test-");
    return folder;
}

// Collects the output by length and not as a C string, because StoredPcm reads raw samples through
// it and those contain zero bytes.
std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Empty lines are dropped, so the number of lines from ffprobe equals the number of packets.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

/// A movie of 4 s of numbered pictures at 25 frames a second with a beep at each whole second.
struct SoundMovie {
    const char* name;
    const char* extension;
    std::vector<std::string> output_args;  // codecs and muxer
    int audio_rate;
    const char* codec;  // as ffprobe names the stored sound
    double audio_s = kMovieS;
};

std::string MoviePath(const SoundMovie& m) {
    return CachedFile(
        std::string("sound-copy-") + m.name + m.extension, [&m](const std::string& path) {
            FfmpegMovieRecipe r;
            r.width = 160, r.height = 120, r.fps = 25;
            // 4 s at 25 frames a second make 100 pictures, numbered 0 to 99.
            r.frames = int(kMovieS * r.fps);
            r.audio_s = m.audio_s, r.audio_rate = m.audio_rate, r.beeps = true;
            // The beeps are input 0 and the pictures input 1. Mapping them in this order makes
            // video the first stream of the file, and the movie's own codec and muxer arguments
            // follow.
            r.output_args = {"-map", "1:v", "-map", "0:a"};
            r.output_args.insert(r.output_args.end(), m.output_args.begin(), m.output_args.end());
            return MakeFfmpegPatternMovie(r, path);
        });
}

const SoundMovie kAviMp3{
    "AviMp3",
    ".avi",
    {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "libmp3lame", "-b:a", "128k", "-f", "avi"},
    44100,
    "mp3"};
const SoundMovie kMpegMp2{
    "MpegMp2",
    ".mpg",
    {"-c:v", "mpeg1video", "-q:v", "5", "-c:a", "mp2", "-b:a", "192k", "-f", "mpeg"},
    48000,
    "mp2"};
// A transport stream counts its times from its own zero, some 1.4 s before the first picture.
const SoundMovie kTsMp2{
    "TsMp2",
    ".ts",
    {"-c:v", "mpeg2video", "-q:v", "5", "-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"},
    48000,
    "mp2"};
const SoundMovie kMkvAc3{
    "MkvAc3",
    ".mkv",
    {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "ac3", "-b:a", "192k", "-f", "matroska"},
    48000,
    "ac3"};
const SoundMovie kAviPcm{
    "AviPcm48k",
    ".avi",
    {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "pcm_s16le", "-ac", "2", "-f", "avi"},
    48000,
    "pcm_s16le"};
const SoundMovie kMovPcm{"MovPcm48k",
                         ".mov",
                         {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "pcm_s16le", "-f", "mov"},
                         48000,
                         "pcm_s16le"};
const SoundMovie kAviPcm8{"AviPcm8",
                          ".avi",
                          {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "pcm_u8", "-f", "avi"},
                          22050,
                          "pcm_u8"};
// Two channels of three bytes make a sample frame of 6 bytes, the one size here that is not a
// power of two.
const SoundMovie kAviPcm24{
    "AviPcm24",
    ".avi",
    {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "pcm_s24le", "-ac", "2", "-f", "avi"},
    48000,
    "pcm_s24le"};
// AAC serves the refusal test alone; it is in neither list of formats that are copied.
const SoundMovie kMp4Aac{
    "Mp4Aac", ".mp4", {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "aac", "-f", "mp4"}, 44100, "aac"};
// Two seconds of sound under four seconds of pictures.
const SoundMovie kAviShortMp3{
    "AviShortMp3", ".avi", {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "libmp3lame", "-f", "avi"},
    44100,         "mp3",  2.0};
const SoundMovie kAviShortPcm{
    "AviShortPcm", ".avi",      {"-c:v", "mjpeg", "-q:v", "5", "-c:a", "pcm_s16le", "-f", "avi"},
    48000,         "pcm_s16le", 2.0};

/// Runs `src ! avimux ! filesink` to its end; the error text, empty when it went through.
std::string WriteAvi(GstElement* src, const std::string& path) {
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    g_object_set(sink, "location", path.c_str(), nullptr);
    // The bin takes over the floating references, so the pipeline owns src from here and the
    // caller must not release it. Elements also have to share a bin before they can be linked.
    gst_bin_add_many(GST_BIN(pipeline), src, mux, sink, nullptr);
    std::string error;
    if (!gst_element_link_many(src, mux, sink, nullptr)) error = "not linked";
    if (error.empty()) {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        // A guard against a hang, not a measure of speed.
        GstMessage* msg = gst_bus_timed_pop_filtered(
            bus, 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        // No message means the 120 seconds ran out with neither an end nor an error.
        if (!msg) {
            error = "no end";
        } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
            GError* e = nullptr;
            gst_message_parse_error(msg, &e, nullptr);
            error = e ? e->message : "error";
            // Accepts a null error too, so it needs no check of its own.
            g_clear_error(&e);
        }
        if (msg) gst_message_unref(msg);
        gst_object_unref(bus);
    }
    // Every path comes through here, a failed link included: elements must be back in the NULL
    // state before their last reference goes, and this also makes filesink close the file before
    // anyone reads it.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return error;
}

// The starting values are ones a good copy never ends with, so a field that was not filled in
// makes a check fail. The path stays empty when no source could be made.
struct SoundCopy {
    HRESULT result = E_FAIL;
    long packets = -1;
    std::string path;
};

/// Copies the sound of frames [first, first + count) of `movie` into an AVI file of its own.
SoundCopy CopySound(const std::string& movie, int first, int count, const std::string& name) {
    EXPECT_TRUE(EnsureGstreamer());
    SoundCopy copy;
    media::ClipPlan clip{movie, 0, count * kFrame, first * kFrame, (first + count) * kFrame};
    media::PictureFactsCache pictures;
    auto tally = std::make_shared<media::SoundCopyTally>();
    GstElement* src = media::MakeSoundCopySource(clip, pictures, &copy.result, tally);
    if (!src) return copy;
    // What the copy is asked for before it has played: its range read through.
    EXPECT_EQ(media::CountSoundPackets(clip, pictures, &copy.packets), S_OK) << name;
    copy.path = Temp().Path(name + ".avi");
    const std::string error = WriteAvi(src, copy.path);
    EXPECT_EQ(error, "") << name;
    EXPECT_TRUE(tally->ended) << name;
    EXPECT_EQ(tally->packets, copy.packets) << name;
    return copy;
}

std::vector<std::string> PacketHashes(const std::string& path) {
    std::vector<std::string> hashes =
        Lines(Capture("ffprobe -v error -select_streams a:0 -show_data_hash MD5 "
                      "-show_entries packet=data_hash -of csv=p=0 '" +
                      path + "' 2>/dev/null"));
    // A packet with side data (a transport stream's, now and then) has an empty field first.
    for (std::string& hash : hashes) hash.erase(0, hash.find("MD5:"));
    return hashes;
}

/// ffmpeg's complaints while decoding the whole file; empty when it decodes cleanly.
std::string DecodeErrors(const std::string& path) {
    // The null muxer writes no data, and 2>&1 moves the messages into the captured output, so the
    // returned text is made of messages alone.
    return Capture("ffmpeg -v error -nostdin -i '" + path + "' -f null - 2>&1");
}

/// Where the source's beeps lie from its first picture, within [from_s, to_s), moved to
/// start at from_s.
std::vector<double> BeepsBetween(const std::string& movie, double from_s, double to_s) {
    const render_test::SavedFile source = render_test::ReadSavedFile(movie);
    std::vector<double> beeps;
    for (double beep : source.beeps) {
        // Beeps are timed from the start of the sound. Adding the sound's start and taking off the
        // picture's puts them on the clock that frame numbers use.
        const double at = beep + source.audio_start_s - source.video_start_s;
        // For 1.28 to 3.32 s, beeps at 2 and 3 s come out as 0.72 and 1.72. A beep exactly at to_s
        // is left out, as the frame there is no longer in the range.
        if (at >= from_s && at < to_s) beeps.push_back(at - from_s);
    }
    return beeps;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double within,
                const std::string& what) {
    // Stops before the loop when the sizes differ, since the loop indexes both lists by the length
    // of the first.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], within) << what << i;
}

// ---- Compressed sound -------------------------------------------------------------------------

class CompressedSoundCopyTest : public ::testing::TestWithParam<SoundMovie> {};

struct FrameRange {
    int first, count;
};

// From the start, and frames 32 to 82 (1.28 s to 3.32 s, across the beeps at 2 s and 3 s).
constexpr FrameRange kRanges[] = {{0, 30}, {32, 51}};

void ExpectCopiedPackets(const SoundMovie& m, FrameRange range) {
    const std::string movie = MoviePath(m);
    const int first = range.first, count = range.count;
    const std::string what = std::string(m.name) + " from " + std::to_string(first);
    const SoundCopy copy = CopySound(movie, first, count, what);
    ASSERT_EQ(copy.result, S_OK) << what;
    const render_test::SavedFile saved = render_test::ReadSavedFile(copy.path);
    EXPECT_EQ(saved.audio_codec, m.codec);
    EXPECT_EQ(saved.audio_rate, m.audio_rate);
    EXPECT_NEAR(saved.audio_length_s, count * kFrame, kFrame);
    ExpectNear(saved.beeps, BeepsBetween(movie, first * kFrame, (first + count) * kFrame), kFrame,
               what + ", beep ");
    EXPECT_EQ(DecodeErrors(copy.path), "");

    // The packets are the source's own, one run of them, as many as the source said.
    const std::vector<std::string> stored = PacketHashes(movie), copied = PacketHashes(copy.path);
    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(long(copied.size()), copy.packets);
    EXPECT_NE(std::search(stored.begin(), stored.end(), copied.begin(), copied.end()), stored.end())
        << what;
}

TEST_P(CompressedSoundCopyTest, CopiesTheStoredPacketsOfTheRange) {
    std::string reason;
    EXPECT_TRUE(media::CanCopySound(MoviePath(GetParam()), &reason)) << reason;
    for (FrameRange range : kRanges) ExpectCopiedPackets(GetParam(), range);
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedSoundCopyTest,
                         ::testing::Values(kAviMp3, kMpegMp2, kTsMp2, kMkvAc3),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- PCM ----------------------------------------------------------------------------------------

/// The decoded sound of `path` in its own sample format, from its first sample.
std::string StoredPcm(const std::string& path, const char* codec) {
    const std::string format = std::string(codec).substr(4);  // "pcm_s16le" -> "s16le"
    // Raw output has no header, so byte 0 is the first sample and offsets can be worked out from
    // sample numbers.
    return Capture("ffmpeg -v error -nostdin -i '" + path + "' -map 0:a:0 -f " + format +
                   " - 2>/dev/null");
}

class PcmSoundCopyTest : public ::testing::TestWithParam<SoundMovie> {};

// PCM can be cut at any sample, so this asks for the exact bytes of the range, where the
// compressed formats get a tolerance of one frame.
TEST_P(PcmSoundCopyTest, TrimsToTheSampleInTheSourcesFormat) {
    const SoundMovie& m = GetParam();
    const std::string movie = MoviePath(m);
    std::string reason;
    EXPECT_TRUE(media::CanCopySound(movie, &reason)) << reason;
    const int first = 32, count = 51;
    const SoundCopy copy = CopySound(movie, first, count, m.name);
    ASSERT_EQ(copy.result, S_OK);
    const render_test::SavedFile saved = render_test::ReadSavedFile(copy.path);
    EXPECT_EQ(saved.audio_codec, m.codec);
    EXPECT_EQ(saved.audio_rate, m.audio_rate);
    EXPECT_EQ(DecodeErrors(copy.path), "");

    // Exactly the source's samples of the range.
    const std::string source = StoredPcm(movie, m.codec), copied = StoredPcm(copy.path, m.codec);
    // Derives the bytes per sample frame from the data: 4 s at 48000 Hz are 192000 sample frames,
    // so 768000 bytes give 4. A source that decoded to nothing gives 0 and stops at the next
    // check.
    const size_t frame_bytes = source.size() / size_t(std::llround(m.audio_s * m.audio_rate));
    ASSERT_GT(frame_bytes, 0u);
    // Both ends are rounded from the start of the movie, not from the length, so neighbouring
    // ranges meet without a gap or an overlap. At 48000 Hz, frames 32 and 83 fall on samples 61440
    // and 159360.
    const size_t from = size_t(std::llround(first * kFrame * m.audio_rate)) * frame_bytes;
    const size_t to = size_t(std::llround((first + count) * kFrame * m.audio_rate)) * frame_bytes;
    ASSERT_EQ(copied.size(), to - from);
    // Compared as a plain truth value, so a mismatch does not print the samples, which are 587520
    // bytes for the 24-bit movie.
    EXPECT_TRUE(copied == source.substr(from, to - from));
    EXPECT_GT(copy.packets, 0);
    // Two samples of tolerance, about 42 microseconds at 48000 Hz, since the cut is exact.
    ExpectNear(saved.beeps, BeepsBetween(movie, first * kFrame, (first + count) * kFrame),
               1.0 / m.audio_rate * 2, "beep ");
}

INSTANTIATE_TEST_SUITE_P(Formats, PcmSoundCopyTest,
                         ::testing::Values(kAviPcm, kMovPcm, kAviPcm8, kAviPcm24),
                         [](const auto& info) { return std::string(info.param.name); });

// Sound half a second behind the pictures (an edit list puts it there).
TEST(SoundCopyTest, PcmThatStartsAfterTheRangeKeepsItsPlace) {
    const std::string movie = CachedFile("sound-copy-MovPcmLate.mov", [](const std::string& path) {
        const std::string source = MoviePath(kMovPcm);
        return RunProgram({"ffmpeg",     "-v",  "error", "-nostdin", "-y",   "-i",  source,
                           "-itsoffset", "0.5", "-i",    source,     "-map", "0:v", "-map",
                           "1:a",        "-c",  "copy",  "-f",       "mov",  path});
    });
    const int count = 50;
    const SoundCopy copy = CopySound(movie, 0, count, "late");
    ASSERT_EQ(copy.result, S_OK);
    const std::string copied = StoredPcm(copy.path, kMovPcm.codec);
    const size_t frame_bytes = 2, late = kMovPcm.audio_rate / 2;  // 16-bit mono
    ASSERT_EQ(copied.size(), size_t(count * kFrame * kMovPcm.audio_rate) * frame_bytes);
    EXPECT_EQ(copied.substr(0, late * frame_bytes), std::string(late * frame_bytes, '\0'));
    EXPECT_TRUE(copied.substr(late * frame_bytes) ==
                StoredPcm(movie, kMovPcm.codec).substr(0, copied.size() - late * frame_bytes));
}

// ---- Sound that does not fill the range, and sound that cannot be copied ------------------------

struct ShortCase {
    SoundMovie movie;
    int first, count;
    double length_s;  // of the copy
};

class ShortSoundCopyTest : public ::testing::TestWithParam<ShortCase> {};

// The copy ends where the stored sound does; a range wholly past it gives a stream without
// packets, and the file is still whole.
TEST_P(ShortSoundCopyTest, EndsWithTheStoredSound) {
    const ShortCase& c = GetParam();
    const std::string movie = MoviePath(c.movie);
    const SoundCopy copy =
        CopySound(movie, c.first, c.count, std::string(c.movie.name) + std::to_string(c.first));
    // Running out of sound is no error: even a range with none at all has to report S_OK.
    ASSERT_EQ(copy.result, S_OK);
    const render_test::SavedFile saved = render_test::ReadSavedFile(copy.path);
    EXPECT_EQ(saved.audio_codec, c.movie.codec);
    EXPECT_EQ(DecodeErrors(copy.path), "");
    EXPECT_EQ(long(PacketHashes(copy.path).size()), copy.packets);
    // Zero is written as a literal in the cases, so the exact comparison holds. It marks a range
    // past the sound, which has no length or beeps to measure.
    if (c.length_s == 0) {
        EXPECT_EQ(copy.packets, 0);
        return;
    }
    EXPECT_NEAR(saved.audio_length_s, c.length_s, kFrame);
    ExpectNear(saved.beeps, BeepsBetween(movie, c.first * kFrame, (c.first + c.count) * kFrame),
               kFrame, "beep ");
}

INSTANTIATE_TEST_SUITE_P(Ranges, ShortSoundCopyTest,
                         ::testing::Values(ShortCase{kAviShortMp3, 32, 51, 2.0 - 32 * kFrame},
                                           ShortCase{kAviShortPcm, 32, 51, 2.0 - 32 * kFrame},
                                           ShortCase{kAviShortMp3, 60, 30, 0},
                                           ShortCase{kAviShortPcm, 60, 30, 0}),
                         [](const auto& info) {
                             return std::string(info.param.movie.name) + "From" +
                                    std::to_string(info.param.first);
                         });

// The question asked beforehand and the copy itself must agree: CanCopySound gives the reason as
// text, and the copy is refused with a type error before any file is named.
TEST(SoundCopyTest, RefusesSoundAviCannotHoldAsItIs) {
    const std::string movie = MoviePath(kMp4Aac);
    std::string reason;
    EXPECT_FALSE(media::CanCopySound(movie, &reason));
    EXPECT_EQ(reason, "this movie's sound (AAC) is re-encoded: AVI cannot hold it as it is");
    const SoundCopy copy = CopySound(movie, 0, 25, "aac");
    EXPECT_EQ(copy.result, VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(copy.path, "");
}

TEST(SoundCopyTest, SaysWhenThereIsNoSoundToCopy) {
    const std::string silent = CachedFile("sound-copy-silent.avi", [](const std::string& path) {
        FfmpegMovieRecipe r;
        r.width = 160, r.height = 120, r.frames = 25;
        // There is only one input here, so no maps are needed.
        r.output_args = {"-c:v", "mjpeg", "-f", "avi"};
        return MakeFfmpegPatternMovie(r, path);
    });
    std::string reason;
    EXPECT_FALSE(media::CanCopySound(silent, &reason));
    EXPECT_EQ(reason, "this movie has no sound");
    // A movie without sound has its own error code, while the unreadable file below only has to
    // fail in some way.
    EXPECT_EQ(CopySound(silent, 0, 10, "silent").result, E_INVALIDARG);

    const std::string text = Temp().Path("not-a-movie.avi");
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read.
    std::ofstream(text) << "not a movie";
    EXPECT_FALSE(media::CanCopySound(text, &reason));
    EXPECT_EQ(reason, "this movie's sound cannot be read");
    EXPECT_TRUE(FAILED(CopySound(text, 0, 10, "text").result));
}

TEST(SoundCopyTest, RefusesARangeOutsideThePictures) {
    // Frame 200 would start at 8 s, but the movie has 100 frames. Unlike a range that is only past
    // the sound, one past the pictures is an error.
    const SoundCopy copy = CopySound(MoviePath(kAviMp3), 200, 10, "outside");
    EXPECT_EQ(copy.result, E_INVALIDARG);
}

}  // namespace
