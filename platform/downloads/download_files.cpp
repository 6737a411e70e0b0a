#include "downloads/download_files.h"

#include "downloads/folder_steps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

namespace downloads {
namespace {

constexpr std::string_view kPrefix = ".download-";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The journal's entries:
// - "w_<boot>_<process>_<start>": a writer, an empty file of its own, made once per process
//   (the process's start tells a running writer from an ended one of the same number);
// - "p-<device>-<inode>": a folder files of ours were made in, a symbolic link whose text is
//   the folder's absolute path;
// - "t-<device>-<inode>-<folder device>-<folder inode>-<name>": a file of ours under name in
//   that folder, a hard link of its writer's file (made and removed without giving or freeing
//   an inode, which a save would pay for in its sync);
// - "r-<device>-<inode>": a trash record of ours, a symbolic link whose text is the entry:
//   this header, the writer (boot, process, start) and the deed with its files.
// Symbolic links are made whole by one call, read by one, and never followed.
constexpr std::string_view kHeader = "lumivo-journal 1";
constexpr std::string_view kRecord = "record";
// A rewrite of an entry goes to this name first and takes the entry's by one rename.
constexpr char kRewrite = '+';

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string randomName() {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name(kPrefix);
    for (size_t i = 0; i < kRandomLetters; ++i) name += kLetters[pick(random)];
    return name;
}

// The absolute path of an open folder, ending in "/"; "" where the system gives none.
std::string placeOf(int folder) {
    char self[64], path[PATH_MAX];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", folder);
    const ssize_t n = ::readlink(self, path, sizeof path - 1);
    if (n <= 0 || path[0] != '/') return {};
    std::string place(path, size_t(n));
    if (place.back() != '/') place += '/';
    return place;
}

// The journal: opened once per place (tests and users may move the state folder) and kept
// open; it must be a folder of the user, no link, that no one else may enter.
struct Journal {
    std::mutex lock;
    std::string path;
    int fd = -1;
    dev_t device = 0;
};

Journal& journal() {
    static Journal* const j = new Journal;  // never destroyed: writers may run while the process ends
    return *j;
}

std::string journalPath() {
    std::string state;
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && s[0] == '/') {
        state = s;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    return state + "/lumivo/leftovers";
}

// The journal's descriptor (the caller holds journal().lock), -1 when there is none; make:
// missing levels are made private to the user; why: the reason a journal there is refused;
// anew: looked at again even when it is open.
int journalFd(bool make, std::string* why = nullptr, bool anew = false) {
    Journal& j = journal();
    const std::string path = journalPath();
    if (path.empty()) return -1;
    if (j.fd >= 0 && path == j.path && !anew) return j.fd;
    if (j.fd >= 0) ::close(j.fd);
    j.fd = -1;
    j.path = path;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && make) {
        for (size_t slash = 1; slash != std::string::npos;) {
            slash = path.find('/', slash + 1);
            ::mkdir(path.substr(0, slash).c_str(), 0700);
        }
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        if (why && errno != ENOENT)
            *why = "The journal of unfinished files " + path + " cannot be used: " +
                   (errno == ELOOP || errno == ENOTDIR ? std::string("it is no folder but a link or a file")
                                                       : std::string(std::strerror(errno))) +
                   ".";
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        if (why)
            *why = "The journal of unfinished files " + path + " is not the user's own (" +
                   (st.st_uid != ::geteuid() ? "another user owns it" : "others may enter it") +
                   "): what killed saves left is not removed.";
        ::close(fd);
        return -1;
    }
    j.fd = fd;
    j.device = st.st_dev;
    return fd;
}

// The writer of an entry: this boot, this process and the time it started.
std::string writerText() {
    static const std::string boot = [] {
        char id[64] = {};
        const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
        const ssize_t n = fd >= 0 ? ::read(fd, id, sizeof id - 1) : 0;
        if (fd >= 0) ::close(fd);
        std::string text(id, n > 0 ? size_t(n) : 0);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text.empty() ? std::string("-") : text;
    }();
    // The process's start time, field 22 of its stat line (after the name in parentheses).
    const auto startOf = [](pid_t pid) {
        char path[64], line[1024] = {};
        std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        const ssize_t n = fd >= 0 ? ::read(fd, line, sizeof line - 1) : 0;
        if (fd >= 0) ::close(fd);
        const char* at = n > 0 ? std::strrchr(line, ')') : nullptr;
        for (int field = 2; at && field < 22; ++field) at = std::strchr(at + 1, ' ');
        return at ? std::string(at + 1, std::strcspn(at + 1, " ")) : std::string("0");
    };
    thread_local pid_t cachedPid = 0;
    thread_local std::string cached;
    if (const pid_t pid = ::getpid(); pid != cachedPid) {
        cachedPid = pid;
        cached = boot + ' ' + std::to_string(pid) + ' ' + startOf(pid);
    }
    return cached;
}

// True while the writer a text names runs: the same boot, and its process started then.
bool writerRuns(const std::string& writer) {
    char boot[64] = {}, start[32] = {};
    int pid = 0;
    if (std::sscanf(writer.c_str(), "%63s %d %31s", boot, &pid, start) != 3) return false;
    const std::string mine = writerText();
    if (mine.substr(0, mine.find(' ')) != boot || pid <= 0) return false;
    char path[64], line[1024] = {};
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    const char* at = n > 0 ? std::strrchr(line, ')') : nullptr;
    for (int field = 2; at && field < 22; ++field) at = std::strchr(at + 1, ' ');
    return at && std::string(at + 1, std::strcspn(at + 1, " ")) == start;
}

std::string number(unsigned long long n) { return std::to_string(n); }

std::string entryName(dev_t device, ino_t inode) { return "r-" + number(device) + '-' + number(inode); }

std::string folderEntry(dev_t device, ino_t inode) { return "p-" + number(device) + '-' + number(inode); }

std::string temporaryEntry(dev_t device, ino_t inode, dev_t folderDevice, ino_t folderInode, const std::string& name) {
    return "t-" + number(device) + '-' + number(inode) + '-' + number(folderDevice) + '-' + number(folderInode) + '-' + name;
}

std::string fileLine(dev_t device, ino_t inode, const std::string& path) {
    return std::to_string(static_cast<unsigned long long>(device)) + ' ' +
           std::to_string(static_cast<unsigned long long>(inode)) + ' ' + path;
}

// Puts an entry in the journal (in place of one of that name); sync: on the disk before it
// returns. False when there is no journal, or it is refused.
bool putEntry(const std::string& name, const std::string& deed, bool sync) {
    const std::string text = std::string(kHeader) + '\n' + writerText() + '\n' + deed;
    std::lock_guard hold(journal().lock);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = journalFd(true);
        if (fd < 0) return false;
        bool put = ::symlinkat(text.c_str(), fd, name.c_str()) == 0;
        if (!put && errno == EEXIST) {
            // An entry of that name is of a file gone since (its inode is ours now) or one
            // rewritten: the new one takes its name whole.
            const std::string rewrite = name + kRewrite;
            ::unlinkat(fd, rewrite.c_str(), 0);
            put = ::symlinkat(text.c_str(), fd, rewrite.c_str()) == 0 && ::renameat(fd, rewrite.c_str(), fd, name.c_str()) == 0;
        }
        if (put) return !sync || ::fsync(fd) == 0;
        // The folder was taken away since it was opened: once more, anew.
        if (errno != ENOENT) return false;
        ::close(journal().fd);
        journal().fd = -1;
    }
    return false;
}

