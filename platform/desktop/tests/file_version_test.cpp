#include "desktop/file_version.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

LUMIVO_FILE_VERSION(1, 0, 40000, 2, 5, 6, 7, 8);

namespace {

std::string exePath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST(FileVersion, ReadsTheBlobOfABinary) {
    desktop::FileVersion v;
    ASSERT_TRUE(desktop::readFileVersion(exePath(), v));
    EXPECT_EQ(desktop::versionText(v.file), "1.0.40000.2");  // halves above 32767 stay unsigned
    EXPECT_EQ(desktop::versionText(v.product), "5.6.7.8");
}

TEST(FileVersion, MissingFileOrBlob) {
    desktop::FileVersion v;
    EXPECT_FALSE(desktop::readFileVersion("/no/such/lib.so", v));
    QTemporaryDir dir;
    const std::string p = dir.filePath("plain.so").toStdString();
    std::ofstream(p) << "no version here";
    EXPECT_FALSE(desktop::readFileVersion(p, v));
}

}  // namespace
