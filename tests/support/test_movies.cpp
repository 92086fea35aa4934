// The catalogue of test movies: how each is made and what it is known to hold.
#include "test_movies.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

#include "movie_maker.h"

namespace {

// Bump when a recipe changes, so that stale cached files are not reused.
constexpr const char* kVersion = "v3";

// One encoder thread (libav's default, said outright): the output is the same on every machine.
constexpr const char* kMsMpeg4 = "avenc_msmpeg4 bitrate=800000 threads=1";
constexpr const char* kMp3 = "lamemp3enc";
// Bytes of the Avi movie that Truncated keeps: the file ends inside its stream headers.
constexpr size_t kTruncatedBytes = 300;
constexpr size_t kRandomBytes = 64 * 1024;

struct Entry {
    std::string name;
    std::string extension;
    MovieFacts facts;
    PatternMovieRecipe recipe;  // unused for the files that are not encoded
    FfmpegMovieRecipe ffmpeg;   // used when it names output options
};

using SK = StreamKind;

PatternMovieRecipe Recipe(int w, int h, int fps_num, int fps_den, int frames, const char* venc,
                          const char* aenc, const char* mux, bool audio_first = false) {
    // The values are matched by position, so they must follow the field order of
    // PatternMovieRecipe. A null encoder becomes an empty string, which means no such stream.
    return {w, h, fps_num, fps_den, frames, venc ? venc : "", aenc ? aenc : "", mux, audio_first};
}

// Derived from the recipe, not measured from the file. Without a video encoder the size, rate and
// frame count keep their no-video defaults even if the recipe gives them, as AudioOnly does with
// 50 frames.
MovieFacts Facts(std::vector<StreamKind> streams, const PatternMovieRecipe& r) {
    MovieFacts f;
    f.streams = std::move(streams);
    if (!r.video_encoder.empty()) {
        f.width = r.width, f.height = r.height;
        f.fps_num = r.fps_num, f.fps_den = r.fps_den, f.frames = r.frames;
    }
    return f;
}

// Built once, on the first call, without making a file. The map is not changed afterwards, so
// references handed out by Find and TestMovieFacts stay valid.
const std::map<TestMovie, Entry>& Catalogue() {
    static const std::map<TestMovie, Entry> entries = [] {
        std::map<TestMovie, Entry> m;
        auto add = [&m](TestMovie k, std::string name, std::string ext,
                        std::vector<StreamKind> streams, PatternMovieRecipe r) {
            MovieFacts f = Facts(std::move(streams), r);
            m[k] = Entry{std::move(name), std::move(ext), f, std::move(r), {}};
        };
        add(TestMovie::Avi, "Avi", ".avi", {SK::Video, SK::Audio},
            Recipe(160, 120, 25, 1, 75, kMsMpeg4, kMp3, "avimux"));
        add(TestMovie::VideoOnly, "VideoOnly", ".avi", {SK::Video},
            Recipe(128, 96, 25, 1, 50, kMsMpeg4, nullptr, "avimux"));
        // The swap asked for by audio_first works on files written with bigfile=false. The streams
        // are listed as they stand after it.
        add(TestMovie::AudioFirst, "AudioFirst", ".avi", {SK::Audio, SK::Video},
            Recipe(176, 144, 25, 1, 50, kMsMpeg4, kMp3, "avimux bigfile=false", true));
        add(TestMovie::AudioOnly, "AudioOnly", ".avi", {SK::Audio},
            Recipe(0, 0, 25, 1, 50, nullptr, kMp3, "avimux"));
        // The frame count only sets the sound's length here: 50 / 25 = 2 s. Facts does not fill
        // sound_s, so it is set once add has stored the entry.
        m[TestMovie::AudioOnly].facts.sound_s = 2.0;
        add(TestMovie::Mpeg, "Mpeg", ".mpg", {SK::Video, SK::Audio},
            Recipe(320, 240, 25, 1, 50, "mpeg2enc ! mpegvideoparse", "lamemp3enc ! mpegaudioparse",
                   "avmux_mpeg"));
        add(TestMovie::Ntsc, "Ntsc", ".avi", {SK::Video},
            Recipe(64, 48, 30000, 1001, 60, kMsMpeg4, nullptr, "avimux"));
        // An entry added here needs at least one output option; with none, MadeWithFfmpeg would
        // send it to the GStreamer route. sound_s is filled only without video, so a movie with
        // both keeps 0.
        auto add_ffmpeg = [&m](TestMovie k, std::string name, std::string ext,
                               std::vector<StreamKind> streams, FfmpegMovieRecipe r) {
            MovieFacts f;
            f.streams = std::move(streams);
            if (r.width > 0) {
                f.width = r.width, f.height = r.height;
                f.fps_num = r.fps, f.frames = r.frames, f.dropped = r.dropped;
            } else {
                f.sound_s = r.audio_s;
            }
            m[k] = Entry{std::move(name), std::move(ext), f, {}, std::move(r)};
        };
        // ffmpeg's program stream muxer starts the clock about half a second in.
        const FfmpegMovieRecipe program_stream = {
            352,
            288,
            25,
            150,
            {},
            6.0,
            {"-map", "0:a", "-map", "1:v", "-c:a", "mp2", "-b:a", "128k", "-c:v", "mpeg1video",
             "-q:v", "3", "-f", "mpeg"}};
        FfmpegMovieRecipe small_packets = program_stream;
        // end() - 2 is the start of the closing -f mpeg pair, so the insertion does not split an
        // option from its value. It changes a copy because MpegUntimedEnd needs the default packet
        // size.
        small_packets.output_args.insert(small_packets.output_args.end() - 2,
                                         {"-packetsize", "512"});
        add_ffmpeg(TestMovie::MpegStartOffset, "MpegStartOffset", ".mpg", {SK::Audio, SK::Video},
                   small_packets);
        add_ffmpeg(TestMovie::MpegUntimedEnd, "MpegUntimedEnd", ".mpg", {SK::Audio, SK::Video},
                   program_stream);
        // Set by hand because it follows from how the muxer packs frames; a change of picture
        // size, rate or quality needs it checked again.
        m[TestMovie::MpegUntimedEnd].facts.untimed_end = 2;
        add_ffmpeg(TestMovie::MpegBFrames, "MpegBFrames", ".mpg", {SK::Audio, SK::Video},
                   {352,
                    288,
                    25,
                    100,
                    {},
                    4.0,
                    {"-map", "0:a", "-map", "1:v", "-c:a", "mp2", "-b:a", "128k", "-c:v",
                     "mpeg2video", "-bf", "2", "-g", "12", "-q:v", "3", "-f", "mpeg"}});
        add_ffmpeg(TestMovie::DroppedFrames, "DroppedFrames", ".avi", {SK::Video},
                   {160, 120, 25, 50, {1, 30}, 0, {"-c:v", "msmpeg4", "-q:v", "3", "-f", "avi"}});
        add_ffmpeg(TestMovie::Mp3, "Mp3", ".mp3", {SK::Audio},
                   {0,
                    0,
                    25,
                    0,
                    {},
                    3.0,
                    {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-f", "mp3"}});
        // These three have no encoder in their recipe, so Facts reports no video despite the
        // recipe's default 160 x 120. MakeTestMovie writes them in branches of their own.
        add(TestMovie::Empty, "Empty", ".avi", {}, {});
        add(TestMovie::Truncated, "Truncated", ".avi", {}, {});
        add(TestMovie::RandomBytes, "RandomBytes", ".avi", {}, {});
        add(TestMovie::Long, "Long", ".avi", {SK::Video},
            Recipe(32, 32, 25, 1, 40000, kMsMpeg4, nullptr, "avimux"));
        return m;
    }();
    return entries;
}

// A new TestMovie value needs a catalogue entry, or every lookup of it throws here.
const Entry& Find(TestMovie movie) {
    auto it = Catalogue().find(movie);
    if (it == Catalogue().end()) throw std::invalid_argument("unknown test movie");
    return it->second;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

// The source comes through the cache even when MakeTestMovie is called directly. A source shorter
// than 300 bytes fails instead of giving a shorter file.
bool MakeTruncated(const std::string& path) {
    std::ifstream in(TestMoviePath(TestMovie::Avi), std::ios::binary);
    std::string head(kTruncatedBytes, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    return in.gcount() == std::streamsize(head.size()) && WriteBytes(path, head);
}

bool MakeRandomBytes(const std::string& path) {
    // The standard fixes this generator's sequence for a given seed, so the bytes are the same on
    // every platform; a library distribution would not promise that. A new seed needs a new
    // kVersion.
    std::mt19937 random(20240611);
    std::string bytes(kRandomBytes, '\0');
    for (char& c : bytes) c = char(random() & 0xFF);
    return WriteBytes(path, bytes);
}

}  // namespace

bool MakeTestMovie(TestMovie movie, const std::string& path) {
    const Entry& e = Find(movie);
    // The first three kinds must be caught before the default branch, since their recipes name
    // neither encoder nor muxer and could not be encoded.
    switch (movie) {
        case TestMovie::Empty:
            return WriteBytes(path, "");
        case TestMovie::Truncated:
            return MakeTruncated(path);
        case TestMovie::RandomBytes:
            return MakeRandomBytes(path);
        default:
            return MadeWithFfmpeg(movie) ? MakeFfmpegPatternMovie(e.ffmpeg, path)
                                         : MakePatternMovie(e.recipe, path);
    }
}

bool MadeWithFfmpeg(TestMovie movie) { return !Find(movie).ffmpeg.output_args.empty(); }

std::string TestMoviePath(TestMovie movie) {
    const Entry& e = Find(movie);
    // Gives names such as Avi-v3.avi, so a new kVersion makes each movie afresh and leaves the old
    // files unused.
    return CachedFile(e.name + "-" + kVersion + e.extension,
                      [movie](const std::string& p) { return MakeTestMovie(movie, p); });
}

const MovieFacts& TestMovieFacts(TestMovie movie) { return Find(movie).facts; }

const std::vector<TestMovie>& AllTestMovies() {
    static const std::vector<TestMovie> all = [] {
        std::vector<TestMovie> v;
        // The map is walked in enum order, so tables of cases keep a stable order.
        for (const auto& [kind, entry] : Catalogue())
            if (kind != TestMovie::Long) v.push_back(kind);  // see its note in the header
        return v;
    }();
    return all;
}

std::string TestMovieName(TestMovie movie) { return Find(movie).name; }
