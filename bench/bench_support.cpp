// What the benchmarks share: their movie, medians and their own path.
#include "bench_support.h"

#include <unistd.h>

#include <algorithm>

#include "movie_maker.h"

const std::string& BenchMovie() {
    // Set up on the first call only; later calls return a reference to the same string.
    static const std::string path =
        CachedFile("bench-640x480-mpeg4-mp3-60s-v1.avi", [](const std::string& p) {
            // The -g 250 spacing is what puts batch_bench.cpp's frame 251 on a keyframe and frame
            // 375 between two.
            return RunProgram(
                {"ffmpeg", "-v",    "error", "-y",
                 "-f",     "lavfi", "-i",    "testsrc=size=640x480:rate=25:duration=60",
                 "-f",     "lavfi", "-i",    "sine=frequency=440:sample_rate=44100:duration=60",
                 "-ac",    "2",     "-c:v",  "mpeg4",
                 "-b:v",   "2M",    "-g",    "250",
                 "-bf",    "0",     "-c:a",  "libmp3lame",
                 "-f",     "avi",   p});
        });
    return path;
}

double Median(std::vector<double> values) {
    // Sorts the by-value copy, so the caller's samples keep their order.
    std::sort(values.begin(), values.end());
    // Four values give index 2, the third smallest.
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string SelfPath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating zero, so n sets the length; failure (-1) gives an empty string.
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}
