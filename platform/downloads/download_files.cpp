#include "downloads/download_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

namespace downloads {
namespace {

constexpr std::string_view kPrefix = ".download-";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kRecordSuffix = ".trashinfo";
// The mark: what a clean-up does, the inode the mark was set on (a copy of the file is no
// left-over), and what the deed needs.
constexpr char kMark[] = "user.lumivo.leftover";
constexpr std::string_view kTemporary = "temporary";
constexpr std::string_view kRecord = "record";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isRecordName(std::string_view name) {
    return name.size() > kRecordSuffix.size() && name.substr(name.size() - kRecordSuffix.size()) == kRecordSuffix;
}

int openFolder(const std::string& folder) {
    return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A listing of ours leaves the folder's access time alone: updating it would make every
// save's flush to the disk also carry the folder. Only the owner may ask that of a folder.
int openListing(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOATIME);
    return fd >= 0 || errno != EPERM ? fd : ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int lock(int fd, int operation) {
    int r;
    do r = ::flock(fd, operation);
    while (r != 0 && errno == EINTR);
    return r;
}

std::string markText(std::string_view deed, ino_t inode, std::string_view rest = {}) {
    std::string text(deed);
    text += '\n';
    text += std::to_string(inode);
    text += '\n';
    text += rest;
    return text;
}

// Where a file system keeps no extended attributes, a file's mark goes to the journal: a
// folder of the user's state that only the user writes, one entry per marked file, named by
// the file's device and inode and holding its path and the mark. An entry is written and
// synced before the file is filled, and counts only for a file of that device and inode in
// the folder it was made in.
int openJournal(bool make = false) {
    std::string state;
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && s[0] == '/') {
        state = s;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    } else {
        return -1;
    }
    const std::string journal = state + "/lumivo/leftovers";
    for (size_t slash = 1; make && slash != std::string::npos;) {
        slash = journal.find('/', slash + 1);
        ::mkdir(journal.substr(0, slash).c_str(), 0700);
    }
    // Its access time stays, as a folder's does for a listing: only the owner may ask that,
    // and a journal that is not the user's own is refused below all the same.
    const int fd = ::open(journal.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOATIME);
    struct stat st{};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string entryName(dev_t device, ino_t inode) { return std::to_string(device) + '-' + std::to_string(inode); }

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Puts the mark of fd, a named file, in the journal.
bool journalMark(int fd, const std::string& mark) {
    char self[64], path[PATH_MAX];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(self, path, sizeof path - 1);
    struct stat st{};
    if (n <= 0 || path[0] != '/' || ::fstat(fd, &st) != 0 || st.st_nlink == 0) return false;
    const int journal = openJournal(true);
    if (journal < 0) return false;
    const std::string name = entryName(st.st_dev, st.st_ino), text = std::string(path, size_t(n)) + '\n' + mark;
    const int entry = ::openat(journal, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = entry >= 0 && ::write(entry, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(entry) == 0;
    if (entry >= 0 && ::close(entry) != 0) written = false;
    written = written && ::fsync(journal) == 0;
    ::close(journal);
    return written;
}

// The journal's entry for a file of that device and inode: its path and mark, or "".
std::string journalEntry(dev_t device, ino_t inode, std::string* path = nullptr) {
    const int journal = openJournal();
    if (journal < 0) return {};
    const int entry = ::openat(journal, entryName(device, inode).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(journal);
    if (entry < 0) return {};
    char value[8192];
    const ssize_t n = ::read(entry, value, sizeof value);
    ::close(entry);
    const std::string text = n > 0 ? std::string(value, size_t(n)) : std::string();
    const size_t end = text.find('\n');
    if (end == std::string::npos) return {};
    if (path) *path = text.substr(0, end);
    return text.substr(end + 1);
}

void forgetEntry(dev_t device, ino_t inode) {
    const int journal = openJournal();
    if (journal < 0) return;
    if (::unlinkat(journal, entryName(device, inode).c_str(), 0) == 0) ::fsync(journal);
    ::close(journal);
}

bool setMark(int fd, const std::string& mark) {
    if (::fsetxattr(fd, kMark, mark.data(), mark.size(), 0) == 0) return true;
    return (errno == ENOTSUP || errno == ENOSYS) && journalMark(fd, mark);
}

// The mark found on a file: its deed and what follows its inode, when the mark was set on
// this very inode (in its attribute, or in the journal under the file's device and inode,
// made in its folder: a file of ours keeps its folder when it takes another name).
bool readMark(const std::string& file, const struct stat& st, std::string& deed, std::string& rest) {
    const ino_t inode = st.st_ino;
    char value[8192];
    ssize_t n = ::lgetxattr(file.c_str(), kMark, value, sizeof value);
    std::string journaled, place;
    if (n <= 0 && errno != ERANGE) {
        journaled = journalEntry(st.st_dev, st.st_ino, &place);
        if (journaled.empty() || !sameFile(folderOf(place), folderOf(file).empty() ? "." : folderOf(file))) return false;
        n = ssize_t(journaled.size());
    }
    if (n <= 0) return false;
    const std::string_view text = journaled.empty() ? std::string_view(value, size_t(n)) : std::string_view(journaled);
    const size_t first = text.find('\n');
    const size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
    if (second == std::string_view::npos || text.substr(first + 1, second - first - 1) != std::to_string(inode))
        return false;
    deed = text.substr(0, first);
    rest = text.substr(second + 1);
    return true;
}

std::string folderPath(const std::string& folder) {
    if (folder.empty()) return "./";
    return folder.back() == '/' ? folder : folder + '/';
}


// A record of a trash: name is "<entry>.trashinfo" in the folder "<trash>/info/", its file is
// "<trash>/files/<entry>".
bool removeRecordLeftover(int folder, const std::string& base, const std::string& name, const struct stat& st) {
    const std::string entry = base + "../files/" + name.substr(0, name.size() - kRecordSuffix.size());
    struct stat partner{};
    const bool entryThere = ::lstat(entry.c_str(), &partner) == 0;
    if (!entryThere && errno != ENOENT) return false;
    std::string deed, rest;
    if (!readMark(base + name, st, deed, rest)) {
        // Killed between making the record and marking it: an empty record with no file.
        return st.st_size == 0 && !entryThere && ::unlinkat(folder, name.c_str(), 0) == 0;
    }
    if (deed != kRecord) return false;
    const size_t end = rest.find('\n');
    const std::string spare = rest.substr(0, end);
    const std::string target = end == std::string::npos ? std::string() : rest.substr(end + 1);
    struct stat waiting{};
    const bool undone = !spare.empty() && (::lstat(spare.c_str(), &waiting) == 0 || (entryThere && sameFile(entry, target)));
    if (entryThere && !undone) {
        ::removexattr((base + name).c_str(), kMark);
        forgetEntry(st.st_dev, st.st_ino);
        return false;
    }
    // The replacing never happened: the old file still stands under its name, so what the
    // trash holds of it goes with its record.
    if (entryThere && ::unlink(entry.c_str()) != 0) return false;
    if (::unlinkat(folder, name.c_str(), 0) != 0) return false;
    forgetEntry(st.st_dev, st.st_ino);
    return true;
}

// With the folder held alone: the journal's entries for files in it whose file is gone (or
// is another now) are dropped.
void forgetGoneIn(int folder) {
    struct stat here{};
    const int journal = openJournal();
    if (journal < 0) return;
    DIR* entries = ::fstat(folder, &here) == 0 ? ::fdopendir(journal) : nullptr;
    if (!entries) {
        ::close(journal);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        unsigned long long device = 0, inode = 0;
        char extra = 0;
        if (std::sscanf(entry->d_name, "%llu-%llu%c", &device, &inode, &extra) != 2) continue;
        std::string path;
        journalEntry(dev_t(device), ino_t(inode), &path);
        struct stat parent{}, file{};
        if (path.empty() || ::stat(folderOf(path).c_str(), &parent) != 0 || parent.st_dev != here.st_dev ||
            parent.st_ino != here.st_ino)
            continue;
        if (::lstat(path.c_str(), &file) != 0 || file.st_dev != dev_t(device) || file.st_ino != ino_t(inode))
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
    ::closedir(entries);
}

// With the folder held alone: no writer of ours is running in it, so every marked file was
// left by one that ended without cleaning up. Only names a file of ours can have are looked at.
int removeLeftoversIn(int folder, const std::string& path) {
    const int listing = openListing(folder);
    if (listing < 0) return 0;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return 0;
    }
    const std::string base = folderPath(path);
    const uid_t me = ::geteuid();
    int handled = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        const std::string name = entry->d_name;
        const bool download = isDownloadName(name);
        if (!download && !isRecordName(name)) continue;
        struct stat st{};
        // A mark on a file of another user is none of ours: anyone who may write a file may mark it.
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
            continue;
        if (!download) {
            if (removeRecordLeftover(folder, base, name, st)) ++handled;
            continue;
        }
        std::string deed, rest;
        const bool marked = readMark(base + name, st, deed, rest);
        // Unmarked and empty: made by a writer killed before it could mark it (where files
        // cannot be made without a name); nothing of anyone's is in it.
        if ((marked ? deed == kTemporary : st.st_size == 0) && ::unlinkat(folder, name.c_str(), 0) == 0) {
            if (marked) forgetEntry(st.st_dev, st.st_ino);
            ++handled;
        }
    }
    ::closedir(dir);
    forgetGoneIn(folder);
    return handled;
}

std::string randomName(const std::string& folder) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string path = folder;
    path += kPrefix;
    for (size_t i = 0; i < kRandomLetters; ++i) path += kLetters[pick(random)];
    return path;
}

bool markTemporary(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && setMark(fd, markText(kTemporary, st.st_ino));
}

// A file without a name in folder, marked, then named: -2 where the file system has no such
// files (or the name cannot be given that way).
int createNamedLate(const std::string& folder, std::string& path, mode_t mode) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL ? -2 : -1;
    // Without attributes, the mark goes to the journal, which needs the file's name.
    if (!markTemporary(fd)) {
        ::close(fd);
        return -2;
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = randomName(folder);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    ::close(fd);
    path.clear();
    errno = error;
    return error == ENOENT || error == EPERM || error == EOPNOTSUPP ? -2 : -1;
}

}  // namespace

bool isDownloadName(const std::string& name) {
    if (name.size() != kPrefix.size() + kRandomLetters || std::string_view(name).substr(0, kPrefix.size()) != kPrefix)
        return false;
    for (char c : std::string_view(name).substr(kPrefix.size()))
        if (!isLetter(c)) return false;
    return true;
}

DownloadFolder::DownloadFolder(const std::string& folder) : fd_(openFolder(folder)) {
    if (fd_ < 0) return;
    if (lock(fd_, LOCK_EX | LOCK_NB) == 0) removeLeftoversIn(fd_, folder);
    // From alone to shared: other writers may join, a removal of left-overs may not.
    if (lock(fd_, LOCK_SH) != 0) release();
}

DownloadFolder::~DownloadFolder() { release(); }

DownloadFolder::DownloadFolder(DownloadFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DownloadFolder& DownloadFolder::operator=(DownloadFolder&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void DownloadFolder::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int createDownloadFile(const std::string& folder, std::string& path, mode_t mode) {
    if (const int fd = createNamedLate(folder, path, mode); fd != -2) return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = randomName(folder);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Killed before the mark, the file stays empty: the clean-up takes it for ours.
            markTemporary(fd);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    path.clear();
    return -1;
}

bool markRecord(int fd, const std::string& spare, const std::string& target) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return false;
    return setMark(fd, markText(kRecord, st.st_ino, spare + '\n' + target));
}

void unmark(const std::string& path) {
    struct stat st{};
    if (::lremovexattr(path.c_str(), kMark) != 0 && ::lstat(path.c_str(), &st) == 0) forgetEntry(st.st_dev, st.st_ino);
}

int removeDownloadLeftovers(const std::string& folder) {
    const int fd = openFolder(folder);
    if (fd < 0) return 0;
    const int removed = lock(fd, LOCK_EX | LOCK_NB) == 0 ? removeLeftoversIn(fd, folder) : 0;
    ::close(fd);
    return removed;
}

}  // namespace downloads
