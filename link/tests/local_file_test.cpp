// The download file writer: whatever the sizes of the pieces it is given, written or placed
// straight into its room, the file holds exactly the bytes in order once committed.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "local_file.h"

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

// A process file such as a user namespace's maps takes its text in one write.
bool writeProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0) ::close(fd);
    return ok;
}

// In a child of its own: a 1 MiB memory file system mounted on folder. Exit code 0 when the
// writer refused the larger file at its reservation and left nothing behind, 1 when it did
// not, kNoFileSystem when no file system of its own could be mounted here.
constexpr int kNoFileSystem = 77;

[[noreturn]] void reserveOnAFullDisk(const char* folder) {
    // Root mounts in a mount namespace of its own; anyone else first becomes root of a user
    // namespace, mapped to itself so that it owns the files it makes.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kNoFileSystem);
        const std::string uidMap = "0 " + std::to_string(uid) + " 1", gidMap = "0 " + std::to_string(gid) + " 1";
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", uidMap) || !writeProcFile("/proc/self/gid_map", gidMap))
            ::_exit(kNoFileSystem);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder, "tmpfs", 0, "size=1m") != 0)
        ::_exit(kNoFileSystem);
    const size_t length = 2 * ombrix::LocalFileWriter::kWritebackPiece;
    {
        ombrix::LocalFileWriter writer;
        if (!writer.open(std::string(folder) + "/big.bin")) ::_exit(1);
        writer.reserve(length);
        if (writer.ok()) ::_exit(1);
        // What comes after is dropped: nothing is written, and the commit fails.
        writer.write(std::string(ombrix::LocalFileWriter::kBlockSize, 'x'));
        if (writer.commit()) ::_exit(1);
    }
    struct statvfs fs{};
    if (::statvfs(folder, &fs) != 0 || fs.f_bfree != fs.f_blocks) ::_exit(1);
    ::_exit(0);
}

TEST(LocalFileWriter, AFileTooLargeForTheDiskFailsAtItsReservation) {
    char folder[] = "/tmp/ombrix-full-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) reserveOnAFullDisk(folder);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::rmdir(folder);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    if (WEXITSTATUS(status) == kNoFileSystem) GTEST_SKIP() << "no memory file system of its own can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a reservation larger than the disk was not a failure, or left data";
}

}  // namespace
