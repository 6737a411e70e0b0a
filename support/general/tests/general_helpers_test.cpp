/*
 * Tests the helpers that exchange BSTRs or read binary data: path splitting, byte and UTF-16 text
 * conversion, file times, big-endian readers that advance a cursor, and two small numeric helpers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fennick.h"
#include "oleaut/bstr.h"

namespace {

// These results hold bytes rather than UTF-16, so they are compared through their byte view.
std::string bytes(BSTR s) { return std::string(oleaut::byteView(s)); }

// The extension starts at the last dot of the final part only: "a.b.c" splits into "a.b" and ".c",
// while the dot in "/dir.d/" stays in the folder.
TEST(SplitPath, BothSeparatorsAndDrive) {
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\data\\lists\\Mem.MEMLST", "C:", "\\data\\lists\\", "Mem", ".MEMLST"},
        {"/home/op/lists/mem.memlst", "", "/home/op/lists/", "mem", ".memlst"},
        {"/home/op\\mixed/a.b.c", "", "/home/op\\mixed/", "a.b", ".c"},
        {"/dir.d/noext", "", "/dir.d/", "noext", ""},
        {"name", "", "", "name", ""},
        {"/folder/", "", "/folder/", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        BSTR path = oleaut::allocBytes(c.path);
        BSTR d = nullptr, f = nullptr, n = nullptr, e = nullptr;
        GenSplitPath(path, &d, &f, &n, &e);
        EXPECT_EQ(bytes(d), c.drive) << c.path;
        EXPECT_EQ(bytes(f), c.dir) << c.path;
        EXPECT_EQ(bytes(n), c.name) << c.path;
        EXPECT_EQ(bytes(e), c.ext) << c.path;
        for (BSTR s : {path, d, f, n, e}) oleaut::freeString(s);
    }
}

// A 700-byte folder and a 600-byte name must come back unshortened.
TEST(SplitPath, LongPartsComeBackWhole) {
    std::string dir = "/" + std::string(700, 'd') + "/";
    std::string name(600, 'n');
    BSTR path = oleaut::allocBytes(dir + name + ".ext");
    BSTR d = nullptr, f = nullptr, n = nullptr, e = nullptr;
    GenSplitPath(path, &d, &f, &n, &e);
    EXPECT_EQ(bytes(f), dir);
    EXPECT_EQ(bytes(n), name);
    EXPECT_EQ(bytes(e), ".ext");
    for (BSTR s : {path, d, f, n, e}) oleaut::freeString(s);
}

TEST(TextMarshalling, AnsiBytesAndUtf16) {
    const char text[] = "Gr\xfc\xdf" "e \x80";  // Windows-1252: ü ß €
    BSTR raw = GenCtoBstr(text, nullptr, 0);
    EXPECT_EQ(oleaut::byteLength(raw), 7u);
    EXPECT_EQ(bytes(raw), text);
    BSTR wide = nullptr;
    // Mode 1 converts to UTF-16 and stores the result through the second argument. The same string
    // is returned, so it is freed once, as wide.
    BSTR same = GenCtoBstr(text, &wide, 1);
    EXPECT_EQ(same, wide);
    EXPECT_EQ(oleaut::utf16View(wide), u"Grüße €");
    // The third argument is a byte count, so 2 takes only "Gr".
    GenCtoBstrLen(text, &wide, 2, 1);  // replaces, freeing the old one
    EXPECT_EQ(oleaut::utf16View(wide), u"Gr");

    char* back = GenBtoCstr(raw, nullptr, 0);
    EXPECT_STREQ(back, text);
    GenCstrFree(back);
    BSTR euro = oleaut::allocUtf16(u"€ ok ☃");
    // Converting back to single bytes, characters with no single-byte form become '?'.
    back = GenBtoCstr(euro, nullptr, 1);
    EXPECT_STREQ(back, "\x80 ok ?");
    GenCstrFree(back);
    for (BSTR s : {raw, wide, euro}) oleaut::freeString(s);

    // A null source still yields an allocated string of length 0.
    BSTR empty = GenCtoBstr(nullptr, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(oleaut::byteLength(empty), 0u);
    oleaut::freeString(empty);
}

TEST(FileDateAndTime, MissingFileLeavesOutputsAlone) {
    int16_t v[6] = {7, 7, 7, 7, 7, 7};
    // On failure all six outputs must keep their prior value 7.
    EXPECT_EQ(GenFileDateAndTime("/nonexistent/lumivo/file", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), -1);
    for (int16_t x : v) EXPECT_EQ(x, 7);
    EXPECT_EQ(GenFileDateAndTime(nullptr, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), -1);
}

TEST(BigEndianReaders, ReadAndAdvance) {
    const uint8_t data[] = {0xFF, 0x80, 0x01, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78,
                            0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18};
    const uint8_t* c = data;
    EXPECT_EQ(GenGetUnsigned1Byte(&c), 255);
    EXPECT_EQ(GenGetSigned1Byte(&c), -128);
    EXPECT_EQ(GenGetUnsigned2Byte(&c), 0x01FF);
    // The first three reads consume 1 + 1 + 2 bytes. From offset 3, the reads take 2 + 4 + 8 bytes
    // and end exactly at byte 17, the buffer's end.
    c = data + 3;
    EXPECT_EQ(GenGetSigned2Byte(&c), -2);
    EXPECT_EQ(GenGetUnsigned4Byte(&c), 0x12345678u);
    EXPECT_DOUBLE_EQ(GenGetDouble8Byte(&c), 3.141592653589793);
    EXPECT_EQ(c, data + sizeof data);
    c = data + 3;
    EXPECT_EQ(GenGetSigned4Byte(&c), int32_t(0xFFFE1234));
    // The BinStr readers take a plain pointer and move no cursor.
    EXPECT_EQ(GenBinStrToUint(data + 5), 0x1234);
    EXPECT_EQ(GenBinStrToUlong(data + 5), 0x12345678u);
    EXPECT_EQ(GenBinStrToByte(data + 1), 0x80);
}

TEST(BigEndianReaders, FloatStrings) {
    struct Case {
        uint8_t b[3];
        const char* text;
        double value;
    } cases[] = {{{0x00, 0x7B, 0xFE}, "123E-2", 1.23}, {{0x80, 0x00, 0x7F}, "-32768E127", -32768e127},
                 {{0xFF, 0xFF, 0x80}, "-1E-128", -1e-128}, {{0, 0, 0}, "0E0", 0.0}};
    for (const Case& c : cases) {
        // Twelve bytes hold the longest text, "-32768E127", with its terminator. Each case must
        // consume exactly three bytes.
        char out[12];
        const uint8_t* p = c.b;
        EXPECT_EQ(GenGetFloatString(&p, out), int32_t(std::strlen(c.text)));
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(p, c.b + 3);
        p = c.b;
        EXPECT_DOUBLE_EQ(GenGetDouble(&p), c.value);
        EXPECT_FLOAT_EQ(GenBinStrToSingle(c.b), float(c.value));
    }
    const uint8_t digits[] = "20240131";
    const uint8_t* p = digits;
    char buf[4] = {};
    // Copies three digits, terminates them and advances the cursor by three.
    EXPECT_EQ(GenGetDigits(&p, buf, 3), 0);
    EXPECT_STREQ(buf, "202");
    EXPECT_EQ(p, digits + 3);
}

TEST(SmallHelpers, SwapBitsAndMultiple) {
    EXPECT_EQ(GenSwapBits(1), 128);
    EXPECT_EQ(GenSwapBits(0x0F), 0xF0);
    // Only the low byte counts: 0x1234501 gives the same 128 as 1.
    EXPECT_EQ(GenSwapBits(0x1234501), 128);
    struct Case {
        double a, b, r;
    } cases[] = {{7, 5, 5}, {7.5, 5, 10}, {-7, 5, -5}, {3, 0, 0}, {-7.5, -5, 10}, {0, 5, 0}, {7, -5, -5}};
    // A multiple of 0 gives 0, and 7.5 with 5 rounds up to 10.
    for (const Case& c : cases) EXPECT_EQ(GenMultiple(c.a, c.b), c.r) << c.a << " " << c.b;
}

}  // namespace
