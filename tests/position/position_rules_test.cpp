// Tests of the position bar arithmetic: frames under positions, marker snapping, drag limits.
#include "source/position_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr double kBar = 8955;  // the position bar's width in the window as laid out

TEST(PositionRulesTest, ReadsFramesAgainstTheWholeBar) {
    struct Case {
        double x, width;
        int32_t frames;
        std::optional<int32_t> frame;
    };
    const std::vector<Case> cases = {
        {8815, kBar, 1000, 984},                   // end marker at its place for frame 1000
        {kBar, kBar, 1000, 1000},                  // dropped at the bar's right end
        {4407.5, kBar, 1000, 492},                 // start marker at its place for frame 500
        {kBar * 0.75, kBar, 40000, 30000},         // past the 16-bit range on the way
        {9000, kBar, 1000, 1005},                  // right of the bar: not clamped here
        {100, 1000, 5, 0},                         // .5 goes to even
        {300, 1000, 5, 2},                         // 1.5
        {500, 1000, 5, 2},                         // 2.5
        {700, 1000, 5, 4},                         // 3.5
        {1234, kBar, 0, 0},                        // no frames: everything is frame 0
        {kBar, kBar, INT32_MAX, INT32_MAX},        // the full 32-bit range
        {kBar / 2, kBar, 2000000001, 1000000000},  // 1000000000.5 to even
        {-kBar, kBar, INT32_MAX, -INT32_MAX},
        {2 * kBar, kBar, 2000000000, std::nullopt},  // 4e9 does not fit
        {100, 0, 1000, std::nullopt},                // no bar width
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameAtPosition(c.x, c.width, c.frames), c.frame)
            << "x " << c.x << " width " << c.width << " frames " << c.frames;
    }
}

TEST(PositionRulesTest, DrawsMarkersOnTheBarLessItsMargin) {
    EXPECT_DOUBLE_EQ(*MarkerPosition(1000, kBar, 1000), 8815);
    EXPECT_DOUBLE_EQ(*MarkerPosition(500, kBar, 1000), 4407.5);
    EXPECT_NEAR(*MarkerPosition(984, kBar, 1000), 8673.96, 1e-9);
    EXPECT_DOUBLE_EQ(*MarkerPosition(0, kBar, 1000), 0);
    EXPECT_EQ(MarkerPosition(0, kBar, 0), std::nullopt);
    EXPECT_EQ(PositionOfFrame(5, kBar, 0), std::nullopt);
}

// An applied frame is passed on as bar width x frame / frame count; reading it back must give
// the very same frame, or a typed start or end would shift.
TEST(PositionRulesTest, AppliedFramesReadBackUnchanged) {
    struct Bar {
        double width;
        int32_t frames;
    };
    for (const Bar bar : {Bar{kBar, 1}, Bar{kBar, 1000}, Bar{kBar, 40000}, Bar{4455, 99999},
                          Bar{8910, 7}, Bar{kBar, INT32_MAX}}) {
        const int32_t stride = bar.frames > 100000 ? bar.frames / 9973 : 1;
        for (int64_t k = 0; k <= bar.frames; k += stride) {
            const auto frame = static_cast<int32_t>(k);
            const auto x = PositionOfFrame(frame, bar.width, bar.frames);
            ASSERT_TRUE(x.has_value());
            ASSERT_EQ(FrameAtPosition(*x, bar.width, bar.frames), frame)
                << "width " << bar.width << " frames " << bar.frames;
        }
    }
}

TEST(PositionRulesTest, SnapsMarkersToTheFrameUnderThem) {
    struct Case {
        bool end_marker;
        double x, width;
        int32_t frames;
        std::optional<int32_t> frame;
        double left;
    };
    const std::vector<Case> cases = {
        {true, kBar, kBar, 1000, 1000, 8815},       // typed 1000 / dropped at the right end
        {true, 8815, kBar, 1000, 984, 8673.96},     // released in place: pulled towards 0
        {true, 9500, kBar, 1000, 1061, 8815},       // dropped right of the bar: held at W - 140
        {false, 4477.5, kBar, 1000, 500, 4407.5},   // start applied as 500
        {false, 4407.5, kBar, 1000, 492, 4336.98},  // then released in place
        {false, kBar * 0.75, kBar, 40000, 30000, 6611.25},
        {false, -10, kBar, 1000, -1, 0},  // never left of the bar
        {false, 300, kBar, 0, 0, 300},    // no frames: the marker stays where put
        {false, -5, kBar, 0, 0, 0},
        {true, 9000, kBar, 0, 0, 8815},
    };
    for (const Case& c : cases) {
        const MarkerSnap snap = c.end_marker ? SnapEndMarker(c.x, c.width, c.frames)
                                             : SnapStartMarker(c.x, c.width, c.frames);
        EXPECT_EQ(snap.frame, c.frame) << (c.end_marker ? "end" : "start") << " at " << c.x;
        EXPECT_NEAR(snap.left_twips, c.left, 1e-9)
            << (c.end_marker ? "end" : "start") << " at " << c.x;
    }
}

