#include "downloads/replace_file.h"

#include "downloads/open_files.h"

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

namespace {

constexpr char kAccessList[] = "system.posix_acl_access";

// Errors of a file system that keeps no modes, owners or attributes at all (a FAT volume in
// user space): nothing of the old file's is lost there by not giving it.
bool keepsNone(int error) { return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP; }

// The value of an extended attribute of an open file; false when it has none (or no such).
bool valueOf(int fd, const char* name, std::string& value) {
    ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(size_t(size));
    size = ::fgetxattr(fd, name, value.data(), value.size());
    if (size < 0) return false;
    value.resize(size_t(size));
    return true;
}

// Gives fd every extended attribute of file (its access list among them) as it is: 0, or the
// errno of the first that could not be read or given. file: selfPath of the old file, so links
// are not followed again.
int copyAttributes(const std::string& file, int fd) {
    std::string names(1024, '\0');
    ssize_t n;
    while ((n = ::listxattr(file.c_str(), names.data(), names.size())) < 0 && errno == ERANGE) {
        const ssize_t needed = ::listxattr(file.c_str(), nullptr, 0);
        if (needed < 0) return errno;
        names.resize(size_t(needed) + 1);
    }
    // A file system without extended attributes has none to keep.
    if (n < 0) return errno == ENOTSUP ? 0 : errno;
    std::string value, now;
    for (size_t at = 0; at < size_t(n);) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) continue;
        ssize_t size = ::getxattr(file.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return errno;
        value.resize(size_t(size));
        size = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
        if (size < 0) return errno;
        value.resize(size_t(size));
        // Given only where the new file differs. A security label is the system's to give (by
        // the folder's rules), not the user's.
        if (valueOf(fd, name.c_str(), now) && now == value) continue;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0 && name.rfind("security.", 0) != 0)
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
    path_ = path;
    if (path.empty() || path.back() == '/') return fail(EISDIR);
    if (const int error = spot_.find(path); error != 0) return fail(error);
    return openFound(named);
}

