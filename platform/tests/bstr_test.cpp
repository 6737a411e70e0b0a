/*
 * Tests for the BSTR helpers. A UTF-16 string carries its byte count in the four bytes before the
 * pointer and ends in a zero unit. A byte string keeps odd lengths and embedded zeros. Null reads
 * as empty.
 */
#include "oleaut/bstr.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Bstr, Utf16CarriesByteCountAndTerminator) {
    // Six UTF-16 units, so byteLength is 6 × 2 = 12 and length is 6.
    BSTR s = oleaut::allocUtf16(u"Zephra");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(oleaut::byteLength(s), 12u);
    EXPECT_EQ(oleaut::length(s), 6u);
    EXPECT_EQ(oleaut::utf16View(s), u"Zephra");
    EXPECT_EQ(s[6], u'\0');
    uint32_t prefix;
    // memcpy reads the stored 32-bit count just before the text without a typed pointer into that
    // memory.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 12u);
    oleaut::freeString(s);
}

TEST(Bstr, BytesKeepOddLengthsAndEmbeddedZeros) {
    const char raw[] = {'a', '\0', 'b'};
    BSTR s = oleaut::allocBytes(std::string_view(raw, 3));
    EXPECT_EQ(oleaut::byteLength(s), 3u);
    EXPECT_EQ(oleaut::byteView(s), std::string_view(raw, 3));
    // Even an odd byte count gets a zero byte right after the data.
    EXPECT_EQ(reinterpret_cast<char*>(s)[3], '\0');
    oleaut::freeString(s);
}

TEST(Bstr, NullAndEmpty) {
    EXPECT_EQ(oleaut::byteLength(nullptr), 0u);
    EXPECT_TRUE(oleaut::utf16View(nullptr).empty());
    oleaut::freeString(nullptr);
    // A null source with a length gives that many zero units rather than failing.
    BSTR zeros = oleaut::allocUtf16(nullptr, 3);
    EXPECT_EQ(oleaut::utf16View(zeros), std::u16string_view(u"\0\0\0", 3));
    oleaut::freeString(zeros);
    // A length whose block would pass the 32-bit byte count is refused.
    EXPECT_EQ(oleaut::allocUtf16(nullptr, 0x7FFFFFFFu), nullptr);
}
