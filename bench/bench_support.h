// What the benchmarks share: the 60 s movie they cut, medians and their own path. Child processes
// start with SpawnQuiet from movie_maker.h.
#pragma once

#include <string>
#include <vector>

/// A 60 s, 640 x 480, 25 fps MPEG-4 movie with MP3 sound, made by ffmpeg once and cached.
const std::string& BenchMovie();

/// The middle value (the upper one of an even count), 0 for none.
double Median(std::vector<double> values);

/// The running benchmark program's own path, to start itself as a child.
std::string SelfPath();
