#include "downloads/download_files.h"

#include "downloads/folder_steps.h"
#include "downloads/open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "downloads/journal.h"

namespace downloads {
namespace {

constexpr std::string_view kPrefix = ".download-";
constexpr size_t kRandomLetters = 6;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string randomName() { return std::string(kPrefix) + randomLetters(kRandomLetters); }


}  // namespace

bool isDownloadName(const std::string& name) {
    if (name.size() != kPrefix.size() + kRandomLetters || std::string_view(name).substr(0, kPrefix.size()) != kPrefix)
        return false;
    for (char c : std::string_view(name).substr(kPrefix.size()))
        if (!isLetter(c)) return false;
    return true;
}

DownloadFile::~DownloadFile() {
    remove();
    if (folder_ >= 0) ::close(folder_);
}

bool DownloadFile::putOwnEntry(const std::string& name, bool sync, std::string& entry) {
    entry = temporaryEntry(device_, inode_, folderDevice_, folderInode_, name);
    if (putTemporary(entry, folderDevice_, folderInode_, place_, sync)) return true;
    entry.clear();
    return false;
}

bool DownloadFile::create(const std::string& folder, mode_t mode, bool named) {
    const int fd = openFolder(folder);
    if (fd < 0) return false;
    const bool made = create(fd, mode, named);
    given_ = folder;
    if (!path_.empty()) path_ = given_ + name_;
    return made;
}

bool DownloadFile::create(int folder, mode_t mode, bool named) {
    remove();
    if (folder_ >= 0) ::close(folder_);
    folder_ = folder;
    entrySynced_ = volumeCarries_ = false;
    struct stat st{};
    if (::fstat(folder_, &st) != 0) return false;
    folderDevice_ = st.st_dev;
    folderInode_ = st.st_ino;
    place_ = placeOf(folder_);
    given_ = place_;
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    const bool nameless = fd_ >= 0;
    std::string pending;
    if (nameless) {
        name_ = randomName();
    } else {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        // A file system without files that have no name: the file is named at once, empty. Its
        // name is in the journal, on the disk, before the file is made: a kill before the file's
        // own entry leaves nothing the start does not know.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = randomName();
            pending = pendingEntry(folderDevice_, folderInode_, name_);
            if (!putTemporary(pending, folderDevice_, folderInode_, place_, true)) pending.clear();
            fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd_ >= 0) break;
            const int error = errno;
            dropEntry(pending);
            errno = error;
            if (error != EEXIST) return false;
        }
        if (fd_ < 0) return false;
        path_ = given_ + name_;
    }
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        remove();
        dropEntry(pending);
        errno = error;
        return false;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    // Named, the file's entry is on the disk before anything is written to it. Without a name
    // the file is no left-over: the entry has to be on the disk only before it gets one. On
    // a volume that keeps its changes in order and holds the journal too, an entry put just
    // before the name reaches the disk no later than the name: it is put then, and the
    // file's sync waits for none of it. Elsewhere it is put now, and the journal's sync
    // begins at once, beside the writing of the file.
    if (nameless) {
        std::lock_guard hold(journal().lock);
        volumeCarries_ = journalFd(true) >= 0 && journal().device == device_ && syncCarriesEarlierChanges(fd_);
    }
    if (!volumeCarries_) putOwnEntry(name_, !nameless, entry_);
    dropEntry(pending);
    if (nameless && named) return name();
    if (nameless && !entry_.empty() && !volumeCarries_) journalSync_ = beginSyncBeside();
    return true;
}

bool DownloadFile::waitForJournalSync() {
    const uint64_t ticket = journalSync_;
    journalSync_ = 0;
    return syncedBeside(ticket);
}

void DownloadFile::recordProof() {
    struct statx st{};
    if (entry_.empty() || ::statx(fd_, "", AT_EMPTY_PATH, STATX_BTIME | STATX_SIZE, &st) != 0 || (st.stx_mask & STATX_BTIME))
        return;
    std::string deed = std::string(kSize) + std::to_string(st.stx_size);
    if (uint32_t generation = 0; fileGeneration(fd_, generation))
        deed += '\n' + std::string(kGeneration) + std::to_string(generation);
    const std::string proof = proofEntry(device_, inode_);
    if (putEntry(proof, deed, false)) proof_ = proof;
}

