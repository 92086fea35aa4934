// Where the last frame shows, from frames in decoding order as containers stamp them.
#include "media/stream_end.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint64_t kFrame = 40;  // 25 fps, in milliseconds for readability
using Ns = StreamEnd::Ns;

struct Frame {
    Ns pts;
    Ns dts;
};

struct Case {
    const char* name;
    std::vector<Frame> frames;
    Ns last_start;
    bool exact;
};

}  // namespace

TEST(StreamEndTest, PlacesTheLastFrameFromWhatTheFramesCarry) {
    const Ns none;
    const Case cases[] = {
        {"every frame stamped", {{0, 0}, {40, 40}, {80, 80}}, 80, true},
        // A program stream stamps the first frame in each packet; the parser counts the
        // decoding times on from the last stamped one, a frame behind the presentation times.
        {"program stream, last two unstamped",
         {{540, 500}, {none, 540}, {620, 580}, {none, 620}, {none, 660}},
         700,
         true},
        // AVI stamps keyframes; the others have their decoding times, with a gap where frames
        // were left out.
        {"AVI keyframe, then decoding times", {{0, 0}, {none, 40}, {none, 80}}, 80, true},
        {"AVI with dropped frames at the end", {{0, 0}, {none, 40}, {none, 200}}, 200, true},
        // B-frames: the last decoded frame is not the last shown.
        {"reordered, every frame stamped", {{0, 0}, {120, 40}, {40, 80}, {80, 120}}, 120, true},
        {"reordered, some unstamped",
         {{0, 0}, {120, 40}, {40, 80}, {none, 120}},
         120,  // an estimate only: the caller decodes the end instead
         false},
        // The parser may keep the times of reference frames only: the order shows in how long
        // after decoding each is shown.
        {"reordered, only reference frames stamped",
         {{0, 0}, {120, 40}, {none, 80}, {none, 120}},
         200,
         false},
        {"nothing stamped", {{none, none}, {none, none}}, none, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamEnd end;
        for (const Frame& f : c.frames) end.Add(f.pts, f.dts, kFrame);
        EXPECT_EQ(end.last_start(), c.last_start);
        EXPECT_EQ(end.exact(), c.exact);
    }
}
