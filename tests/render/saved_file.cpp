// Reads a saved clip back with the independent tools.
#include "saved_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "test_movies.h"

namespace render_test {
namespace {

// Returns all that the command prints, zero bytes included, because each block is appended with
// its length. A command that cannot be started or prints nothing gives an empty string, which the
// callers turn into -1, empty names or empty lists.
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

// Splits "key=value" lines into a map; lines without "=" are skipped and the last line needs no
// line break. When a key repeats, the first value is kept.
std::map<std::string, std::string> Entries(const std::string& text) {
    std::map<std::string, std::string> entries;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        auto eq = line.find('=');
        if (eq != std::string::npos && !entries.count(line.substr(0, eq)))
            entries[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return entries;
}

// Gives -1 for a key that is missing, empty or "N/A", which is how ffprobe writes an unknown
// value.
double Number(const std::map<std::string, std::string>& e, const std::string& key) {
    auto it = e.find(key);
    if (it == e.end() || it->second == "N/A" || it->second.empty()) return -1;
    return std::atof(it->second.c_str());
}

// `stream` is an ffprobe selector such as "v:0", the first video stream. A file without that
// stream gives an empty map.
std::map<std::string, std::string> ProbeStream(const std::string& path, const char* stream) {
    return Entries(
        Capture(std::string("ffprobe -v error -select_streams ") + stream +
                " -show_entries stream=codec_name,width,height,r_frame_rate,pix_fmt,start_time,"
                "duration,sample_rate,channels -of default=noprint_wrappers=1 '" +
                path + "' 2>/dev/null"));
}

// The sound's length as decoded (the header's figure may be missing for PCM).
double DecodedAudioLength(const std::string& path) {
    // Works from packet times. The tail keeps only the last packet's two lines, which matters
    // because Entries keeps the first value of a key. A last packet at 1.16 s lasting 0.04 s gives
    // 1.2 s.
    auto e =
        Entries(Capture("ffprobe -v error -select_streams a:0 -show_entries packet=pts_time,"
                        "duration_time -of default=noprint_wrappers=1 '" +
                        path + "' 2>/dev/null | tail -n 2"));
    double pts = Number(e, "pts_time"), duration = Number(e, "duration_time");
    return pts < 0 ? -1 : pts + std::max(duration, 0.0);
}

// Starts of the beeps in the decoded sound: a loud sample 10 ms or more after the last one (or
// the first loud one).
std::vector<double> BeepStarts(const std::string& path, int rate) {
    std::vector<double> starts;
    if (rate <= 0) return starts;
    const std::string pcm =
        Capture("ffmpeg -v error -i '" + path + "' -map 0:a:0 -ac 1 -f s16le - 2>/dev/null");
    // 10 ms counted in samples: 441 at a rate of 44100.
    const size_t gap = size_t(rate) / 100;
    std::optional<size_t> last_loud;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        // Joins two little-endian bytes. Without the unsigned casts a negative char would spread
        // its sign over the high bits; int16_t then restores the sample's sign, so bytes 0x60 0xF0
        // become -4000, which just counts as loud.
        const int sample = int16_t(uint8_t(pcm[i]) | (uint8_t(pcm[i + 1]) << 8));
        if (std::abs(sample) < 4000) continue;
        if (!last_loud || i / 2 - *last_loud >= gap) starts.push_back(double(i / 2) / rate);
        // Moved on by every loud sample, so the short quiet spots within a tone's waves do not
        // start a new beep.
        last_loud = i / 2;
    }
    return starts;
}

}  // namespace

std::vector<int> FrameRun(int first, int count) {
    std::vector<int> run;
    for (int i = 0; i < count; ++i) run.push_back(first + i);
    return run;
}

SavedFile ReadSavedFile(const std::string& path) {
    SavedFile file;
    auto v = ProbeStream(path, "v:0");
    auto a = ProbeStream(path, "a:0");
    file.video_codec = v.count("codec_name") ? v["codec_name"] : "";
    file.audio_codec = a.count("codec_name") ? a["codec_name"] : "";
    file.width = static_cast<int>(Number(v, "width"));
    file.height = static_cast<int>(Number(v, "height"));
    file.frame_rate = v.count("r_frame_rate") ? v["r_frame_rate"] : "";
    file.pixel_format = v.count("pix_fmt") ? v["pix_fmt"] : "";
    file.video_start_s = Number(v, "start_time");
    file.audio_start_s = Number(a, "start_time");
    file.video_length_s = Number(v, "duration");
    // Without sound the length stays at its default of -1, and the list of beeps stays empty.
    if (!file.audio_codec.empty()) file.audio_length_s = DecodedAudioLength(path);
    file.audio_rate = static_cast<int>(Number(a, "sample_rate"));
    file.audio_channels = static_cast<int>(Number(a, "channels"));
    if (!file.audio_codec.empty()) file.beeps = BeepStarts(path, file.audio_rate);
    // With no readable picture size the output cannot be cut into frames, so the list stays empty.
    if (file.width <= 0 || file.height <= 0) return file;
    // Passthrough hands over each decoded frame once; otherwise ffmpeg might repeat or drop frames
    // to even out the rate, and the frame list would not show what was saved.
    std::string pixels = Capture("ffmpeg -v error -i '" + path +
                                 "' -map 0:v:0 -vsync passthrough -f rawvideo -pix_fmt rgb24 - "
                                 "2>/dev/null");
    // rgb24 takes three bytes a pixel with no padding between rows: 320 x 240 would be 230400
    // bytes. An incomplete frame at the end is left out.
    size_t frame_size = static_cast<size_t>(file.width) * file.height * 3;
    for (size_t at = 0; at + frame_size <= pixels.size(); at += frame_size)
        file.frames.push_back(
            FrameIndexInPicture(reinterpret_cast<const uint8_t*>(pixels.data() + at), file.width,
                                file.height, file.width * 3));
    return file;
}

}  // namespace render_test
