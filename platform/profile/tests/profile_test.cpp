#include "profile/profile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "file_bytes.h"

namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("profile_test_" + std::to_string(::getpid()) + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "Lumivo.ini").string();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    void put(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
    std::string content() { return testfiles::bytesOf(file_); }
    std::filesystem::path dir_;
    std::string file_;
};

TEST(ProfileInt, LeadingIntegerTable) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"12", 12},          {"  -7 ", -7},      {"+3", 3},         {"42abc", 42},
        {"abc", 0},          {"", 0},            {"0x1F", 31},      {"0X10", 16},
        {"1.9", 1},          {"2147483647", 2147483647},
        {"99999999999999999999", 2147483647},   // saturates, never wraps
        {"-99999999999999999999", -2147483647 - 1},
        {"-2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(profile::parseLeadingInt(c.text), c.value) << c.text;
}

TEST_F(ProfileFile, MissingFileGivesDefaultsAndFirstWriteCreatesIt) {
    EXPECT_EQ(profile::getString(file_, "Lumivo", "WinState", "dflt"), "dflt");
    EXPECT_EQ(profile::getInt(file_, "Lumivo", "WinState", 2), 2);
    ASSERT_TRUE(profile::writeString(file_, "Lumivo", "WinState", "0"));
    EXPECT_EQ(content(), "[Lumivo]\nWinState=0\n");
}

TEST_F(ProfileFile, NamesCompareWithoutCaseAndUpdatesStayInPlace) {
    put("; kept\r\n[window]\r\ntoolbar = 0\r\nStatusbar=1\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(profile::getInt(file_, "Window", "Toolbar", 1), 0);
    EXPECT_EQ(profile::getString(file_, "WINDOW", "STATUSBAR", ""), "1");
    ASSERT_TRUE(profile::writeString(file_, "Window", "TOOLBAR", "1"));
    ASSERT_TRUE(profile::writeString(file_, "Window", "AutoTile", "0"));
    ASSERT_TRUE(profile::writeString(file_, "New", "k", "v"));
    // The stored spelling of an existing key is kept, new keys follow the section's last
    // entry, new sections go to the end, and the file keeps its line ends.
    EXPECT_EQ(content(),
              "; kept\r\n[window]\r\ntoolbar=1\r\nStatusbar=1\r\nAutoTile=0\r\n\r\n[Other]\r\nx=1\r\n"
              "[New]\r\nk=v\r\n");
}

TEST_F(ProfileFile, ValuesAreTrimmedUnquotedAndCapped) {
    const std::string longValue(300, 'x');
    put("[File]\nPath =   \"/a b/\"  \nName=  n  \nLong=" + longValue + "\n");
    EXPECT_EQ(profile::getString(file_, "File", "Path", ""), "/a b/");
    EXPECT_EQ(profile::getString(file_, "File", "Name", ""), "n");
    EXPECT_EQ(profile::getString(file_, "File", "Long", "").size(), 254u);
    EXPECT_EQ(profile::getString(file_, "File", "Absent", std::string(300, 'd')).size(), 254u);
}

TEST_F(ProfileFile, EntriesThatWouldAddLinesAreRefused) {
    put("[A]\nk=1\n");
    const std::string before = content();
    EXPECT_FALSE(profile::writeString(file_, "A", "k", "1\r\n[Evil]\r\nx=1"));
    EXPECT_FALSE(profile::writeString(file_, "A", "k", std::string("a\0b", 3)));
    EXPECT_FALSE(profile::writeString(file_, "A\n[B", "k", "v"));
    EXPECT_FALSE(profile::writeString(file_, "A]", "k", "v"));
    EXPECT_FALSE(profile::writeString(file_, "A", "k=v", "v"));
    EXPECT_FALSE(profile::writeString(file_, "A", "", "v"));
    EXPECT_EQ(content(), before);
}

TEST_F(ProfileFile, FailedWriteLeavesTheOldFile) {
    put("[A]\nk=1\n");
    // A file-size limit makes the rewrite fail halfway, as a full disk would.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 12;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool written = profile::writeString(file_, "A", "k", std::string(100, 'v'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(content(), "[A]\nk=1\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST(ProfileDocument, FirstSectionOfANameWins) {
    auto doc = profile::Document::parse("[A]\nk=1\n[a]\nk=2\nj=3\n");
    std::string v;
    ASSERT_TRUE(doc.find("A", "k", v));
    EXPECT_EQ(v, "1");
    EXPECT_FALSE(doc.find("A", "j", v));
    ASSERT_TRUE(doc.set("a", "k", "9"));
    ASSERT_TRUE(doc.find("A", "k", v));
    EXPECT_EQ(v, "9");
}

}  // namespace