// The text of an entry; "" when there is none.
std::string entryText(int journalFolder, const char* name) {
    char text[PATH_MAX];
    const ssize_t n = ::readlinkat(journalFolder, name, text, sizeof text);
    return n > 0 && size_t(n) < sizeof text ? std::string(text, size_t(n)) : std::string();
}

void dropEntry(const std::string& name) {
    if (name.empty()) return;
    std::lock_guard hold(journal().lock);
    if (const int fd = journalFd(false); fd >= 0) ::unlinkat(fd, name.c_str(), 0);
}

// This process's writer file in the journal fd (the caller holds the lock): "" without one.
std::string writerEntry(int fd) {
    static std::string made, madeIn;  // made once per process and journal
    std::string name = "w_" + writerText();
    std::replace(name.begin(), name.end(), ' ', '_');
    if (name == made && journal().path == madeIn && ::faccessat(fd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) return made;
    const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return {};
    ::close(file);
    made = name;
    madeIn = journal().path;
    return made;
}

// Puts the entry of a file of ours under name in a folder (its folder's entry first, where it
// is not there yet); sync: on the disk before it returns.
bool putTemporary(const std::string& entry, dev_t folderDevice, ino_t folderInode, const std::string& place, bool sync) {
    if (place.empty()) return false;
    std::lock_guard hold(journal().lock);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = journalFd(true);
        if (fd < 0) return false;
        const std::string writer = writerEntry(fd), folder = folderEntry(folderDevice, folderInode);
        bool put = !writer.empty();
        if (put && ::symlinkat(place.c_str(), fd, folder.c_str()) != 0) {
            // There already: as this folder, or left by a folder gone since whose inode this
            // one has now.
            char text[PATH_MAX];
            const ssize_t n = ::readlinkat(fd, folder.c_str(), text, sizeof text);
            put = errno == EEXIST || n > 0;
            if (put && (n <= 0 || std::string_view(text, size_t(n)) != place))
                put = ::unlinkat(fd, folder.c_str(), 0) == 0 && ::symlinkat(place.c_str(), fd, folder.c_str()) == 0;
        }
        put = put && (::linkat(fd, writer.c_str(), fd, entry.c_str(), 0) == 0 || errno == EEXIST);
        if (put) return !sync || ::fsync(fd) == 0;
        if (errno != ENOENT) return false;
        ::close(journal().fd);
        journal().fd = -1;
    }
    return false;
}

