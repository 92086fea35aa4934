// Position bar arithmetic: bar positions to frames and back, marker snapping and drag limits.
#include "source/position_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render-recipe/rounding.h"

namespace {

// Converts between twips on the bar and frame numbers with plain functions that keep no state. The
// snap functions find the frame under x with FrameAtPosition, then take the left edge for that
// frame from MarkerPosition, so a marker jumps to a frame's place. The dropped-frame functions
// limit the number against the other end of the selection, and the drag functions keep a moving
// marker one tick space away from its partner.
double KeepWithin(double p, double window_width_twips) {
    if (p < 0) return 0;
    if (p > window_width_twips) return window_width_twips;
    return p;
}

}  // namespace

std::optional<int32_t> FrameAtPosition(double x_twips, double bar_width_twips,
                                       int32_t frame_count) {
    if (bar_width_twips == 0) return std::nullopt;
    return RoundToInt32(static_cast<double>(frame_count) * x_twips / bar_width_twips);
}

std::optional<double> MarkerPosition(int32_t frame, double bar_width_twips, int32_t frame_count) {
    if (frame_count == 0) return std::nullopt;
    // Not the inverse of FrameAtPosition: on a bar of 10140 with 100 frames, frame 50 is drawn at
    // 5000, and reading 5000 back gives 49.3, so frame 49.
    return (bar_width_twips - kMarkerMarginTwips) / frame_count * frame;
}

std::optional<double> PositionOfFrame(int32_t frame, double bar_width_twips, int32_t frame_count) {
    if (frame_count == 0) return std::nullopt;
    // Reads back to the same frame: with the same bar, frame 50 gives 5070, and 100 x 5070 / 10140
    // is 50 again.
    return bar_width_twips * frame / frame_count;
}

MarkerSnap SnapStartMarker(double x_twips, double bar_width_twips, int32_t frame_count) {
    MarkerSnap snap{FrameAtPosition(x_twips, bar_width_twips, frame_count), x_twips};
    if (snap.frame) {
        if (auto pos = MarkerPosition(*snap.frame, bar_width_twips, frame_count)) {
            snap.left_twips = *pos;
        }
    }
    // Written as a negated test so that a NaN position also ends at 0; a plain "less than 0" would
    // let it through.
    if (!(snap.left_twips >= 0)) snap.left_twips = 0;
    return snap;
}

MarkerSnap SnapEndMarker(double x_twips, double bar_width_twips, int32_t frame_count) {
    MarkerSnap snap{FrameAtPosition(x_twips, bar_width_twips, frame_count), x_twips};
    if (snap.frame) {
        if (auto pos = MarkerPosition(*snap.frame, bar_width_twips, frame_count)) {
            snap.left_twips = *pos;
        }
    }
    const double right_most = bar_width_twips - kMarkerMarginTwips;
    // Only the edge is limited: on a bar of 10140 with 100 frames, x = 10241 gives frame 101 and
    // 10100, which is cut to 10000, while snap.frame stays 101.
    if (snap.left_twips > right_most) snap.left_twips = right_most;
    return snap;
}

std::optional<int32_t> DroppedStartFrame(double x_twips, double bar_width_twips,
                                         int32_t frame_count, int32_t end_frame) {
    auto frame = FrameAtPosition(x_twips, bar_width_twips, frame_count);
    if (!frame) return std::nullopt;
    return std::min(std::max(*frame, 0), end_frame);
}

std::optional<int32_t> DroppedEndFrame(double x_twips, double bar_width_twips, int32_t frame_count,
                                       int32_t start_frame) {
    auto frame = FrameAtPosition(x_twips, bar_width_twips, frame_count);
    if (!frame) return std::nullopt;
    return std::max(std::min(*frame, frame_count), start_frame);
}

double SelectionBarLeft(double start_marker_left_twips) {
    return start_marker_left_twips + kSelectionBarOffsetTwips;
}

double SelectionBarWidth(double end_marker_left_twips, double selection_bar_left_twips) {
    const double width = end_marker_left_twips - selection_bar_left_twips;
    // The 30 twips offset counts too: a start marker at 1000 puts the bar's left at 1030, so an
    // end marker at 1020 already gives width 0.
    return width > 0 ? width : 0;
}

double StartDragLeft(double p_twips, double end_marker_left_twips, int32_t tick_space_twips,
                     double window_width_twips) {
    const double limit = end_marker_left_twips - tick_space_twips;
    // With the end marker at 5000 and a tick space of 200 the limit is 4800: p = 4900 gives 4800,
    // and p = -50 gives 0.
    return p_twips < limit ? KeepWithin(p_twips, window_width_twips) : limit;
}

double EndDragLeft(double p_twips, double start_marker_left_twips, int32_t tick_space_twips,
                   double window_width_twips) {
    const double limit = start_marker_left_twips + tick_space_twips;
    return p_twips > limit ? KeepWithin(p_twips, window_width_twips) : limit;
}
