// Answer lines: "answer;code" splitting, the leading integer of a code, and the
// conversion of the answer to the caller's UTF-16 text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "answer_line.h"
#include "oleaut/bstr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    auto split = ombrix::splitAnswer(line);
    if (split.answer.size() + split.code.size() + (line.find(';') != std::string_view::npos ? 1 : 0) != line.size())
        __builtin_trap();
    if (split.code.find(';') != std::string_view::npos) __builtin_trap();
    ombrix::leadingInteger(split.code);
    BSTR b = ombrix::ansiToBstr(split.answer);
    if (oleaut::length(b) != split.answer.size()) __builtin_trap();
    oleaut::freeString(b);
    return 0;
}
