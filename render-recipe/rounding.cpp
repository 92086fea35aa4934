// Halves-to-even rounding.
#include "render-recipe/rounding.h"

#include <cmath>
#include <limits>

int64_t RoundHalfEven64(double value) {
    if (std::isnan(value)) return 0;
    // The default floating-point environment rounds to nearest with ties to even.
    double r = std::nearbyint(value);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

std::optional<int32_t> RoundToInt32(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

int32_t RoundHalfEven(double value) {
    int64_t r = RoundHalfEven64(value);
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

double RoundTwoDecimals(double value) {
    if (!std::isfinite(value)) return value;
    double scaled = value * 100.0;
    // A value that is a tie in decimals (0.265) may sit a hair off the tie in binary; treat
    // it as the tie it stands for, so it goes to the even neighbour.
    double floor = std::floor(scaled);
    double tolerance = 1e-9 * std::fmax(1.0, std::fabs(scaled));
    if (std::fabs(scaled - (floor + 0.5)) < tolerance) scaled = floor + 0.5;
    return std::nearbyint(scaled) / 100.0;
}