namespace {

TEST_F(ProfileFile, BatchWritesOnceAndReadsItsOwnChanges) {
    put("[A]\nk=1\n");
    {
        profile::Batch batch(file_);
        ASSERT_TRUE(profile::writeString(file_, "A", "k", "2"));
        ASSERT_TRUE(profile::writeString(file_, "B", "j", "3"));
        EXPECT_EQ(profile::getInt(file_, "A", "k", 0), 2);
        EXPECT_EQ(content(), "[A]\nk=1\n");  // nothing written before the batch closes
        EXPECT_FALSE(profile::writeString(file_, "A", "k", "x\ny"));
        EXPECT_TRUE(batch.close());
    }
    EXPECT_EQ(content(), "[A]\nk=2\n[B]\nj=3\n");
}

}  // namespace

namespace {

// A settings file is read as far as it can be; one that could not be read whole is never
// rewritten, so nothing in it is lost to the defaults.
TEST_F(ProfileFile, WhatCannotBeReadWholeIsReadAsFarAsItGoesAndNeverRewritten) {
    const std::string entry = "[Lumivo]\nWinState=1\n";
    // (how the settings path is made, whether its entry is read, whether a write may replace
    // it, and why not)
    using F = profile::WriteFailure;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool read;
        bool rewritten;
        F failure = F::None;
    } cases[] = {
        {"plain file", [&](const std::string& f) { std::ofstream(f) << entry; }, true, true},
        {"file at the size limit",
         [&](const std::string& f) { std::ofstream(f) << entry << std::string(profile::kMaxFileSize - entry.size(), '\n'); },
         true, true},
        {"link to a plain file",
         [&](const std::string& f) {
             std::ofstream(f + ".real") << entry;
             std::filesystem::create_symlink(f + ".real", f);
         },
         true, true},
        {"file over the size limit",
         [&](const std::string& f) { std::ofstream(f) << entry << std::string(profile::kMaxFileSize, '\n'); }, true,
         false, F::FileTooLarge},
        {"one long line after the entry",
         [&](const std::string& f) { std::ofstream(f) << entry << std::string(8 << 20, 'x'); }, true, false,
         F::FileTooLarge},
        {"one long comment line before the entry",
         [&](const std::string& f) {
             std::ofstream(f) << ";" << std::string(profile::kMaxFileSize, 'x') << "\n" << entry;
         },
         false, false, F::FileTooLarge},
        {"file without read permission",
         [&](const std::string& f) {
             std::ofstream(f) << entry;
             std::filesystem::permissions(f, std::filesystem::perms::none);
         },
         // root reads it all the same, but it has no write bit
         geteuid() == 0, false, geteuid() == 0 ? F::ReadOnly : F::System},
        {"FIFO without a writer", [](const std::string& f) { ::mkfifo(f.c_str(), 0600); }, false, false, F::NotAFile},
        {"link to an endless device", [](const std::string& f) { std::filesystem::create_symlink("/dev/zero", f); }, false,
         false, F::NotAFile},
        {"folder", [](const std::string& f) { std::filesystem::create_directory(f); }, false, false, F::NotAFile},
    };
    // The file as it stands: its kind, and the bytes of a regular file or of the one a link names.
    auto state = [](const std::string& f) {
        const auto kind = std::filesystem::symlink_status(f).type();
        std::error_code ec;
        const bool regular = std::filesystem::status(f, ec).type() == std::filesystem::file_type::regular;
        const std::string bytes = regular ? testfiles::bytesOf(f) : std::string();
        return std::to_string(int(kind)) + ":" + bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        std::filesystem::remove_all(file_, ec);
        std::filesystem::remove(file_ + ".real", ec);
        c.make(file_);
        EXPECT_EQ(profile::getInt(file_, "Lumivo", "WinState", 2), c.read ? 1 : 2);
        const std::string before = state(file_);
        {
            profile::Batch batch(file_);  // as the program saves its settings at the close
            EXPECT_EQ(profile::getString(file_, "lumivo", "winstate", "2"), c.read ? "1" : "2");
            ASSERT_TRUE(profile::writeString(file_, "Lumivo", "WinState", "0"));
            EXPECT_EQ(batch.close(), c.rewritten);
            EXPECT_EQ(batch.failure(), c.failure);
        }
        EXPECT_EQ(state(file_) != before, c.rewritten);
        EXPECT_EQ(profile::writeString(file_, "Lumivo", "WinWidth", "100"), c.rewritten);
        if (!c.rewritten) {
            EXPECT_EQ(state(file_), before);
        }
    }
}

}  // namespace