TEST(PositionRulesTest, KeepsDragImagesOneTickFromTheOtherMarker) {
    const double window = 9360;
    // Start marker dragged towards an end marker at 8815, ticks 75 apart.
    EXPECT_DOUBLE_EQ(StartDragLeft(4000, 8815, 75, window), 4000);
    EXPECT_DOUBLE_EQ(StartDragLeft(8739, 8815, 75, window), 8739);
    EXPECT_DOUBLE_EQ(StartDragLeft(8740, 8815, 75, window), 8740);
    EXPECT_DOUBLE_EQ(StartDragLeft(9100, 8815, 75, window), 8740);
    EXPECT_DOUBLE_EQ(StartDragLeft(-30, 8815, 75, window), 0);
    // End marker dragged towards a start marker at 1000.
    EXPECT_DOUBLE_EQ(EndDragLeft(5000, 1000, 75, window), 5000);
    EXPECT_DOUBLE_EQ(EndDragLeft(1076, 1000, 75, window), 1076);
    EXPECT_DOUBLE_EQ(EndDragLeft(1075, 1000, 75, window), 1075);
    EXPECT_DOUBLE_EQ(EndDragLeft(200, 1000, 75, window), 1075);
    EXPECT_DOUBLE_EQ(EndDragLeft(9000, 1000, 75, window), 9000);  // past the bar: allowed
    EXPECT_DOUBLE_EQ(EndDragLeft(12000, 1000, 75, window), window);
}

// A dropped marker applies the frame under it, but never one past the other end.
TEST(PositionRulesTest, DroppedMarkersStopAtTheOtherEnd) {
    const double bar = 9195;  // as laid out: the end marker stands at 9055
    struct Case {
        bool end_marker;
        double x;
        int32_t frames, other_end;
        std::optional<int32_t> frame;
    };
    const std::vector<Case> cases = {
        {true, 9055, 75, 75, 75},       // start = end = 75, end released in place (74 under it)
        {true, 9055, 75, 10, 74},       // the same with the start well before it
        {true, 9055, 40000, 0, 39391},  // released in place: pulled towards 0
        {true, 9107.3625, 40000, 39900, 39900},  // dragged to its limit beside a start at 39900
        {true, 9500, 1000, 0, 1000},             // right of the bar: the last frame
        {true, 100, 1000, 0, 11},
        {true, 100, 1000, 500, 500},
        {true, 100, 1000, 800, 800},  // a tick click had left the start past the end
        {true, 100, 0, 0, 0},         // no frames
        {false, 9055, 75, 70, 70},    // start dropped past an end at 70
        {false, 4000, 75, 70, 33},
        {false, -50, 75, 70, 0},
        {false, 100, 1000, 1000, 11},
        {false, 100, 1000, 0, 0},                      // end at 0: the start stays there too
        {true, 2 * bar, 2000000000, 0, std::nullopt},  // the frame under x does not fit
    };
    for (const Case& c : cases) {
        const auto frame = c.end_marker ? DroppedEndFrame(c.x, bar, c.frames, c.other_end)
                                        : DroppedStartFrame(c.x, bar, c.frames, c.other_end);
        EXPECT_EQ(frame, c.frame) << (c.end_marker ? "end" : "start") << " at " << c.x << " of "
                                  << c.frames << " frames, other end " << c.other_end;
    }
}

TEST(PositionRulesTest, SelectionBarSpansFromStartToEndMarker) {
    EXPECT_DOUBLE_EQ(SelectionBarLeft(4407.5), 4437.5);
    EXPECT_DOUBLE_EQ(SelectionBarWidth(8815, 4437.5), 4377.5);
    // A tick click can put the start marker right of the end marker: no bar, not a negative one.
    EXPECT_DOUBLE_EQ(SelectionBarWidth(1000, SelectionBarLeft(5000)), 0);
}

}  // namespace
