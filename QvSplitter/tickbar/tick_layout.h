// Tick bar arithmetic: how many ticks fit, their spacing, left edges and label numbers.
#pragma once

#include <cstdint>
#include <optional>

/// Width of one tick (and of the template tick, element 0), in twips.
inline constexpr int32_t kTickWidthTwips = 60;
/// Gap added to a tick's width when the ticks are thinned out.
inline constexpr int32_t kTickGapTwips = 15;

/// The ticks planned for a number of frames.
struct TickPlan {
    int32_t tick_count = 0;  ///< ticks besides element 0 (the possibly lowered count)
    int32_t label_step = 1;  ///< tick i is labelled (i + 1) x label_step
    /// distance between the right edges of neighbouring ticks; empty when there are no ticks
    std::optional<int32_t> tick_space_twips;
};

/// Plans the ticks for frame_count frames on a bar of bar_width twips with ticks
/// tick_width twips wide. When they do not fit side by side the count drops to
/// bar_width / (tick_width + 15) and the labels step by frame_count / that count (both rounded,
/// halves to even). A count of 0 or less gives no ticks and no spacing.
TickPlan PlanTicks(int32_t frame_count, int32_t bar_width_twips, int32_t tick_width_twips);

/// Spacing of highest_index ticks spread over bar_width: bar_width / highest_index rounded
/// (halves to even); empty when there are no ticks.
std::optional<int32_t> TickSpaceFor(int32_t bar_width_twips, int32_t highest_index);

/// Left edge of tick `index` (1 and up), so that it ends at index x tick_space.
int32_t TickLeftTwips(int32_t index, int32_t tick_space_twips, int32_t tick_width_twips);

/// The number in the tooltip of tick `index`: 1 for element 0, (index + 1) x step otherwise.
int64_t TickLabelNumber(int32_t index, int32_t label_step);