bool hasEntry(const std::string& name) {
    std::lock_guard hold(journal().lock);
    const int fd = journalFd(false);
    return fd >= 0 && ::faccessat(fd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

// A file system that writes its metadata to the disk in the order it came (ext4, XFS): a
// sync of a file there also takes every earlier change of the volume to the disk.
bool syncCarriesEarlierChanges(int fd) {
    struct statfs fs{};
    if (::fstatfs(fd, &fs) != 0) return false;
    return fs.f_type == 0xEF53 || fs.f_type == 0x58465342;
}

// Splits lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// A path of the journal reached step by step without following a link (a link on the way is
// a place changed since: the file is gone from it).
enum class Reach { There, Gone, Unreachable };

struct Place {
    int folder = -1;
    std::string name;
    struct stat st{};
    Reach reach = Reach::Gone;
    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place() {
        if (folder >= 0) ::close(folder);
    }
    bool holds(dev_t device, ino_t inode) const { return reach == Reach::There && st.st_dev == device && st.st_ino == inode; }
    bool remove() { return ::unlinkat(folder, name.c_str(), 0) == 0; }
};

bool goneError(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

void reach(const std::string& path, Place& place) {
    place.reach = Reach::Gone;
    if (path.size() < 2 || path[0] != '/' || path.back() == '/') return;
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t at = 1;
    for (size_t slash; folder >= 0 && (slash = path.find('/', at)) != std::string::npos; at = slash + 1) {
        const std::string step = path.substr(at, slash - at);
        const int next = ::openat(folder, step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(folder);
        folder = next;
        if (folder < 0) {
            place.reach = goneError(error) ? Reach::Gone : Reach::Unreachable;
            return;
        }
    }
    if (folder < 0) {
        place.reach = Reach::Unreachable;
        return;
    }
    place.folder = folder;
    place.name = path.substr(at);
    if (::fstatat(folder, place.name.c_str(), &place.st, AT_SYMLINK_NOFOLLOW) == 0)
        place.reach = Reach::There;
    else
        place.reach = goneError(errno) ? Reach::Gone : Reach::Unreachable;
}

// "device inode path"
bool parseFile(const std::string& line, dev_t& device, ino_t& inode, std::string& path) {
    unsigned long long d = 0, i = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%llu %llu %n", &d, &i, &used) != 2 || used <= 0) return false;
    device = dev_t(d);
    inode = ino_t(i);
    path = line.substr(size_t(used));
    return !path.empty();
}

// Settles the entry of a trash record of a writer no longer running: true when it is done with
// (to be dropped).
bool settle(dev_t device, ino_t inode, const std::vector<std::string>& lines, int& removed) {
    if (lines[2] != kRecord || lines.size() < 5) return true;
    Place record, file;
    reach(lines[3], record);
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
    std::string filePath;
    if (!parseFile(lines[4], fileDevice, fileInode, filePath)) return true;
    reach(filePath, file);
    if (record.reach == Reach::Unreachable || file.reach == Reach::Unreachable) return false;
    if (!record.holds(device, inode)) return true;
    const bool fileThere = file.holds(fileDevice, fileInode);
    bool undone = false;
    dev_t spareDevice = 0;
    ino_t spareInode = 0;
    std::string sparePath;
    if (lines.size() >= 7 && parseFile(lines[5], spareDevice, spareInode, sparePath)) {
        // The spare still waits, or the target is still the file the trash got: the
        // replacing never happened, and the old file still stands under its name.
        Place spare, target;
        reach(sparePath, spare);
        reach(lines[6], target);
        if (spare.reach == Reach::Unreachable || target.reach == Reach::Unreachable) return false;
        undone = spare.holds(spareDevice, spareInode) || (fileThere && target.holds(fileDevice, fileInode));
    }
    if (fileThere && !undone) return true;
    if (fileThere && file.remove()) ++removed;
    if (record.remove()) ++removed;
    return true;
}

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
    struct stat st{};
    if (::fstat(folder_, &st) != 0) return false;
    folderDevice_ = st.st_dev;
    folderInode_ = st.st_ino;
    place_ = placeOf(folder_);
    given_ = place_;
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
        if (::fstat(fd_, &st) != 0) {
            const int error = errno;
            remove();
            errno = error;
            return false;
        }
        device_ = st.st_dev;
        inode_ = st.st_ino;
        name_ = randomName();
        // Without a name the file is no left-over: the entry has to be on the disk only
        // before it gets one. Put now, the file's own sync takes it there where it can.
        putOwnEntry(name_, false, entry_);
        return !named || name(false);
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    // A file system without files that have no name: the file is named at once, empty, and
    // its entry is on the disk before anything is written to it.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        name_ = randomName();
        fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST) return false;
    }
    if (fd_ < 0) return false;
    path_ = given_ + name_;
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        remove();
        errno = error;
        return false;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    putOwnEntry(name_, true, entry_);
    return true;
}

bool DownloadFile::name(bool synced) {
    if (!path_.empty()) return true;
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (!entry_.empty()) {
        // On the disk before the name. A sync of the file's data after the entry was put took
        // it there too where both share a volume that keeps its changes in order (and the file
        // had data to sync).
        bool carried = false;
        if (synced) {
            struct stat st{};
            std::lock_guard hold(journal().lock);
            carried = ::fstat(fd_, &st) == 0 && st.st_size > 0 && journal().fd >= 0 && journal().device == device_ &&
                      syncCarriesEarlierChanges(fd_);
        }
        if (!carried) {
            std::lock_guard hold(journal().lock);
            if (const int fd = journalFd(false); fd < 0 || ::fsync(fd) != 0) entry_.clear();
        }
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::linkat(AT_FDCWD, self, folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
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
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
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

bool DownloadFile::renameOver(const std::string& target, bool replace) {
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
    if (waiting && old.st_ino != 0) dropEntry(temporaryEntry(old.st_dev, old.st_ino, folderDevice_, folderInode_, targetName));
    if (other) dropEntry(temporaryEntry(here.st_dev, here.st_ino, folderDevice_, folderInode_, name_));
    // The entry under the target's name stays for the step that waits for the spare.
    forget();
    path_.clear();
    name_.clear();
    return true;
}

void DownloadFile::remove() {
    close();
    if (!path_.empty()) {
        struct stat here{};
        if (::fstatat(folder_, name_.c_str(), &here, AT_SYMLINK_NOFOLLOW) == 0) {
            // Ours, or another file of ours that took this name; the name of someone else stays.
            const std::string theirs = temporaryEntry(here.st_dev, here.st_ino, folderDevice_, folderInode_, name_);
            const bool mine = here.st_dev == device_ && here.st_ino == inode_;
            if (mine || hasEntry(theirs)) ::unlinkat(folder_, name_.c_str(), 0);
            if (!mine) dropEntry(theirs);
        }
    }
    path_.clear();
    name_.clear();
    forget();
}

void DownloadFile::forget() {
    dropEntry(entry_);
    entry_.clear();
}

int DownloadFile::release() {
    const int fd = fd_;
    fd_ = -1;
    path_.clear();
    entry_.clear();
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

int removeLeftovers(std::string* refused) {
    if (refused) refused->clear();
    int listing = -1;
    {
        std::lock_guard hold(journal().lock);
        const int fd = journalFd(false, refused, true);
        // A listing of its own: writers keep using the journal's descriptor meanwhile.
        if (fd >= 0) listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (listing < 0) return 0;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return 0;
    }
    const int folder = ::dirfd(entries);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    // The writers: which still run, by the inode their entries share.
    std::map<ino_t, bool> runs;
    std::vector<std::pair<std::string, ino_t>> ended;
    for (const std::string& name : names) {
        struct stat st{};
        if (name.rfind("w_", 0) != 0 || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        std::string writer = name.substr(2);
        std::replace(writer.begin(), writer.end(), '_', ' ');
        runs[st.st_ino] = writerRuns(writer);
        if (!runs[st.st_ino]) ended.emplace_back(name, st.st_ino);
    }
    const auto folderPath = [&](unsigned long long device, unsigned long long inode) {
        const std::string text = entryText(folder, folderEntry(dev_t(device), ino_t(inode)).c_str());
        return text.empty() || text.back() != '/' ? std::string() : text;
    };
    int removed = 0;
    std::set<std::string> usedFolders;  // by entries that stay
    bool anyRuns = false;
    for (const auto& [inode, running] : runs) anyRuns = anyRuns || running;
    for (const std::string& name : names) {
        unsigned long long device = 0, inode = 0, folderDevice = 0, folderInode = 0;
        int used = 0;
        struct stat st{};
        if (name.rfind("t-", 0) == 0) {
            if (std::sscanf(name.c_str(), "t-%llu-%llu-%llu-%llu-%n", &device, &inode, &folderDevice, &folderInode, &used) != 4 ||
                used <= 0 || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            const std::string folderName = folderEntry(dev_t(folderDevice), ino_t(folderInode));
            if (const auto writer = runs.find(st.st_ino); writer != runs.end() && writer->second) {
                usedFolders.insert(folderName);
                continue;
            }
            const std::string place = folderPath(folderDevice, folderInode);
            Place file;
            if (!place.empty()) reach(place + name.substr(size_t(used)), file);
            if (file.reach == Reach::Unreachable) {
                usedFolders.insert(folderName);
                continue;
            }
            if (file.holds(dev_t(device), ino_t(inode)) && file.remove()) ++removed;
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (name.rfind("r-", 0) != 0 && name.back() != kRewrite) continue;
        const std::vector<std::string> lines = linesOf(entryText(folder, name.c_str()));
        if (lines.size() < 3 || lines[0] != kHeader || writerRuns(lines[1])) continue;
        // A rewrite that a kill stopped before it took the entry's name.
        if (name.back() == kRewrite) {
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (std::sscanf(name.c_str(), "r-%llu-%llu%n", &device, &inode, &used) != 2 || size_t(used) != name.size()) continue;
        if (settle(dev_t(device), ino_t(inode), lines, removed)) ::unlinkat(folder, name.c_str(), 0);
    }
    // Writers that ended, once none of their entries is left; folders no entry names that are
    // gone, and while no writer runs (which may be about to name one), all of them.
    for (const auto& [name, inode] : ended) {
        struct stat st{};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == inode && st.st_nlink == 1)
            ::unlinkat(folder, name.c_str(), 0);
    }
    for (const std::string& name : names) {
        unsigned long long device = 0, inode = 0;
        int used = 0;
        if (std::sscanf(name.c_str(), "p-%llu-%llu%n", &device, &inode, &used) != 2 || size_t(used) != name.size()) continue;
        if (usedFolders.count(name)) continue;
        bool gone = !anyRuns;
        if (!gone) {
            std::string place = folderPath(device, inode);
            if (!place.empty()) place.pop_back();
            Place there;
            reach(place, there);
            gone = there.reach == Reach::Gone || (there.reach == Reach::There && !there.holds(dev_t(device), ino_t(inode)));
        }
        if (gone) ::unlinkat(folder, name.c_str(), 0);
    }
    ::closedir(entries);
    return removed;
}

}  // namespace downloads
