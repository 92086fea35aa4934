// Position bar arithmetic: bar positions to frames and back, marker snapping and drag limits.
#pragma once

#include <cstdint>
#include <optional>

/// Markers are drawn on the bar width less this margin; the end marker never passes it.
inline constexpr double kMarkerMarginTwips = 140.0;
/// The selection bar starts this far right of the start marker's left edge.
inline constexpr double kSelectionBarOffsetTwips = 30.0;

/// The frame nearest to frame_count x x / bar_width (halves to even), for a position x read
/// against the whole bar width. Not clamped to 0..frame_count. Empty when bar_width is 0 or the
/// result does not fit a signed 32-bit integer.
std::optional<int32_t> FrameAtPosition(double x_twips, double bar_width_twips, int32_t frame_count);

/// The left edge at which a marker for frame k is drawn: (bar_width - 140) / frame_count x k.
/// Empty when frame_count is 0.
std::optional<double> MarkerPosition(int32_t frame, double bar_width_twips, int32_t frame_count);

/// The position whose frame is exactly `frame`: bar_width x frame / frame_count, as the apply
/// commands pass it to the marker routines. Empty when frame_count is 0.
std::optional<double> PositionOfFrame(int32_t frame, double bar_width_twips, int32_t frame_count);

/// Where a marker lands after being put at x: the frame under x, and the left edge it snaps to.
struct MarkerSnap {
    std::optional<int32_t> frame;  ///< frame under x; empty when it cannot be computed
    double left_twips = 0.0;       ///< snapped left edge of the marker
};

/// Start marker put at x: snaps to the position of the frame under x, never left of 0. When the
/// frame's position cannot be computed (no frames), the marker stays at x (still at least 0).
MarkerSnap SnapStartMarker(double x_twips, double bar_width_twips, int32_t frame_count);

/// End marker put at x: snaps to the position of the frame under x, never right of
/// bar_width - 140. When the frame's position cannot be computed, the marker stays at x.
MarkerSnap SnapEndMarker(double x_twips, double bar_width_twips, int32_t frame_count);

/// The start frame a dragged start marker dropped at x applies: the frame under x, kept within
/// 0 and the end frame, so a drop never carries the start past the end. Empty when the frame
/// under x cannot be computed.
std::optional<int32_t> DroppedStartFrame(double x_twips, double bar_width_twips,
                                         int32_t frame_count, int32_t end_frame);

/// The end frame a dragged end marker dropped at x applies: the frame under x, kept within the
/// start frame and frame_count, so a drop never carries the end before the start.
std::optional<int32_t> DroppedEndFrame(double x_twips, double bar_width_twips, int32_t frame_count,
                                       int32_t start_frame);

/// Left edge of the selection bar for a start marker at start_left.
double SelectionBarLeft(double start_marker_left_twips);

/// Width of the selection bar from its left edge to the end marker; 0 when the start marker
/// stands right of the end marker (a tick click can do that).
double SelectionBarWidth(double end_marker_left_twips, double selection_bar_left_twips);

/// Left edge of the start marker's drag image for the mouse at p (marker left + offset inside it):
/// p kept within 0..window_width, but never closer than tick_space to the end marker.
double StartDragLeft(double p_twips, double end_marker_left_twips, int32_t tick_space_twips,
                     double window_width_twips);

/// Left edge of the end marker's drag image for the mouse at p: p kept within 0..window_width,
/// but never closer than tick_space to the start marker.
double EndDragLeft(double p_twips, double start_marker_left_twips, int32_t tick_space_twips,
                   double window_width_twips);
