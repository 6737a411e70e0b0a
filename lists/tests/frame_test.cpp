// The export frame's handler order and the tolerant comparisons every range test uses.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <cmath>
#include <limits>

#include "api/frame.h"
#include "common/ulp.h"

using namespace dorvane::api;
using namespace Yol::Common;

TEST(Frame, FirstMatchingHandlerGivesTheCode) {
    // Handlers are tried in order, and the first type that matches gives the code. Anything
    // unmatched gives 7.
    constexpr Handler handlers[] = {
        onParameter<RangeError>(223, 13),
        onParameter<ParameterError>(34, 36),
        on<SettingConflict>(20),
        on<Sys::Serialization::ReadError>(54),
    };
    struct Case {
        const char* what;
        std::function<void()> fail;
        int16_t code;
    };
    Case cases[] = {
        {"range error with its id", [] { throw RangeError("start", 223); }, 13},
        {"range error with another id", [] { throw RangeError("north", 227); }, 7},
        {"range error taken as parameter error", [] { throw RangeError("squelch", 34); }, 36},
        {"conflict", [] { throw SettingConflict("c", {1, 2}); }, 20},
        {"serialization error", [] { throw Sys::Serialization::ReadError("r"); }, 54},
        {"failed hook is a plain failure", [] { throw Sys::Serialization::HookFailure("hook"); }, 7},
        {"anything else", [] { throw std::runtime_error("x"); }, 7},
    };
    for (const auto& c : cases) {
        int16_t err = 0;
        EXPECT_FALSE(guarded(&err, handlers, c.fail)) << c.what;
        EXPECT_EQ(err, c.code) << c.what;
    }
}

TEST(Frame, CodeSevenKeepsTheTextOthersOnlyWhenAsked) {
    int16_t err = 0;
    // Code 7 always records the exception text, and a handled error records it only when its
    // handler passes true.
    guarded(&err, kNoHandlers, [] { throw std::runtime_error("first"); });
    constexpr Handler quiet[] = {on<ListError>(30)};
    guarded(&err, quiet, [] { throw ListError("second"); });
    EXPECT_EQ(dorvane::lastExceptionText(), "first");
    constexpr Handler loud[] = {on<ListError>(30, true)};
    guarded(&err, loud, [] { throw ListError("third"); });
    EXPECT_EQ(dorvane::lastExceptionText(), "third");
    // The recorded text is cut to 99 characters.
    guarded(&err, kNoHandlers, [] { throw std::runtime_error(std::string(150, 'x')); });
    EXPECT_EQ(dorvane::lastExceptionText(), std::string(99, 'x'));
}

TEST(Frame, TextResultIsNullAfterAFailure) {
    int16_t err = 0;
    // The caller owns the returned string and frees it.
    BSTR ok = guardedText(&err, kNoHandlers, [] { return std::u16string(u"abc"); });
    EXPECT_EQ(oleaut::utf16View(ok), u"abc");
    oleaut::freeString(ok);
    // On failure the result is null and the code follows the same handler rules, which here give
    // 7.
    EXPECT_EQ(guardedText(&err, kNoHandlers, []() -> std::u16string { throw ListError("no"); }), nullptr);
    EXPECT_EQ(err, 7);
}

TEST(Ulp, Distances) {
    EXPECT_EQ(UlpDistance(0.0, -0.0), 0);
    EXPECT_EQ(UlpDistance(1.0, std::nextafter(1.0, 2.0)), 1);
    // A distance that crosses zero adds the steps on both sides.
    EXPECT_EQ(UlpDistance(-DBL_MIN, DBL_MIN), 2 * UlpDistance(0.0, DBL_MIN));
    // The one difference that does not fit: reported as the largest distance.
    EXPECT_EQ(UlpDistance(-std::numeric_limits<double>::infinity(), 2.2250738585072014e-308),
              std::numeric_limits<int64_t>::max());
    // 8999.999999999982 is within 10 ulps of 9000 and 8999.99999999998 is not. The Less and
    // Greater tests likewise ignore gaps of only a few ulps.
    EXPECT_TRUE(IsAlmostEqual(9000.0, 8999.999999999982, 10));
    EXPECT_FALSE(IsAlmostEqual(9000.0, 8999.99999999998, 10));
    EXPECT_FALSE(IsDefinitelyLess(-30.000000000000036, -30.0));
    EXPECT_TRUE(IsDefinitelyLess(-30.1, -30.0));
    EXPECT_FALSE(IsDefinitelyGreater(std::nextafter(110.0, 200.0), 110.0));
    EXPECT_TRUE(IsDefinitelyGreater(110.5, 110.0));
}
