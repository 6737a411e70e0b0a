#include "downloads/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

namespace downloads {

int followLinks(const std::string& file, std::string& target) {
    target = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info{};
        if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n < 0) return errno;
        if (size_t(n) == sizeof link) return ENAMETOOLONG;
        const std::string next(link, size_t(n));
        if (!next.empty() && next.front() == '/') {
            target = next;
        } else {
            const size_t slash = target.rfind('/');
            target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
        }
    }
    return ELOOP;
}

namespace {

// Gives fd every extended attribute of file (its access list among them) as it is: 0, or the
// errno of the first that could not be read or given.
int copyAttributes(const std::string& file, int fd) {
    std::string names(1024, '\0');
    ssize_t n;
    while ((n = ::llistxattr(file.c_str(), names.data(), names.size())) < 0 && errno == ERANGE) {
        const ssize_t needed = ::llistxattr(file.c_str(), nullptr, 0);
        if (needed < 0) return errno;
        names.resize(size_t(needed) + 1);
    }
    // A file system without extended attributes has none to keep.
    if (n < 0) return errno == ENOTSUP ? 0 : errno;
    std::string value;
    for (size_t at = 0; at < size_t(n);) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) continue;
        ssize_t size = ::lgetxattr(file.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return errno;
        value.resize(size_t(size));
        size = ::lgetxattr(file.c_str(), name.c_str(), value.data(), value.size());
        if (size < 0) return errno;
        // A security label is the system's to give (by the folder's rules), not the user's.
        if (::fsetxattr(fd, name.c_str(), value.data(), size_t(size), 0) != 0 && name.rfind("security.", 0) != 0)
            return errno;
    }
    return 0;
}

}  // namespace

FileReplacement::~FileReplacement() { discard(); }

Replaced FileReplacement::fail(int error) {
    discard();
    error_ = error;
    return Replaced::System;
}

Replaced FileReplacement::open(const std::string& path, bool named) {
    discard();
    error_ = 0;
    if (path.empty() || path.back() == '/') return fail(EISDIR);
    if (const int error = followLinks(path, target_); error != 0) return fail(error);
    // Absolute: a mark for the trash names the file's place for a clean-up in a later run.
    if (target_.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return fail(errno);
        target_ = std::string(cwd) + '/' + target_;
    }
    struct stat old{};
    replaces_ = ::stat(target_.c_str(), &old) == 0;
    if (!replaces_ && errno != ENOENT) return fail(errno);
    if (replaces_ && !S_ISREG(old.st_mode)) return Replaced::NotAFile;
    // The owner-write bit is what the user made read-only; root may write anything else.
    if (replaces_ && ((old.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0))
        return Replaced::ReadOnly;

    const std::string folder = target_.substr(0, target_.rfind('/') + 1);
    if (!file_.create(folder, replaces_ ? 0600 : 0666, named)) return fail(errno);
    fd_ = file_.fd();
    temp_ = file_.path();
    if (replaces_) {
        // The group first: a change of owner or group may clear mode bits, which are set
        // after it. The owner is given only just before the name (a file of another owner is
        // none a clean-up of ours trusts), but whether it can be is learnt now.
        struct stat made{};
        if (::fstat(fd_, &made) != 0) return fail(errno);
        owner_ = old.st_uid;
        mode_ = old.st_mode & 07777;
        int error = 0;
        if (made.st_gid != old.st_gid && ::fchown(fd_, uid_t(-1), old.st_gid) != 0) error = errno;
        if (error == 0 && made.st_uid != old.st_uid &&
            (::fchown(fd_, old.st_uid, gid_t(-1)) != 0 || ::fchown(fd_, made.st_uid, gid_t(-1)) != 0))
            error = errno;
        if (error != 0) {
            discard();
            error_ = error;
            return error == EPERM ? Replaced::OwnerNotKept : Replaced::System;
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) return fail(errno);
        // After the mode: an access list sets the group bits from its mask.
        if (const int error = copyAttributes(target_, fd_); error != 0) {
            discard();
            error_ = error;
            return Replaced::AttributesNotKept;
        }
    }
    return Replaced::Done;
}

Replaced FileReplacement::close() {
    if (fd_ < 0) return temp_.empty() ? fail(EBADF) : Replaced::Done;
    // The data reaches the disk before the name: a late write error keeps the old file. The
    // data and its length are what the name needs; the marks and times may follow.
    int error = ::fdatasync(fd_) == 0 ? 0 : errno;
    if (error == 0 && !file_.name(true)) error = errno;
    temp_ = file_.path();
    if (file_.close() != 0 && error == 0) error = errno;
    fd_ = -1;
    return error == 0 ? Replaced::Done : fail(error);
}

Replaced FileReplacement::commit() {
    if (const Replaced closed = close(); closed != Replaced::Done) return closed;
    if (replaces_ && owner_ != ::geteuid()) {
        // The mode again: a change of owner clears the set-user and set-group bits.
        if (::lchown(temp_.c_str(), owner_, gid_t(-1)) != 0 || ::chmod(temp_.c_str(), mode_) != 0) return fail(errno);
    }
    // Its journal entry goes with the step (a file that takes the name of a spare of ours stays
    // ours, for the step that waits for the spare).
    if (!file_.renameOver(target_)) return fail(errno);
    temp_.clear();
    return Replaced::Done;
}

void FileReplacement::discard() {
    fd_ = -1;
    file_.remove();
    temp_.clear();
}

namespace {

// 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? EIO : errno;
        done += size_t(n);
    }
    return 0;
}

// A file that does not exist yet is written whole without a name, synced, and named by one
// link: a kill at any step leaves nothing, and there is no spare to name and rename. Nothing
// where the file system makes no files without a name or the name came meanwhile: the spare's
// road then.
std::optional<Replaced> createWhole(const std::string& path, std::string_view bytes, int* error) {
    std::string target;
    struct stat st{};
    if (followLinks(path, target) != 0 || ::lstat(target.c_str(), &st) == 0 || errno != ENOENT) return std::nullopt;
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    int failure = writeAll(fd, bytes);
    // The data reaches the disk before the name.
    if (failure == 0 && ::fdatasync(fd) != 0) failure = errno;
    if (failure == 0) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) failure = errno;
    }
    ::close(fd);
    if (failure == EEXIST || failure == ENOENT || failure == EPERM || failure == EOPNOTSUPP) return std::nullopt;
    if (error) *error = failure;
    return failure == 0 ? Replaced::Done : Replaced::System;
}

}  // namespace

Replaced replaceWhole(const std::string& path, std::string_view bytes, int* error) {
    if (const std::optional<Replaced> made = createWhole(path, bytes, error)) return *made;
    // Written without a name, and named only once on the disk, just before the rename.
    FileReplacement file;
    Replaced result = file.open(path, false);
    if (result == Replaced::Done) {
        if (const int failure = writeAll(file.fd(), bytes); failure != 0) {
            if (error) *error = failure;
            return Replaced::System;
        }
    }
    if (result == Replaced::Done) result = file.commit();
    if (error) *error = file.error();
    return result;
}

}  // namespace downloads
