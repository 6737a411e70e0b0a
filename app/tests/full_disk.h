#pragma once
// A full file system for the tests of what a save does when the disk is full: a small tmpfs
// mounted on a fresh folder (the tests run as root, as CI does), filled up to the last block
// once the files the test needs are in place.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace fulldisk {

class SmallDisk {
public:
    // A file system of kib KiB; ready() is false (with the reason) when it cannot be mounted.
    explicit SmallDisk(int kib = 64) {
        const std::string where = QFile::encodeName(dir_.path()).toStdString();
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
        if (::mount("lumivo-full", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("mount tmpfs: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return mounted_; }
    const std::string& why() const { return why_; }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Takes every free block with one file, then whatever a last small write still finds.
    void fill() {
        const QByteArray name = QFile::encodeName(path(QStringLiteral(".filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'f');
        for (size_t piece : {block.size(), size_t(1)})
            while (::write(fd, block.data(), piece) > 0) {
            }
        ::close(fd);
        ASSERT_EQ(::access(name.constData(), F_OK), 0);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace fulldisk
