// The saved clip's times and the progress bar's growing maximum.
#include "render-recipe/clip_times.h"

// Turns a frame selection into seconds: start 30 and length 45 at rate 15 give 2 and 3, with the
// stop at 5.
ClipTimes ClipTimesOf(int32_t sel_start, int32_t sel_length, double frame_rate) {
    double rate = frame_rate > 0 ? frame_rate : 15.0;
    ClipTimes t;
    t.start = sel_start / rate;
    t.length = sel_length / rate;
    t.stop = t.start + t.length;
    if (t.stop == 0)
        t.stop = 1.0;
    else if (t.stop == t.start)
        t.stop = t.start + 1.0;
    return t;
}

// One call adds at most 10, so a larger jump can leave the value above the maximum.
float NextProgressMax(float max, float value) { return max < value + 10 ? max + 10 : max; }
