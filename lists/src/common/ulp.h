#pragma once
// Tolerant comparisons of doubles in units of least precision: every range test of the list
// library allows values within 10 ULPs of a bound, so values that went through a text round
// trip still pass.
#include <cstdint>

namespace Yol::Common {

inline constexpr int64_t kUlpTolerance = 10;

int64_t UlpDistance(double a, double b);
bool IsAlmostEqual(double a, double b, int32_t n);
bool IsDefinitelyLess(double a, double b);
bool IsDefinitelyGreater(double a, double b);

}  // namespace Yol::Common
