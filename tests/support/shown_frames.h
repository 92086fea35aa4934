// The pictures the media detector (the window's panels) shows for a run of frame numbers.
#pragma once

#include <string>
#include <vector>

/// The frame index pictured in each of the frames [first, first + count) of `movie` at `rate`
/// frames a second, as the detector grabs them; -1 where no index is read; empty when the
/// detector cannot open the movie.
std::vector<int> ShownFrames(const std::string& movie, int first, int count, double rate);
