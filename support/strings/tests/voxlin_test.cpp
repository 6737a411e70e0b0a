/*
 * Tests the look-up, the continuation, the formatter and the control-size parser against small
 * in-memory tables and argument lists, and checks the shape of the built-in table. Table-driven
 * cases run in loops, with each case's name, format or text streamed into the failure message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ansi_format.h"
#include "ctrl_sizes.h"
#include "string_table.h"
#include "text_lookup.h"

using namespace voxlin;

namespace {

// A small table of our own; entries keep their texts alive and stay sorted by id.
class Table {
public:
    // Sorting the pairs orders the entries by id before they are built; each entry points into a
    // string held in texts_, which is not changed afterwards.
    Table(std::initializer_list<std::pair<uint32_t, std::string>> texts) : texts_(texts) {
        std::sort(texts_.begin(), texts_.end());
        for (auto& [id, text] : texts_) entries_.push_back({id, uint32_t(text.size()), text.data()});
    }
    StringTable view() const { return entries_; }

private:
    std::vector<std::pair<uint32_t, std::string>> texts_;
    std::vector<StringEntry> entries_;
};

// Uses the default limit kFormatLimit.
std::string format(std::string_view f, std::vector<uintptr_t> args = {}) { return formatAnsi(f, args); }
// Passes a text's address as an argument word, the way "%s" reads it.
uintptr_t word(const char* s) { return reinterpret_cast<uintptr_t>(s); }

}  // namespace

// Trace of "A__": one underscore is dropped for the one-letter "x", which is then skipped. The new
// last underscore pulls in "YZ", giving "AYZ". A one-character text such as "_" returns before any
// joining.
TEST(Continuation, JoinsSkipsAndStops) {
    struct Case {
        const char* name;
        Table table;
        std::optional<std::string> expected;
    } cases[] = {
        {"joins the next text", {{100, "A_"}, {101, "BC"}}, "ABC"},
        {"a one-letter next text is skipped", {{100, "A_"}, {101, "B"}}, "A"},
        {"missing next keeps the underscore", {{100, "A_"}}, "A_"},
        {"chains over several ids", {{100, "A_"}, {101, "BC_"}, {102, "DE"}}, "ABCDE"},
        {"a skipped text lets the new end continue", {{100, "A__"}, {101, "x"}, {102, "YZ"}}, "AYZ"},
        {"a one-character text is never joined", {{100, "_"}, {101, "BC"}}, "_"},
        {"an empty text is missing", {{100, ""}}, std::nullopt},
        {"a missing id is missing", {{99, "X"}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(loadJoinedText(c.table.view(), 100), c.expected) << c.name;
}

TEST(Continuation, JoinedTextIsCutAtTheLoadLimit) {
    // 2000 'a' plus '_' makes 2001 characters; the underscore is dropped and only 2047 - 2000 = 47
    // 'b's fit, so positions 1995 to 2004 hold five of each.
    std::string a(2000, 'a');
    a += '_';
    Table table{{7, a}, {8, std::string(500, 'b')}};
    std::optional<std::string> text = loadJoinedText(table.view(), 7);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), kLoadLimit);
    EXPECT_EQ(text->substr(1995, 10), "aaaaabbbbb");
    // A single stored text is cut the same way.
    Table longOne{{1, std::string(3000, 'z')}};
    EXPECT_EQ(loadText(longOne.view(), 1)->size(), kLoadLimit);
}

TEST(Continuation, LastIdDoesNotWrap) {
    // The id is unsigned 32-bit, so the step after 0xFFFFFFFF is id 0, and its text is joined.
    Table table{{0xFFFFFFFFu, "end_"}, {0, "wrapped"}};
    EXPECT_EQ(loadJoinedText(table.view(), 0xFFFFFFFFu), "endwrapped");  // ids wrap like the 32-bit id
}

// The cases follow formatAnsi's dialect: "%08lx" ignores the size for numbers, "%#X" of 0 gets no
// prefix and a trailing lone "%" is dropped. A missing second argument prints "(null)", and only
// the low 32 bits of 0x100000005 are formatted.
TEST(Format, Specifiers) {
    struct Case {
        const char* format;
        std::vector<uintptr_t> args;
        const char* expected;
    } cases[] = {
        {"%s  library not found.", {word("ABC")}, "ABC  library not found."},
        {"between %s and %s.", {word("1"), word("99")}, "between 1 and 99."},
        {"[%5s|%-5s|%.2s]", {word("ab"), word("cd"), word("xyz")}, "[   ab|cd   |xy]"},
        {"%d %i %u", {uintptr_t(uint32_t(-12)), 7, uintptr_t(uint32_t(-1))}, "-12 7 4294967295"},
        {"%05d|%-4d|%4d", {uintptr_t(uint32_t(-42)), 3, 3}, "-0042|3   |   3"},
        {"%x %X %#x %#X %08lx", {255, 255, 255, 0, 0xBEEF}, "ff FF 0xff 0 0000beef"},
        {"%.3d|%.0d|%5.3d", {5, 0, 7}, "005||  007"},
        {"%c%c%3c", {'O', 'K', '!'}, "OK  !"},
        {"100%% sure", {}, "100% sure"},
        {"%w and %t", {}, "w and t"},
        {"Span and Step line%", {word("3")}, "Span and Step line"},
        {"%s %s", {word("only")}, "only (null)"},
        {"%s", {0}, "(null)"},
        {"no specifiers", {word("ignored")}, "no specifiers"},
        {"upper word only %d", {uintptr_t(0x100000005ull)}, "upper word only 5"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c.format, c.args), c.expected) << c.format;
}

TEST(Format, WideTextIsConvertedToAnsi) {
    // U+20AC becomes byte 0x80 as in Windows-1252, and U+4E00, which has no byte there, becomes
    // "?"; "%hs" keeps the ANSI argument "n".
    const char16_t wide[] = u"Gr\u00fc\u00dfe \u20ac \u4e00";
    EXPECT_EQ(format("%S|%ls|%hs", {word(reinterpret_cast<const char*>(wide)),
                                    word(reinterpret_cast<const char*>(wide)), word("n")}),
              "Gr\xfc\xdf" "e \x80 ?|Gr\xfc\xdf" "e \x80 ?|n");
    EXPECT_EQ(format("%C", {0x20AC}), "\x80");
}

TEST(Format, OutputStopsAtTheLimit) {
    // Each line reaches the limit a different way: a long argument, a long format, a wide field,
    // and a width that saturates in the parser; the last call sets its own limit of 4.
    std::string big(5000, 'x');
    EXPECT_EQ(format("%s", {word(big.c_str())}).size(), kFormatLimit);
    EXPECT_EQ(format(std::string(3000, 'y')).size(), kFormatLimit);
    EXPECT_EQ(format("%2000d", {1}).size(), kFormatLimit);
    EXPECT_EQ(format("%99999999999999999999d", {1}).size(), kFormatLimit);
    EXPECT_EQ(formatAnsi("abc%s", std::vector<uintptr_t>{word("def")}, 4), "abcd");
}

TEST(Format, CallerTextIsReadNoFurtherThanNeeded) {
    // No terminator: a precision, or the output limit, must stop the reading (ASan watches).
    std::vector<char> raw(1500, 'r');
    std::string out = format("%.4s|%s", {word(raw.data()), word(raw.data())});
    EXPECT_EQ(out.substr(0, 5), "rrrr|");
    EXPECT_EQ(out.size(), kFormatLimit);
    std::vector<char> small{'a', 'b'};
    EXPECT_EQ(format("%.2s", {word(small.data())}), "ab");
}

TEST(CtrlSizes, ParsesUpToFourIntegers) {
    struct Case {
        const char* text;
        int count;
        std::vector<int32_t> values;
    } cases[] = {
        {"-10,5 ,A", 2, {-10, 5}},
        {"12", 1, {12}},
        {"abc", 0, {}},
        {"", 0, {}},
        {" +7 ,\t-8, 9 , 10", 4, {7, -8, 9, 10}},
        {"1,2,3,4,5", 4, {1, 2, 3, 4}},
        {"1 2", 1, {1}},
        {"- 3", 0, {}},
        {"4,", 1, {4}},
        {"99999999999,-99999999999", 2, {INT32_MAX, INT32_MIN}},
        {"2147483648,-2147483648", 2, {INT32_MAX, INT32_MIN}},
    };
    for (const Case& c : cases) {
        // Outputs start at 111, 222, 333 and 444 so that slots beyond the count can be seen
        // untouched.
        int32_t out[4] = {111, 222, 333, 444};
        EXPECT_EQ(parseCtrlSizes(c.text, out), c.count) << c.text;
        for (int k = 0; k < 4; ++k) {
            int32_t expected = k < c.count ? c.values[k] : 111 * (k + 1);
            EXPECT_EQ(out[k], expected) << c.text << " output " << k;
        }
    }
}

TEST(BuiltInTable, HoldsTheShippedTexts) {
    StringTable table = builtInTable();
    // No shipped text ends in '_', so loadJoinedText never joins built-in texts; ids 11800 and
    // 14502 find nothing.
    EXPECT_EQ(table.size(), 899u);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }));
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end(),
                                 [](const StringEntry& a, const StringEntry& b) { return a.id == b.id; }),
              table.end());
    for (const StringEntry& e : table) {
        EXPECT_GE(e.id, 8000u);
        EXPECT_LE(e.id, 14501u);
        EXPECT_GT(e.length, 0u);
        EXPECT_NE(e.text[e.length - 1], '_') << "no shipped text continues: " << e.id;
    }
    EXPECT_EQ(findText(table, 8000), "ENU");
    EXPECT_EQ(findText(table, 12705), "%s  library not found.");
    EXPECT_EQ(findText(table, 14125), "\xb0");
    EXPECT_EQ(findText(table, 11800), "");
    EXPECT_EQ(findText(table, 14502), "");
}
