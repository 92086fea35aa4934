// Channel levels of a captured WAV file.
#include "wav_levels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Measures the level of each channel in a captured 16-bit stereo WAV file, and builds the sink
// description that captures one. ReadChannelLevels loads the file, walks its chunks from byte 12
// and passes each channel's sum of squares to Decibels. The format chunk must come before the
// data, which is refused until 16-bit stereo PCM has been seen.
uint32_t Le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

double Decibels(double sum_squares, long count) {
    // The logarithm of 0 is minus infinity, so silence gets a finite floor.
    if (count == 0 || sum_squares == 0) return -200;
    // A constant amplitude of 16384 gives 20 * log10(0.5), about -6 dB.
    return 20 * std::log10(std::sqrt(sum_squares / count) / 32768.0);
}

}  // namespace

std::optional<ChannelLevels> ReadChannelLevels(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return std::nullopt;
    size_t at = 12;
    bool stereo16 = false;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        size_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && at + 24 <= bytes.size())
            stereo16 = Le16(chunk + 8) == 1 && Le16(chunk + 10) == 2 && Le16(chunk + 22) == 16;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!stereo16) return std::nullopt;
            // A header not rewritten at the end reads 0: the data runs to the end of the file.
            size_t end = size && at + 8 + size <= bytes.size() ? at + 8 + size : bytes.size();
            double left = 0, right = 0;
            long frames = 0;
            for (size_t p = at + 8; p + 4 <= end; p += 4, ++frames) {
                double l = int16_t(Le16(bytes.data() + p)), r = int16_t(Le16(bytes.data() + p + 2));
                left += l * l;
                right += r * r;
            }
            if (frames == 0) return std::nullopt;
            return ChannelLevels{Decibels(left, frames), Decibels(right, frames), frames};
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

std::string WavCaptureRenderer(const std::string& path) {
    return "audioconvert ! audio/x-raw,format=S16LE,channels=2 ! wavenc ! filesink location=\"" +
           path + "\"";
}