Replaced FileReplacement::openFound(bool named) {
    // The old file stays open as a place until its owner, mode and attributes are copied: its
    // name is not looked up again.
    struct Close {
        int fd;
        ~Close() {
            if (fd >= 0) ::close(fd);
        }
    } const old_fd{::openat(folder(), name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    if (old_fd.fd < 0 && errno != ENOENT) return fail(errno);
    replaces_ = old_fd.fd >= 0;
    struct stat old{};
    if (replaces_ && ::fstat(old_fd.fd, &old) != 0) return fail(errno);
    // Absolute, as the kernel reached the folder: the trash's record names it so.
    if (const int error = placeOf(folder(), target_); error != 0) return fail(error);
    target_ += name();
    if (replaces_ && !S_ISREG(old.st_mode)) return Replaced::NotAFile;
    // The owner-write bit is what the user made read-only; root may write anything else.
    if (replaces_ &&
        ((old.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, selfPath(old_fd.fd).c_str(), W_OK, AT_EACCESS) != 0))
        return Replaced::ReadOnly;

    const int place = ::fcntl(folder(), F_DUPFD_CLOEXEC, 0);
    if (place < 0 || !file_.create(place, replaces_ ? 0600 : 0666, named)) return fail(errno);
    fd_ = file_.fd();
    temp_ = file_.path();
    if (!replaces_) return Replaced::Done;
    // Everything on the open file, before it takes the name: a name in a folder another may
    // write can stand for another file by then. Each only where the new file differs. The
    // group and owner first: a change of them may clear mode bits.
    struct stat made{};
    if (::fstat(fd_, &made) != 0) return fail(errno);
    int error = 0;
    const bool owned = made.st_gid != old.st_gid || made.st_uid != old.st_uid;
    if (made.st_gid != old.st_gid && ::fchown(fd_, uid_t(-1), old.st_gid) != 0) error = errno;
    if (error == 0 && made.st_uid != old.st_uid && ::fchown(fd_, old.st_uid, gid_t(-1)) != 0) error = errno;
    if (error != 0 && !keepsNone(error)) {
        discard();
        error_ = error;
        return error == EPERM ? Replaced::OwnerNotKept : Replaced::System;
    }
    // The access list the folder's default gave the new file is none of the old file's, which
    // gets its own back below.
    std::string list;
    if (valueOf(fd_, kAccessList, list) && ::fremovexattr(fd_, kAccessList) != 0 && errno != ENODATA && !keepsNone(errno)) {
        error = errno;
        discard();
        error_ = error;
        return Replaced::AttributesNotKept;
    }
    // A file system that keeps no modes may refuse even as the owner asks (EPERM): the new
    // file keeps the mode it was made with, no wider than the old file's owner alone.
    if (owned && ::fstat(fd_, &made) != 0) return fail(errno);
    if ((made.st_mode & 07777) != (old.st_mode & 07777) && ::fchmod(fd_, old.st_mode & 07777) != 0 &&
        !keepsNone(errno) && errno != EPERM)
        return fail(errno);
    // After the mode: an access list sets the group bits from its mask.
    if (const int copied = copyAttributes(selfPath(old_fd.fd), fd_); copied != 0) {
        discard();
        error_ = copied;
        return Replaced::AttributesNotKept;
    }
    return Replaced::Done;
}

std::string FileReplacement::temporaryInFolder() const {
    if (temp_.empty() || file_.folder() < 0) return {};
    return selfPath(file_.folder()) + temp_.substr(temp_.rfind('/'));
}

Replaced FileReplacement::close() {
    if (fd_ < 0) return temp_.empty() ? fail(EBADF) : Replaced::Done;
    // The data reaches the disk before the name: a late write error keeps the old file. The
    // data and its length are what the name needs; the marks and times may follow.
    int error = file_.sync();
    if (error == 0 && !file_.name()) error = errno;
    temp_ = file_.path();
    if (file_.close() != 0 && error == 0) error = errno;
    fd_ = -1;
    return error == 0 ? Replaced::Done : fail(error);
}

Replaced FileReplacement::commit(const struct timespec* modified) {
    if (const Replaced closed = close(); closed != Replaced::Done) return closed;
    // The path still leads to the folder the file was made in: one put aside meanwhile (for a
    // link to another) is not where the user saves now. The rename stays inside the folder.
    if (!spot_.stillAt(path_)) return fail(ENOENT);
    // Its journal entry goes with the step (a file that takes the name of a spare of ours stays
    // ours, for the step that waits for the spare). A new file takes a name still free only.
    if (!file_.renameOver(name(), replaces_, modified)) return fail(errno);
    temp_.clear();
    return Replaced::Done;
}

void FileReplacement::discard() {
    fd_ = -1;
    file_.remove();
    temp_.clear();
}

namespace {

// A file that does not exist yet (its spot was found free) is written whole without a name,
// synced, and named by one link in its folder: a kill at any step leaves nothing, and there is
// no spare to name and rename. A name that came meanwhile is not replaced: it is an existing
// file (EEXIST). Nothing where the file system makes no files without a name: the spare's road
// then.
std::optional<Replaced> createWhole(const Spot& spot, const std::string& path, std::string_view bytes, int* error) {
    const int fd = ::openat(spot.folder(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    int failure = writeAll(fd, bytes);
    // The data reaches the disk before the name.
    if (failure == 0 && ::fdatasync(fd) != 0) failure = errno;
    const bool there = failure == 0 && spot.stillAt(path);
    if (failure == 0 && !there) failure = ENOENT;
    if (there && ::linkat(AT_FDCWD, selfPath(fd).c_str(), spot.folder(), spot.name().c_str(), AT_SYMLINK_FOLLOW) != 0)
        failure = errno;
    ::close(fd);
    if (there && (failure == ENOENT || failure == EPERM || failure == EOPNOTSUPP)) return std::nullopt;
    if (error) *error = failure;
    return failure == 0 ? Replaced::Done : Replaced::System;
}

}  // namespace

Replaced replaceWhole(const std::string& path, std::string_view bytes, int* error) {
    // The folder is found once: both roads work in it.
    FileReplacement file;
    file.path_ = path;
    if (const int failure = path.empty() || path.back() == '/' ? EISDIR : file.spot_.find(path); failure != 0) {
        if (error) *error = failure;
        return Replaced::System;
    }
    struct stat st{};
    const bool free = ::fstatat(file.folder(), file.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    if (free) {
        if (const std::optional<Replaced> made = createWhole(file.spot_, path, bytes, error)) return *made;
    }
    // Written without a name, and named only once on the disk, just before the rename.
    Replaced result = file.openFound(false);
    // A file that came under the name since it was found free is one the caller did not ask about.
    if (result == Replaced::Done && free && file.replaces()) {
        if (error) *error = EEXIST;
        return Replaced::System;
    }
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
