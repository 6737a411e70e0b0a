/*
 * Checks the FTP listing parsers and the path text check without a server: lines of a machine
 * (MLSD) or Unix-style listing become entries with a name, a folder flag and a time, and lines
 * that are no entry are dropped.
 */
#include "ftp/ftp_session.h"

#include <gtest/gtest.h>

TEST(FtpListing, MachineListing) {
    auto entries = ftp::parseMlsd(
        "type=cdir;modify=20170605134510; .\r\n"
        "type=pdir;modify=20170605134510; ..\r\n"
        "type=file;size=5;modify=20170605134510;perm=r; Table 1.KFCTAB\r\n"
        "Type=DIR;Modify=20170605134510.123; Sub\r\n"
        "type=file;size=1; no time\r\n"
        "garbage\r\n");
    // Six lines give three entries: the cdir and pdir lines and "garbage" are dropped, while
    // upper-case keys and a fractional modify time still parse, and an entry without modify has
    // hasTime false.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Table 1.KFCTAB");
    EXPECT_FALSE(entries[0].directory);
    EXPECT_TRUE(entries[0].hasTime);
    EXPECT_EQ(entries[0].year, 2017);
    EXPECT_EQ(entries[0].second, 10);
    EXPECT_EQ(entries[1].name, "Sub");
    EXPECT_TRUE(entries[1].directory);
    EXPECT_FALSE(entries[2].hasTime);
}

TEST(FtpListing, UnixListing) {
    auto entries = ftp::parseUnixList(
        "drwxr-xr-x   2 owner group     4096 Jun  5  2017 Sub\r\n"
        "-rw-r--r--   1 owner group       12 Jun  5 13:45 My File.MEMLST\r\n"
        "total 8\r\n");
    // The "total 8" line is dropped, a name with a space is kept whole, and a time of day stands
    // where a year would.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].directory);
    EXPECT_EQ(entries[0].year, 2017);
    EXPECT_EQ(entries[1].name, "My File.MEMLST");
    EXPECT_EQ(entries[1].hour, 13);
    EXPECT_EQ(entries[1].minute, 45);
}

TEST(FtpListing, PathTextThatWouldAddACommand) {
    EXPECT_TRUE(ftp::isSafePathText("/Public/a b.txt"));
    EXPECT_FALSE(ftp::isSafePathText("a\r\nDELE b"));
    EXPECT_FALSE(ftp::isSafePathText(std::string("a\0b", 3)));
}
