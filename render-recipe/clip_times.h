// The times of the saved clip, from the slider's selection and the frame rate.
#pragma once

#include <cstdint>

struct ClipTimes {
    double start = 0;   // seconds into the source
    double length = 0;  // seconds on the timeline
    double stop = 0;    // end of the source range, never equal to the start
};

/// Start and length are frames / rate (15 frames a second when the rate is not above 0); the
/// stop is start + length, made 1.0 when it is 0 and start + 1.0 when it equals the start.
ClipTimes ClipTimesOf(int32_t sel_start, int32_t sel_length, double frame_rate);

/// The progress bar's maximum after showing `value`: raised by 10 while within 10 of it.
float NextProgressMax(float max, float value);
