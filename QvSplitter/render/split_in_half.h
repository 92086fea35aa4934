// "Half": sets the selection to the first or the second half of the movie.
#pragma once

#include <cstdint>

class frmSplitter;

/// Asks which half, then makes frames 0..M or M..N the selection (N frames, M = N / 2 with
/// halves to even); Cancel leaves the selection as it was.
void SplitInHalf(frmSplitter& f);

/// The middle frame M of N frames.
int32_t MiddleFrame(int32_t frame_count);
