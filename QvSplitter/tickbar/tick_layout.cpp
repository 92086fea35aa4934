// Tick bar arithmetic: how many ticks fit, their spacing, left edges and label numbers.
#include "tickbar/tick_layout.h"

#include <cmath>
#include <limits>

#include "render-recipe/rounding.h"

namespace {

// Works out tick positions in whole twips from rounded quotients. PlanTicks settles the count
// first, because the spacing and the label step both depend on it; TickLeftTwips and
// TickLabelNumber then turn such results into the edge and number of one tick. A zero divisor
// gives no value, and the callers either put in a default or pass the empty result on.
std::optional<int32_t> RoundedQuotient(int64_t numerator, int64_t denominator) {
    if (denominator == 0) return std::nullopt;
    return RoundToInt32(static_cast<double>(numerator) / static_cast<double>(denominator));
}

}  // namespace

TickPlan PlanTicks(int32_t frame_count, int32_t bar_width_twips, int32_t tick_width_twips) {
    TickPlan plan;
    plan.tick_count = frame_count;
    // 64-bit product: a long movie must not overflow the fit test.
    if (static_cast<int64_t>(tick_width_twips) * frame_count > bar_width_twips) {
        plan.tick_count =
            RoundedQuotient(bar_width_twips, int64_t{tick_width_twips} + kTickGapTwips).value_or(0);
        // For 100 frames on 4800 twips with 60-twip ticks, 6000 does not fit: 4800 / 75 leaves 64
        // ticks, and 100 / 64 rounds to a step of 2.
        plan.label_step = RoundedQuotient(frame_count, plan.tick_count).value_or(1);
    }
    if (plan.tick_count <= 0) {
        plan.tick_count = 0;
        return plan;
    }
    plan.tick_space_twips = RoundedQuotient(bar_width_twips, plan.tick_count);
    return plan;
}

std::optional<int32_t> TickSpaceFor(int32_t bar_width_twips, int32_t highest_index) {
    if (highest_index <= 0) return std::nullopt;
    return RoundedQuotient(bar_width_twips, highest_index);
}

int32_t TickLeftTwips(int32_t index, int32_t tick_space_twips, int32_t tick_width_twips) {
    return index * tick_space_twips - tick_width_twips;
}

int64_t TickLabelNumber(int32_t index, int32_t label_step) {
    if (index == 0) return 1;
    return (int64_t{index} + 1) * label_step;
}
