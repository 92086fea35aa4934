// Rounding to whole numbers the way the whole program does it: nearest, halves to even.
#pragma once

#include <cstdint>
#include <optional>

/// Nearest integer, halves to even (2.5 gives 2, 3.5 gives 4), clamped to the 32-bit range;
/// not-a-number gives 0.
int32_t RoundHalfEven(double value);

/// Nearest integer, halves to even; empty when the value is not a number or falls outside the
/// signed 32-bit range (where a 32-bit field cannot take it).
std::optional<int32_t> RoundToInt32(double value);

/// Nearest integer, halves to even, over the 64-bit range.
int64_t RoundHalfEven64(double value);

/// Rounds to two decimals, halves to even (1.125 gives 1.12).
double RoundTwoDecimals(double value);
