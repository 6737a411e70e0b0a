/*
 * Tests for the Windows-1252 conversions. Every nonzero byte round-trips through UTF-16 and UTF-8,
 * the 0x80..0x9F range follows the table, and text the code page cannot hold becomes '?'.
 */
#include "text/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, RoundTripsEveryByte) {
    std::string all;
    // Bytes 1 through 255, one of each.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(text::utf16ToAnsi(text::ansiToUtf16(all)), all);
    EXPECT_EQ(text::utf8ToAnsi(text::ansiToUtf8(all)), all);
}

TEST(Cp1252, HighRangeMapsAsTheCodePage) {
    struct Case { unsigned char ansi; char16_t wide; };
    // 0x81 is a table hole and keeps its own value; 0xE9 lies outside 0x80..0x9F and passes
    // through unchanged.
    for (auto c : {Case{0x80, 0x20AC}, Case{0x9F, 0x0178}, Case{0x81, 0x0081}, Case{0xE9, 0x00E9},
                   Case{0x96, 0x2013}}) {
        EXPECT_EQ(text::ansiCharToUtf16(c.ansi), c.wide) << int(c.ansi);
    }
}

TEST(Cp1252, UnmappableBecomesQuestionMark) {
    EXPECT_EQ(text::utf16ToAnsi(u"a\u4e2db"), "a?b");
    // A four-byte sequence gives a code point above 0xFFFF, which has no ANSI byte.
    EXPECT_EQ(text::utf8ToAnsi("x\xF0\x9F\x98\x80y"), "x?y");   // astral code point
    // A lead byte with no continuation gives U+FFFD, which then maps to '?'.
    EXPECT_EQ(text::utf8ToAnsi("\xC3"), "?");                    // truncated sequence
    EXPECT_EQ(text::utf8ToAnsi("\xE2\x82\xAC"), "\x80");         // euro sign
}

TEST(Cp1252, Utf8Utf16RoundTrip) {
    // The four-byte sequence makes the round trip pass through a surrogate pair.
    std::string s = "Grüße \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(text::utf16ToUtf8(text::utf8ToUtf16(s)), s);
}
