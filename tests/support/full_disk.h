#pragma once
// A full file system for the tests of what a write does when the disk is full: a small tmpfs
// mounted on a fresh folder (by root, or by an ordinary user's test in a user namespace of its
// own: root_namespace.h), filled up to the last block once the files the test needs are in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fulldisk {

class SmallDisk {
public:
    // A file system of kib KiB; ready() is false (with the reason) when it cannot be mounted.
    explicit SmallDisk(int kib = 64) {
        char folder[] = "/tmp/lumivo-full-XXXXXX";
        if (!::mkdtemp(folder)) {
            why_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        folder_ = folder;
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
        if (::mount("lumivo-full", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("mount tmpfs: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        // Whatever the test left goes with the file system.
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& folder() const { return folder_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // Takes every free block with one file, then whatever a last small write still finds.
    void fill() {
        const std::string name = path(".filler");
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'f');
        for (size_t piece : {block.size(), size_t(1)})
            while (::write(fd, block.data(), piece) > 0) {
            }
        ::close(fd);
        ASSERT_EQ(::access(name.c_str(), F_OK), 0);
    }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace fulldisk
