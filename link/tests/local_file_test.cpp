// The download file writer: whatever the sizes of the pieces it is given, written or placed
// straight into its room, the file holds exactly the bytes in order once committed.
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "full_disk.h"
#include "local_file.h"
#include "root_namespace.h"

namespace {

TEST(LocalFileWriter, PiecesOfAnySizeGiveTheSameFile) {
    const size_t k = ombrix::LocalFileWriter::kBlockSize;
    std::string data(4 * k + 17, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 131 + (i >> 9));
    struct Case {
        const char* name;
        std::vector<size_t> pieces;  // repeated until the data is used up
        // How the pieces are given: written, placed into room() (at most its size), or in turn.
        enum { Write, Room, Alternate } via = Write;
        bool reserved = false;  // the whole length reserved before the data
    } cases[] = {
        {"single bytes then large", {1, 1, 1, 3 * k}},
        {"blocks behind a short first piece", {k - 10, k, k}},
        {"exact blocks", {k}},
        {"just over a block", {k + 1}},
        {"small pieces", {1000}},
        {"a block and more at once", {2 * k + 5, 7}},
        {"everything at once", {data.size()}},
        {"into the room in odd pieces", {1, 65536, 300007}, Case::Room},
        {"into the room as it comes", {data.size()}, Case::Room},
        {"room and writes in turn", {10, k + 3, 65536, 2 * k}, Case::Alternate},
        {"reserved, then written in pieces", {k + 3, 65536}, Case::Write, true},
        {"reserved, then placed into the room", {data.size()}, Case::Room, true},
    };
    static_assert(4 * ombrix::LocalFileWriter::kBlockSize > ombrix::LocalFileWriter::kWritebackPiece - 17);
    char folder[] = "/tmp/ombrix-writer-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string path = std::string(folder) + "/out.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ombrix::LocalFileWriter writer;
        ASSERT_TRUE(writer.open(path));
        if (c.reserved) writer.reserve(data.size());
        size_t at = 0;
        for (size_t i = 0; at < data.size(); ++i) {
            size_t n = std::min(c.pieces[i % c.pieces.size()], data.size() - at);
            if (c.via == Case::Room || (c.via == Case::Alternate && i % 2 == 0)) {
                const std::span<char> room = writer.room();
                ASSERT_FALSE(room.empty());
                n = std::min(n, room.size());
                std::memcpy(room.data(), data.data() + at, n);
                writer.wrote(n);
            } else {
                writer.write(std::string_view(data).substr(at, n));
            }
            at += n;
        }
        ASSERT_TRUE(writer.commit());
        const std::string written = testfiles::bytesOf(path);
        EXPECT_TRUE(written == data) << "sizes " << written.size() << " and " << data.size();
    }
    ::unlink(path.c_str());
    ::rmdir(folder);
}

// A file too large for the disk fails at its reservation, before any of it is written: later
// writes are dropped, the commit fails, and the disk is left as empty as it was.
TEST(LocalFileWriter, AFileTooLargeForTheDiskFailsAtItsReservation) {
    if (!rootns::runHere(rootns::Needs::Mounts, "a small tmpfs to fill")) return;
    fulldisk::SmallDisk disk(1024);
    ASSERT_TRUE(disk.ready()) << disk.why();
    struct statvfs empty{};
    ASSERT_EQ(::statvfs(disk.folder().c_str(), &empty), 0);
    {
        ombrix::LocalFileWriter writer;
        ASSERT_TRUE(writer.open(disk.path("big.bin")));
        writer.reserve(2 * ombrix::LocalFileWriter::kWritebackPiece);
        EXPECT_FALSE(writer.ok()) << "a reservation larger than the disk was not a failure";
        writer.write(std::string(ombrix::LocalFileWriter::kBlockSize, 'x'));
        EXPECT_FALSE(writer.commit());
    }
    struct statvfs after{};
    ASSERT_EQ(::statvfs(disk.folder().c_str(), &after), 0);
    EXPECT_EQ(after.f_bfree, empty.f_bfree) << "the failed file left data behind";
}

}  // namespace
