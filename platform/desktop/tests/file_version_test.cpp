/*
 * Checks that the version this test binary embeds through the macro below can be read back from
 * its own file, that the parser asks its read callback for only a small part of the binary, and
 * that files lacking a readable version (text, cut or empty binaries, missing paths, folders) make
 * the reader return false.
 */
#include "desktop/file_version.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

LUMIVO_FILE_VERSION(1, 0, 40000, 2, 5, 6, 7, 8);

namespace {

std::string exePath() {
    char buf[4096];
    // readlink writes no terminating zero, so the length it returns builds the string; on failure
    // the empty path makes readFileVersion fail.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileVersion, ReadsTheBlobOfABinary) {
    desktop::FileVersion v;
    ASSERT_TRUE(desktop::readFileVersion(exePath(), v));
    EXPECT_EQ(desktop::versionText(v.file), "1.0.40000.2");  // halves above 32767 stay unsigned
    EXPECT_EQ(desktop::versionText(v.product), "5.6.7.8");
}

TEST(FileVersion, ReadsTheTableAndTheBlobOnly) {
    const std::string binary = contentsOf(exePath());
    uint64_t asked = 0;
    desktop::FileVersion v;
    ASSERT_TRUE(desktop::parseFileVersion(
        [&](uint64_t offset, size_t n, void* destination) {
            asked += n;
            // Checks offset against the size before comparing n with what remains, so offset + n
            // is never computed and cannot overflow.
            if (offset > binary.size() || n > binary.size() - offset) return false;
            std::memcpy(destination, binary.data() + offset, n);
            return true;
        },
        v));
    EXPECT_EQ(desktop::versionText(v.product), "5.6.7.8");
    // asked counts every byte requested, so staying under 16 KiB shows the whole binary is not
    // read.
    EXPECT_LT(asked, 16u * 1024) << "of a binary of " << binary.size() << " bytes";
}

TEST(FileVersion, FilesWithoutAReadableBlob) {
    QTemporaryDir dir;
    const std::string binary = contentsOf(exePath());
    // The explicit length 32 keeps the embedded zero bytes, which a plain C-string constructor
    // would stop at.
    const std::string blobMarker("Lumivo-FileVer1\0\1\0\2\0\3\0\4\0\5\0\6\0\7\0\x8\0", 32);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain text", "no version here"},
        {"the marker outside any binary", "text " + blobMarker + " more"},
        {"a binary cut before its section table", binary.substr(0, binary.size() / 2)},
        {"only the start of a binary", binary.substr(0, 40)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = dir.filePath("lib.so").toStdString();
        // trunc empties the shared path each time, so no bytes of an earlier, longer case stay
        // behind.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << c.bytes;
        desktop::FileVersion v;
        EXPECT_FALSE(desktop::readFileVersion(p, v));
    }
    desktop::FileVersion v;
    EXPECT_FALSE(desktop::readFileVersion("/no/such/lib.so", v));
    EXPECT_FALSE(desktop::readFileVersion(dir.path().toStdString(), v)) << "a folder";
}

}  // namespace
