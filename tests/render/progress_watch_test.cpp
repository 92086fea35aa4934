// A render is given up only after standing still for the whole limit.
#include "render-recipe/progress_watch.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;

TEST(ProgressWatchTest, GivesUpOnlyAfterStandingStillForTheLimit) {
    const ProgressWatch::Clock::time_point t0{};
    const struct {
        int at_s;
        double position_s;
        bool stalled;
    } steps[] = {
        {0, 0.0, false},   {59, 0.0, false},  {60, 0.0, true},   // never moved
        {61, 0.5, false},  {120, 0.5, false}, {121, 0.5, true},  // moved once, then stood
        {122, 0.6, false},
    };
    ProgressWatch watch(seconds(60));
    for (const auto& s : steps)
        EXPECT_EQ(watch.Stalled(s.position_s, t0 + seconds(s.at_s)), s.stalled) << s.at_s;
}

}  // namespace