namespace {

// A write goes through links to the file they name, wherever that is, and the file keeps its
// permissions: a private file stays private. A read-only file is left as it was and the write
// says why; root could write it all the same, so its write bits decide.
TEST_F(ProfileFile, LinksAreWrittenThroughAndPermissionsKept) {
    namespace fs = std::filesystem;
    using P = fs::perms;
    const fs::path elsewhere = dir_ / "elsewhere";
    const std::string entry = "[Lumivo]\nWinState=1\n";
    auto plain = [&](const fs::path& f, P mode) {
        std::ofstream(f) << entry;
        fs::permissions(f, mode);
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const P created = P(0644 & ~mask);
    const P readOnly = P::owner_read | P::group_read | P::others_read;
    const P privateMode = P::owner_read | P::owner_write;
    const struct {
        const char* what;
        std::function<void()> make;
        fs::path real;  // the file the settings are in
        P mode;         // its permissions, before and after
        bool written;
    } cases[] = {
        {"relative link into another folder, through a link relative to its own folder",
         [&] {
             plain(elsewhere / "deeper" / "real.ini", P(0640));
             fs::create_symlink("deeper/real.ini", elsewhere / "hop");
             fs::create_symlink("elsewhere/hop", file_);
         },
         elsewhere / "deeper" / "real.ini", P(0640), true},
        {"absolute link to a private file",
         [&] {
             plain(elsewhere / "real.ini", privateMode);
             fs::create_symlink(elsewhere / "real.ini", file_);
         },
         elsewhere / "real.ini", privateMode, true},
        {"link to a file not made yet", [&] { fs::create_symlink("elsewhere/new.ini", file_); }, elsewhere / "new.ini",
         created, true},
        {"private file", [&] { plain(file_, privateMode); }, file_, privateMode, true},
        {"read-only file", [&] { plain(file_, readOnly); }, file_, readOnly, false},
        {"link to a read-only file",
         [&] {
             plain(elsewhere / "real.ini", readOnly);
             fs::create_symlink("elsewhere/real.ini", file_);
         },
         elsewhere / "real.ini", readOnly, false},
    };
    // Every name in the folder, links as links: a temporary file left behind shows here.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            out.push_back(e.path().lexically_relative(dir_).string() + (e.is_symlink() ? " -> " + fs::read_symlink(e).string() : ""));
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(file_, ec);
        fs::remove_all(elsewhere, ec);
        fs::create_directories(elsewhere / "deeper");
        c.make();
        std::vector<std::string> before = names();
        if (!fs::exists(c.real)) before.push_back(c.real.lexically_relative(dir_).string());
        std::sort(before.begin(), before.end());
        {
            profile::Batch batch(file_);
            EXPECT_EQ(profile::getInt(file_, "Lumivo", "WinState", 2), fs::exists(c.real) ? 1 : 2);
            ASSERT_TRUE(profile::writeString(file_, "Lumivo", "WinState", "0"));
            EXPECT_EQ(batch.close(), c.written);
            EXPECT_EQ(batch.failure(), c.written ? profile::WriteFailure::None : profile::WriteFailure::ReadOnly);
        }
        EXPECT_EQ(names(), before);
        EXPECT_EQ(fs::status(c.real).permissions(), c.mode);
        EXPECT_EQ(testfiles::bytesOf(c.real.string()), c.written ? "[Lumivo]\nWinState=0\n" : entry);
        EXPECT_EQ(profile::getInt(file_, "Lumivo", "WinState", 2), c.written ? 0 : 1);
    }
}

}  // namespace

