/*
 * Checks the answer-line helpers: splitting at the last ";", reading a leading integer, refusing
 * names that would break out of quotes, lowercasing, and converting ANSI to BSTR.
 */
#include "answer_line.h"

#include <gtest/gtest.h>

#include "oleaut/bstr.h"

using namespace ombrix;

// A line with no ";" is all code with an empty answer, and a lone ";" gives two empty parts.
TEST(AnswerLine, SplitsAtTheLastSemicolon) {
    struct {
        const char* line;
        const char* answer;
        const char* code;
    } cases[] = {
        {"Tarvenix,Quarn,1,2;0", "Tarvenix,Quarn,1,2", "0"},
        {"a;b;-221", "a;b", "-221"},
        {"\"\\Public\";0", "\"\\Public\"", "0"},
        {"no code", "", "no code"},
        {";", "", ""},
    };
    for (auto& c : cases) {
        auto s = splitAnswer(c.line);
        EXPECT_EQ(s.answer, c.answer) << c.line;
        EXPECT_EQ(s.code, c.code) << c.line;
    }
}

TEST(AnswerLine, LeadingInteger) {
    struct {
        const char* text;
        int64_t value;
    } cases[] = {{"0", 0}, {"-221,\"Settings conflict\"", -221}, {"  +7x", 7}, {"x7", 0}, {"", 0},
                 {"99999999999999999999999", INT64_MAX}, {"-99999999999999999999999", -INT64_MAX}};
    // Leading blanks and "+" are skipped and reading stops at the first non-digit; no digits give
    // 0. Overflow saturates at INT64_MAX, and at -INT64_MAX rather than INT64_MIN.
    for (auto& c : cases) EXPECT_EQ(leadingInteger(c.text), c.value) << c.text;
}

TEST(AnswerLine, QuotedArgumentsAndLowerCase) {
    EXPECT_TRUE(isSafeQuotedArgument("\\Public\\My List.MEMLST"));
    for (const char* bad : {"a\"b", "a;b", "a\rb", "a\nb"}) EXPECT_FALSE(isSafeQuotedArgument(bad)) << bad;
    // An embedded NUL is refused, so the check covers the whole view and not just a C string.
    EXPECT_FALSE(isSafeQuotedArgument(std::string_view("a\0b", 3)));
    // Bytes C4, D6 and DC become E4, F6 and FC, while D7 stays as it is.
    EXPECT_EQ(lowerAnsi("ABC.KfcTab \xC4\xD6\xDC\xD7"), "abc.kfctab \xE4\xF6\xFC\xD7");
    // Byte E4 becomes U+00E4; the caller frees the BSTR with freeString.
    BSTR b = ansiToBstr("\xE4x");
    EXPECT_EQ(oleaut::utf16View(b), u"\u00E4x");
    oleaut::freeString(b);
}
