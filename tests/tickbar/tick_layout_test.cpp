// Tests of the tick bar arithmetic: tick counts, label steps, spacing and left edges.
#include "tickbar/tick_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

TEST(TickLayoutTest, PlansTicksForFrameCounts) {
    struct Case {
        int32_t frames, width;
        int32_t count, step;
        std::optional<int32_t> space;
    };
    const std::vector<Case> cases = {
        {100, 8910, 100, 1, 89},               // fits side by side: 89.1 apart
        {1000, 8910, 119, 8, 75},              // thinned: 118.8 ticks, step 8.40, 74.87 apart
        {149, 8910, 119, 1, 75},               // 8940 > 8910 just fails to fit; step 1.25
        {148, 8910, 148, 1, 60},               // 8880 fits
        {INT32_MAX, 8910, 119, 18046081, 75},  // no overflow in the fit test
        {5, 150, 2, 2, 75},                    // step 2.5 goes to even
        {7, 150, 2, 4, 75},                    // step 3.5 goes to even
        {2, 121, 2, 1, 60},                    // spacing 60.5 goes to even
        {2, 123, 2, 1, 62},                    // spacing 61.5 goes to even
        {10, 37, 0, 1, std::nullopt},          // not even one tick fits
        {0, 8910, 0, 1, std::nullopt},         // no frames: spacing left alone
        {-5, 8910, 0, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const TickPlan plan = PlanTicks(c.frames, c.width, kTickWidthTwips);
        EXPECT_EQ(plan.tick_count, c.count) << c.frames << " frames on " << c.width;
        EXPECT_EQ(plan.label_step, c.step) << c.frames << " frames on " << c.width;
        EXPECT_EQ(plan.tick_space_twips, c.space) << c.frames << " frames on " << c.width;
    }
}

TEST(TickLayoutTest, PlacesAndLabelsTicks) {
    // 100 frames on 8910 twips: tick i ends at 89 i.
    EXPECT_EQ(TickLeftTwips(1, 89, kTickWidthTwips), 29);
    EXPECT_EQ(TickLeftTwips(100, 89, kTickWidthTwips), 8840);
    // Element 0 always reads 1, tick i reads (i + 1) x step.
    EXPECT_EQ(TickLabelNumber(0, 1), 1);
    EXPECT_EQ(TickLabelNumber(1, 1), 2);
    EXPECT_EQ(TickLabelNumber(100, 1), 101);
    EXPECT_EQ(TickLabelNumber(0, 8), 1);
    EXPECT_EQ(TickLabelNumber(1, 8), 16);
    EXPECT_EQ(TickLabelNumber(119, 8), 960);
    EXPECT_EQ(TickLabelNumber(119, 18046081), int64_t{120} * 18046081);
}

TEST(TickLayoutTest, RespreadsTicksOverANewWidth) {
    EXPECT_EQ(TickSpaceFor(8910, 119), 75);
    EXPECT_EQ(TickSpaceFor(4500, 100), 45);
    EXPECT_EQ(TickSpaceFor(8910, 0), std::nullopt);
}

}  // namespace
