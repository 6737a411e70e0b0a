// The exported functions of Voxlin: look-ups in the built-in table, results as ANSI BSTRs.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "ansi_format.h"
#include "ctrl_sizes.h"
#include "string_table.h"
#include "text_lookup.h"
#include "voxlin.h"

#include "fennick.h"

namespace {

using namespace voxlin;

// Result strings are made by the general support library, as every ANSI BSTR of the system.
BSTR makeResult(const std::string& text) { return GenCtoBstr(text.c_str(), nullptr, 0); }

// A null default gives an empty result rather than a failure.
BSTR defaultResult(const char* defaultText) { return makeResult(defaultText ? defaultText : ""); }

BSTR formatted(uint32_t id, const char* defaultText, std::span<const LngArg> args) {
    std::optional<std::string> text = loadJoinedText(builtInTable(), id);
    // A missing id returns the default unformatted, so any "%" in it stays as written.
    if (!text) return defaultResult(defaultText);
    return makeResult(formatAnsi(*text, args));
}

}  // namespace

LUMIVO_EXPORT BSTR LngGetStr(uint32_t id, const char* defaultText) {
    // The text is joined but never formatted, so a "%%" in the stored text comes back as two
    // characters.
    std::optional<std::string> text = loadJoinedText(builtInTable(), id);
    return text ? makeResult(*text) : defaultResult(defaultText);
}

LUMIVO_EXPORT BSTR LngGetStr1Arg(uint32_t id, const char* defaultText, LngArg a1) {
    // The array's size is the argument count formatAnsi sees; specifiers beyond it take 0.
    const std::array<LngArg, 1> args{a1};
    return formatted(id, defaultText, args);
}

LUMIVO_EXPORT BSTR LngGetStr2Arg(uint32_t id, const char* defaultText, LngArg a1, LngArg a2) {
    const std::array<LngArg, 2> args{a1, a2};
    return formatted(id, defaultText, args);
}

LUMIVO_EXPORT BSTR LngGetStr3Arg(uint32_t id, const char* defaultText, LngArg a1, LngArg a2, LngArg a3) {
    const std::array<LngArg, 3> args{a1, a2, a3};
    return formatted(id, defaultText, args);
}

LUMIVO_EXPORT BSTR LngGetStrArgs(uint32_t id, const char* defaultText, LngArg a1, LngArg a2, LngArg a3,
                                 LngArg a4, LngArg a5, LngArg a6, LngArg a7, LngArg a8, LngArg a9,
                                 LngArg a10) {
    const std::array<LngArg, 10> args{a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
    return formatted(id, defaultText, args);
}

LUMIVO_EXPORT int16_t LngGetCtrlSize(uint32_t id, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
    // Uses loadText, not loadJoinedText, so a trailing "_" is kept and the parse stops at it.
    std::optional<std::string> text = loadText(builtInTable(), id);
    if (!text) return 0;
    int32_t values[4];
    int count = parseCtrlSizes(*text, values);
    int32_t* outputs[4] = {a, b, c, d};
    // A null output pointer skips its value but still counts in the result, which is at most 4 and
    // so fits int16_t.
    for (int k = 0; k < count; ++k)
        if (outputs[k]) *outputs[k] = values[k];
    return static_cast<int16_t>(count);
}

// Does nothing and keeps no state to set up.
LUMIVO_EXPORT void VbLoad(void) {}