int DownloadFile::sync(bool whole) {
    if (fd_ < 0) return EBADF;
    // Where the volume gives no birth time, the start tells the file from another that got its
    // inode by what is recorded of it now: its size, and its generation where given.
    recordProof();
    // Only a file still without a name needs its entry on the disk (before it gets one). The
    // journal's sync runs beside the file's (begun when the file was made, or now): the save
    // waits for the longer of the two, not for both in turn.
    const bool entryOwed = path_.empty() && !entry_.empty();
    if (entryOwed && journalSync_ == 0) journalSync_ = beginSyncBeside();
    const int error = (whole ? ::fsync(fd_) : ::fdatasync(fd_)) == 0 ? 0 : errno;
    if (entryOwed && !waitForJournalSync()) entry_.clear();
    entrySynced_ = error == 0;
    return error;
}

bool DownloadFile::name() {
    if (!path_.empty()) return true;
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (journalSync_ != 0) {
        if (waitForJournalSync()) entrySynced_ = true;
        else entry_.clear();
    }
    // On a volume that keeps its changes in order, the entry put now is on the disk no later
    // than the name that follows it.
    if (volumeCarries_ && entry_.empty()) entrySynced_ = putOwnEntry(name_, false, entry_);
    if (!entry_.empty() && !entrySynced_) {
        // On the disk before the name.
        std::lock_guard hold(journal().lock);
        if (const int fd = journalFd(false); fd < 0 || ::fsync(fd) != 0) entry_.clear();
    }
    const std::string self = selfPath(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::linkat(AT_FDCWD, self.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            path_ = given_ + name_;
            return true;
        }
        if (errno != EEXIST) return false;
        // The name came meanwhile: another one, and the entry names that one first.
        dropEntry(entry_);
        name_ = randomName();
        putOwnEntry(name_, true, entry_);
    }
    return false;
}

int DownloadFile::close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
}

