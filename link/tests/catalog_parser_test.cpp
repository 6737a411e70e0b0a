/*
 * Tests splitCatalogHeader and the entry parsers on comma-separated answers: two header numbers,
 * used and free, then the entries. A file entry is name, suffix, number, dd-mm-yyyy and hh:mm:ss
 * in text form. In numeric form the date and time become six separate fields. Directory entries
 * carry no suffix or number. Both helpers parse entries only when the header splits, so a failed
 * split gives an empty list.
 */
#include "catalog_parser.h"

#include <gtest/gtest.h>

#include <string>

using namespace ombrix;

namespace {

CFilePropsList files(const std::string& answer, CatalogHeader* header = nullptr) {
    CatalogHeader h;
    std::string_view rest;
    CFilePropsList out;
    if (splitCatalogHeader(answer, h, rest)) parseFileEntries(rest, out);
    // The header is copied out even when the split fails, which lets HeaderOnly see readable turn
    // false.
    if (header) *header = h;
    return out;
}

CFilePropsList directories(const std::string& answer) {
    CatalogHeader h;
    std::string_view rest;
    CFilePropsList out;
    if (splitCatalogHeader(answer, h, rest)) parseDirectoryEntries(rest, out);
    return out;
}

// Every fixture entry uses 05-06-2017 13:45:10, which must read as day 5, month 6.
void expectEntry(const CFileProps& e, const std::string& name, const std::string& suffix, int16_t dir) {
    EXPECT_EQ(e.name, name);
    EXPECT_EQ(e.suffix, suffix);
    // Expected as 0 for file entries and 1 for directory entries.
    EXPECT_EQ(e.directory, dir);
    EXPECT_EQ(e.year, 2017);
    EXPECT_EQ(e.month, 6);
    EXPECT_EQ(e.day, 5);
    EXPECT_EQ(e.hour, 13);
    EXPECT_EQ(e.minute, 45);
    EXPECT_EQ(e.second, 10);
}

}  // namespace

TEST(CatalogParser, HeaderOnly) {
    CatalogHeader h;
    // A trailing comma or newline after the two numbers still leaves no entries.
    for (const char* answer : {"1234,5678", "1234,5678,", "1234,5678,\n"}) {
        EXPECT_TRUE(files(answer, &h).empty()) << answer;
        EXPECT_TRUE(h.readable);
        EXPECT_EQ(h.used, 1234);
        EXPECT_EQ(h.free, 5678);
    }
    // A used count of 300 digits cannot be held, so the header must come back unreadable.
    files(std::string(300, '1') + ",2,N, S, 3, 05-06-2017, 13:45:10", &h);
    EXPECT_FALSE(h.readable);
}

TEST(CatalogParser, TextAndNumericForms) {
    auto text = files("10,20,N, S, 3, 05-06-2017, 13:45:10,M, .KFCTAB, 4, 05-06-2017, 13:45:10");
    ASSERT_EQ(text.size(), 2u);
    expectEntry(text[0], "N", "S", 0);
    EXPECT_EQ(text[0].EntryNumber, 3);
    expectEntry(text[1], "M", ".KFCTAB", 0);

    // The numeric form puts a "." before every suffix from its first entry on.
    auto numeric = files("10,20,N,S,3,2017,06,05,13,45,10,M, X, 4, 05-06-2017, 13:45:10");
    ASSERT_EQ(numeric.size(), 2u);
    expectEntry(numeric[0], "N", ".S", 0);
    expectEntry(numeric[1], "M", ".X", 0);

    auto dirs = directories("0,0,Sub, 05-06-2017, 13:45:10,Two, 05-06-2017, 13:45:10");
    ASSERT_EQ(dirs.size(), 2u);
    expectEntry(dirs[0], "Sub", "", 1);
    expectEntry(dirs[1], "Two", "", 1);
    auto numericDirs = directories("0,0,Sub,2017,06,05,13,45,10,Two,2017,06,05,13,45,10");
    ASSERT_EQ(numericDirs.size(), 2u);
    expectEntry(numericDirs[1], "Two", "", 1);
}

TEST(CatalogParser, BadEntriesAreSkippedOrEndTheListing) {
    // An overlong name is skipped and the next entry still read.
    auto out = files("1,2," + std::string(300, 'L') + ", S, 1, 05-06-2017, 13:45:10,N, S, 3, 05-06-2017, 13:45:10");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "N");
    // Too short to test the form: the listing ends.
    EXPECT_TRUE(files("1,2,N, S, 3,").empty());
    EXPECT_TRUE(files("1,2,N, S, 3, 05-06").empty());
    EXPECT_TRUE(directories("1,2,D, 05").empty());
}

TEST(CatalogParser, KeepsTheFirst2000Entries) {
    std::string answer = "1,2";
    // 2500 entries go in, and only the first 2000 are kept in order, so the last is E1999.
    for (int i = 0; i < 2500; ++i) answer += ",E" + std::to_string(i) + ", .X, 1, 05-06-2017, 13:45:10";
    auto out = files(answer);
    ASSERT_EQ(out.size(), 2000u);
    EXPECT_EQ(out.back().name, "E1999");
}

TEST(CatalogParser, EveryTruncationIsSafe) {
    const std::string answer =
        "10,20,N, S, 3, 05-06-2017, 13:45:10,A,S,3,2017,06,05,13,45,10,Sub, 05-06-2017, 13:45:10";
    // Every prefix, from empty to whole, must parse without fault; no result is checked.
    for (size_t n = 0; n <= answer.size(); ++n) {
        files(answer.substr(0, n));
        directories(answer.substr(0, n));
    }
    CFileProps p;
    // An empty entry and a bare name with a comma both fail; a name with date and time passes.
    EXPECT_FALSE(parseEntry("", false, p));
    EXPECT_FALSE(parseEntry("N,", true, p));
    EXPECT_TRUE(parseEntry("N,2017-06-05,13:45:10", true, p));
    EXPECT_EQ(p.year, 2017);
}
