// A download killed mid-way leaves its hidden file behind, holding the whole length it
// reserved. Downloads into the folder leave it alone (a download touches nothing but its own
// file); the start's clean-up removes it from the journal, but never the file of a download of
// another process that still runs there, nor a file that is not such a left-over.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "block_reader.h"
#include "download_children.h"
#include "file_bytes.h"
#include "local_file.h"
#include "peer.h"
#include "root_namespace.h"
#include "scratch_folder.h"
#include "scpi_link.h"

namespace {

// The names in folder, sorted.
std::vector<std::string> namesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    if (d) ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// The disk space the entries of folder take.
uint64_t spaceHeldIn(const std::string& folder) {
    uint64_t held = 0;
    for (const std::string& name : namesInFolder(folder)) {
        struct stat st{};
        if (::lstat((folder + name).c_str(), &st) == 0) held += uint64_t(st.st_blocks) * 512;
    }
    return held;
}

bool isDownloadFile(const std::string& name) { return name.rfind(".download-", 0) == 0 && name.size() == 16; }

// Waits (with a guard against a hang) until a download file that appears in folder, which
// inotify watches for new names, has data written to it. A file made without a name and named
// later is written through a descriptor the folder's watch does not see: the file is watched
// itself once its name appears.
bool dataWrittenToADownload(int watch, const std::string& folder) {
    alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
    pollfd p{watch, POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0) {
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_MODIFY) return true;
            if (!(e->mask & IN_CREATE) || e->len == 0 || !isDownloadFile(e->name)) continue;
            const std::string file = folder + e->name;
            if (::inotify_add_watch(watch, file.c_str(), IN_MODIFY) < 0) continue;
            struct stat st{};
            if (::stat(file.c_str(), &st) == 0 && st.st_size > 0) return true;
        }
    }
    return false;
}

// Downloads a small file into folder through the writer; true when it was written.
bool downloadInto(const std::string& path, const std::string& bytes) {
    ombrix::LocalFileWriter writer;
    if (!writer.open(path)) return false;
    writer.write(bytes);
    return writer.commit();
}

TEST(DownloadLeftovers, AKilledDownloadHoldsNoSpacePastTheNextStart) {
    if (!rootns::runHere(rootns::Needs::Owners, "a file of another user")) return;
    // Declared first, so that it goes last, with whatever a failure left in it.
    const Scratch scratch("/tmp/ombrix-killed-XXXXXX");
    ASSERT_FALSE(scratch.path().empty());
    const std::string folder = scratch.path() + "/";
    const uint64_t length = ombrix::BlockReader::kMaxLength;
    // A download of another process runs in the folder all along, until it is told to finish.
    DownloadChild other(folder, 1024 * 1024, 1024 * 1024);
    ASSERT_FALSE(other.path().empty());
    const std::string otherName = other.path().substr(folder.size());
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, scratch.path().c_str(), IN_CREATE), 0);

    // A download of the largest file, announced whole and sent in part, then killed once the
    // first of it reached its file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Peer peer({[&](int fd) {
            Peer::readLine(fd);
            const std::string digits = std::to_string(length);
            Peer::send(fd, "#" + std::to_string(digits.size()) + digits + std::string(2 * 1024 * 1024, 'k'));
            Peer::readLine(fd, 120000);  // until the client is gone
        }});
        CScpi link;
        ScpiStatus st = 1;
        link.Connect(&st, "127.0.0.1", int16_t(peer.port()), 5000);
        if (st != 0) ::_exit(9);
        link.GetFile(&st, "\\Public\\BIG.BIN", (folder + "BIG.BIN").c_str(), 60000);
        ::_exit(8);
    }
    const bool written = dataWrittenToADownload(watch, folder);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(watch);
    ASSERT_TRUE(written) << "the download wrote nothing";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the download ended before it was killed";
    std::vector<std::string> leftOver = namesInFolder(folder);
    std::erase(leftOver, otherName);
    ASSERT_EQ(leftOver.size(), 1u);
    ASSERT_TRUE(isDownloadFile(leftOver[0])) << leftOver[0];
    EXPECT_GE(spaceHeldIn(folder), length) << "the killed download did not hold its reservation";

    // Files that are no left-over of a download stay: other names, a link, a folder, a file
    // of another user.
    const std::vector<std::string> notLeftOvers = {".download-abc", ".download-abcdefg", ".download-ab_def",
                                                   "x.download-abcdef", ".download-LinkTo", ".download-Folder",
                                                   ".download-Others"};
    for (const char* name : {".download-abc", ".download-abcdefg", ".download-ab_def", "x.download-abcdef"})
        std::ofstream(folder + name) << "keep";
    std::ofstream(folder + "target") << "linked";
    ASSERT_EQ(::symlink((folder + "target").c_str(), (folder + ".download-LinkTo").c_str()), 0);
    ASSERT_EQ(::mkdir((folder + ".download-Folder").c_str(), 0700), 0);
    std::ofstream(folder + ".download-Others") << "theirs";
    ASSERT_EQ(::chown((folder + ".download-Others").c_str(), 65534, 65534), 0) << "the tests run as root";

    // A download into the folder takes nothing there.
    ASSERT_TRUE(downloadInto(folder + "first.bin", "first"));
    EXPECT_EQ(::access(other.path().c_str(), F_OK), 0) << "a running download's file was removed";
    EXPECT_EQ(::access((folder + leftOver[0]).c_str(), F_OK), 0) << "a download cleaned up its folder";
    // The start removes the left-over, and only that: the other download still runs.
    EXPECT_EQ(downloads::removeLeftovers(), 1);
    EXPECT_EQ(::access(other.path().c_str(), F_OK), 0) << "a running download's file was removed";
    ASSERT_TRUE(other.finish(folder + "other.bin"));
    ASSERT_TRUE(downloadInto(folder + "second.bin", "second"));
    std::vector<std::string> expected = notLeftOvers;
    for (const char* name : {"first.bin", "other.bin", "second.bin", "target"}) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesInFolder(folder), expected);
    EXPECT_LT(spaceHeldIn(folder), 2 * 1024 * 1024) << "space is still held";
    EXPECT_EQ(testfiles::bytesOf(folder + "target"), "linked");
    EXPECT_EQ(testfiles::bytesOf(folder + "other.bin"), std::string(1024 * 1024, 'd'));
}

}  // namespace