namespace {

// Gives a new file (name in folder) the name it is to have without replacing one that came
// meanwhile, which is an existing file (EEXIST) the user is to be asked about: 0, or the errno.
int nameNew(int folder, const std::string& name, const std::string& to) {
    if (::renameat2(folder, name.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Refused by the file system, by an older kernel or by a sandbox's call filter (EPERM).
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EPERM) return errno;
    // A file system that renames only over: a second name, then ours goes.
    if (::linkat(folder, name.c_str(), folder, to.c_str(), 0) == 0) {
        ::unlinkat(folder, name.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return errno;
    // Nor links: the name is looked at just before the rename, the best such a one allows.
    struct stat st{};
    if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::renameat(folder, name.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

bool DownloadFile::renameOver(const std::string& target, bool replace, const struct timespec* modified) {
    if (path_.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string& targetName = target;
    // A file of ours that another of ours replaced meanwhile under our name.
    struct stat here{}, old{};
    if (::fstatat(folder_, name_.c_str(), &here, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(here.st_mode)) {
        errno = ENOENT;
        return false;
    }
    const bool other = here.st_dev != device_ || here.st_ino != inode_;
    if (modified) {
        // The file under our name, held so that the time goes to it and to nothing that
        // takes the name meanwhile; the modification time only, as the file's writer had it.
        const int file = ::openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat held{};
        const bool same = file >= 0 && ::fstat(file, &held) == 0 && held.st_dev == here.st_dev && held.st_ino == here.st_ino;
        const struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
        const int error = !same ? ENOENT : ::utimensat(AT_FDCWD, selfPath(file).c_str(), times, 0) == 0 ? 0 : errno;
        if (file >= 0) ::close(file);
        // A file the user may not give a time (not theirs) keeps the one it has.
        if (error != 0 && error != EPERM && error != EACCES) {
            errno = procFailure(error);
            return false;
        }
    }
    // A spare of ours waiting beside its target: this file takes its place there and waits in
    // turn, in the journal under both names from before the rename on.
    const bool waiting = isDownloadName(targetName);
    std::string waitingEntry;
    if (waiting) {
        putOwnEntry(targetName, true, waitingEntry);
        if (::fstatat(folder_, targetName.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) old = {};
    }
    if (const int error = replace ? (::renameat(folder_, name_.c_str(), folder_, target.c_str()) == 0 ? 0 : errno)
                                  : nameNew(folder_, name_, target);
        error != 0) {
        errno = error;
        dropEntry(waitingEntry);
        return false;
    }
    if (waiting && old.st_ino != 0) {
        dropEntry(temporaryEntry(old.st_dev, old.st_ino, folderDevice_, folderInode_, targetName));
        dropEntry(proofEntry(old.st_dev, old.st_ino));
    }
    if (other) {
        dropEntry(temporaryEntry(here.st_dev, here.st_ino, folderDevice_, folderInode_, name_));
        dropEntry(proofEntry(here.st_dev, here.st_ino));
    }
    // The entry under the target's name stays for the step that waits for the spare, and so
    // does what proves the file.
    if (waiting) proof_.clear();
    forget();
    path_.clear();
    name_.clear();
    return true;
}

void DownloadFile::remove() {
    if (journalSync_ != 0) waitForJournalSync();
    close();
    if (!path_.empty()) {
        struct stat here{};
        if (::fstatat(folder_, name_.c_str(), &here, AT_SYMLINK_NOFOLLOW) == 0) {
            // Ours, or another file of ours that took this name; the name of someone else stays.
            const std::string theirs = temporaryEntry(here.st_dev, here.st_ino, folderDevice_, folderInode_, name_);
            const bool mine = here.st_dev == device_ && here.st_ino == inode_;
            if (mine || hasEntry(theirs)) ::unlinkat(folder_, name_.c_str(), 0);
            if (!mine) {
                dropEntry(theirs);
                dropEntry(proofEntry(here.st_dev, here.st_ino));
            }
        }
    }
    path_.clear();
    name_.clear();
    forget();
}

void DownloadFile::forget() {
    dropEntry(entry_);
    entry_.clear();
    dropEntry(proof_);
    proof_.clear();
}

int DownloadFile::release() {
    const int fd = fd_;
    fd_ = -1;
    path_.clear();
    entry_.clear();
    proof_.clear();
    return fd;
}

int createDownloadFile(const std::string& folder, std::string& path, mode_t mode) {
    DownloadFile file;
    if (!file.create(folder, mode, true)) {
        path.clear();
        return -1;
    }
    path = file.path();
    return file.release();
}

bool RecordEntry::write(int fd, const std::string& record, const std::string& file, ino_t fileInode,
                        const std::string& spare, const std::string& target) {
    forget();
    struct stat st{};
    if (::fstat(fd, &st) != 0 || record.empty() || record[0] != '/' || file.empty() || file[0] != '/') return false;
    device_ = fileDevice_ = st.st_dev;
    inode_ = st.st_ino;
    fileInode_ = fileInode;
    record_ = record;
    file_ = file;
    spare_ = target_ = {};
    if (!spare.empty()) {
        struct stat waiting{};
        if (spare[0] != '/' || target.empty() || target[0] != '/' || ::lstat(spare.c_str(), &waiting) != 0) return false;
        spare_ = spare;
        target_ = target;
        spareDevice_ = waiting.st_dev;
        spareInode_ = waiting.st_ino;
    }
    return put();
}

bool RecordEntry::setFileInode(ino_t fileInode) {
    if (entry_.empty()) return false;
    fileInode_ = fileInode;
    return put();
}

bool RecordEntry::put() {
    std::string deed(kRecord);
    deed += '\n' + record_ + '\n' + fileLine(fileDevice_, fileInode_, file_);
    if (!spare_.empty()) deed += '\n' + fileLine(spareDevice_, spareInode_, spare_) + '\n' + target_;
    entry_ = entryName(device_, inode_);
    if (putEntry(entry_, deed, true)) return true;
    entry_.clear();
    return false;
}

void RecordEntry::forget() {
    dropEntry(entry_);
    entry_.clear();
}

}  // namespace downloads