namespace {

// What a write leaves is read whole at the next start. A line keeps the end it was read with;
// when the result would pass what is read, as few of the lines no look-up reads give way as
// make it fit, and when the entries alone pass it, nothing is written and the batch says why.
TEST_F(ProfileFile, WritesStayWithinWhatIsReadAndKeepEachLineEnd) {
    const size_t limit = profile::kMaxFileSize;
    const std::string entries = "[A]\r\nk=1\r\n";
    // A comment line that takes the file to `left` bytes under the limit.
    auto commentUpTo = [&](size_t used, size_t left) { return ";" + std::string(limit - used - left - 3, 'c') + "\r\n"; };
    const std::string unread = "stray\r\n\r\n; note\r\n[a]\r\nk=2\r\n";
    // A section hidden behind [A], after a long entry of [C] that takes the file to 5 bytes
    // under the limit with the blank lines after it: should the section's long header go
    // before its entry, that would be read in [C].
    const std::string headerOfC = entries + "[C]\r\nv=";
    const std::string hiddenHeader = "\r\n[a]" + std::string(40, ' ') + "\r\n";
    const size_t blanks = 10;
    const std::string hidden =
        headerOfC + std::string(limit - 5 - blanks - 5 - headerOfC.size() - hiddenHeader.size(), 'v') + hiddenHeader;
    const struct {
        const char* what;
        std::string before;
        std::string after;  // empty: left as it was
        profile::WriteFailure failure;
        size_t dropped;
    } cases[] = {
        {"LF lines with CR LF ones", entries + std::string(1000, '\n') + ";c\n",
         entries + std::string(1000, '\n') + ";c\nj=2\r\n[B]\r\nj=3\r\n", profile::WriteFailure::None, 0},
        {"a long comment near the limit", "x=0\r\n" + entries + commentUpTo(entries.size() + 5 + unread.size(), 10) + unread,
         "x=0\r\n" + entries + "stray\r\n\r\n; note\r\nj=2\r\n[a]\r\nk=2\r\n[B]\r\nj=3\r\n",
         profile::WriteFailure::None, 1},
        {"a hidden section near the limit", hidden + "z=5\r\n" + std::string(blanks, '\n'),
         "[A]\r\nk=1\r\nj=2\r\n" + hidden.substr(entries.size()) + std::string(blanks - 5, '\n') + "[B]\r\nj=3\r\n",
         profile::WriteFailure::None, 6},
        {"entries alone up to the limit", "[A]\r\nk=" + std::string(limit - 12, 'v') + "\r\n", "",
         profile::WriteFailure::ContentTooLarge, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.before);
        ASSERT_LE(c.before.size(), limit);
        {
            profile::Batch batch(file_);
            ASSERT_TRUE(profile::writeString(file_, "A", "j", "2"));
            ASSERT_TRUE(profile::writeString(file_, "B", "j", "3"));
            EXPECT_EQ(batch.close(), c.failure == profile::WriteFailure::None);
            EXPECT_EQ(batch.failure(), c.failure);
            EXPECT_EQ(batch.droppedLines(), c.dropped);
        }
        const std::string now = content();
        EXPECT_TRUE(now == (c.after.empty() ? c.before : c.after)) << now.size() << " bytes";
        EXPECT_LE(now.size(), limit);
        if (c.failure == profile::WriteFailure::None) {
            EXPECT_EQ(profile::getInt(file_, "B", "j", 0), 3);
            EXPECT_EQ(profile::getInt(file_, "A", "k", 0), 1);
            EXPECT_EQ(profile::getInt(file_, "C", "z", 0), 0);
        }
        // A single write holds to the same bounds.
        put(c.before);
        EXPECT_EQ(profile::writeString(file_, "B", "j", "3"), c.failure == profile::WriteFailure::None);
        EXPECT_LE(content().size(), limit);
    }
}

}  // namespace
