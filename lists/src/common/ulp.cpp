/*
 * Measures how far apart two doubles are in representable steps and builds the tolerant equal,
 * less and greater tests on that count. The helper maps each bit pattern to an integer that orders
 * like the doubles, so subtracting two of them counts the doubles lying between them; for example,
 * 1.0 and the next double above it are 1 apart.
 */
#include "common/ulp.h"

#include <bit>
#include <limits>

namespace Yol::Common {
namespace {

// The bit pattern as an integer that orders like the doubles; +0 and -0 both give 0.
int64_t orderedBits(double v) {
    int64_t p = std::bit_cast<int64_t>(v);
    if (p < 0) p = static_cast<int64_t>(0x8000000000000000ULL - static_cast<uint64_t>(p));
    return p;
}

}  // namespace

int64_t UlpDistance(double a, double b) {
    // Subtracting as unsigned wraps instead of overflowing when the two values lie far apart on
    // opposite sides of zero.
    uint64_t diff = static_cast<uint64_t>(orderedBits(a)) - static_cast<uint64_t>(orderedBits(b));
    int64_t d = static_cast<int64_t>(diff);
    // This is the one difference whose negation would overflow, so it is clamped to the largest
    // distance.
    if (d == std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::max();
    return d < 0 ? -d : d;
}

bool IsAlmostEqual(double a, double b, int32_t n) { return UlpDistance(a, b) <= static_cast<int64_t>(n); }

bool IsDefinitelyLess(double a, double b) { return a < b && UlpDistance(a, b) > kUlpTolerance; }

bool IsDefinitelyGreater(double a, double b) { return a > b && UlpDistance(a, b) > kUlpTolerance; }

}  // namespace Yol::Common
