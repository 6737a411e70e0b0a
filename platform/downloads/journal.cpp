#include "downloads/journal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace downloads {

std::string selfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string placeOf(int folder) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink(selfPath(folder).c_str(), path, sizeof path - 1);
    if (n <= 0 || path[0] != '/') return {};
    std::string place(path, size_t(n));
    if (place.back() != '/') place += '/';
    return place;
}

std::string randomLetters(size_t count) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string letters;
    for (size_t i = 0; i < count; ++i) letters += kLetters[pick(random)];
    return letters;
}

Journal& journal() {
    static Journal* const j = new Journal;  // never destroyed: writers may run while the process ends
    return *j;
}

namespace {

// The owner of path, or of the nearest folder above it that exists; -1 when none can be seen.
uid_t ownerOfNearest(std::string path) {
    for (struct stat st{};; path.erase(path.rfind('/') == 0 ? 1 : path.rfind('/'))) {
        if (::lstat(path.c_str(), &st) == 0) return st.st_uid;
        if (errno != ENOENT && errno != ENOTDIR) return uid_t(-1);
        if (path == "/") return uid_t(-1);
    }
}

// The user's state folder: the one the environment names while it (or, where missing, the
// nearest folder above it) is the user's own, else the one below the home the user database
// gives. A program run as root with another user's environment (as sudo may keep it) so makes
// nothing in that user's home. Looked up once per environment and user (the caller holds
// journal().lock).
std::string journalPath() {
    std::string state;
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && s[0] == '/') {
        state = s;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    }
    while (state.size() > 1 && state.back() == '/') state.pop_back();
    static std::string named, path;
    static uid_t user = uid_t(-1);
    if (state == named && ::geteuid() == user && !path.empty()) return path;
    named = state;
    user = ::geteuid();
    if (state.empty() || ownerOfNearest(state) != user) {
        const passwd* entry = ::getpwuid(user);
        state = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? std::string(entry->pw_dir) + "/.local/state" : "";
    }
    path = state.empty() ? state : state + "/lumivo/leftovers";
    return path;
}

// A small file of the system read whole ("" when it cannot be).
std::string systemText(const char* path) {
    char text[1024] = {};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return std::string(text, n > 0 ? size_t(n) : 0);
}

// The time a process started, field 22 of its stat line (after the name in parentheses): ""
// where there is no such process.
std::string startOf(pid_t pid) {
    const std::string line = systemText(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const size_t name = line.rfind(')');
    if (name == std::string::npos) return {};
    size_t at = name;
    for (int field = 2; at != std::string::npos && field < 22; ++field) at = line.find(' ', at + 1);
    if (at == std::string::npos) return {};
    return line.substr(at + 1, line.find_first_of(" \n", at + 1) - at - 1);
}

// Runs put on the journal's descriptor, the journal made where missing, while holding its
// lock: a journal taken away since it was opened (put fails with ENOENT) is opened anew once.
template <class Put>
bool inJournal(Put put) {
    std::lock_guard hold(journal().lock);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = journalFd(true);
        if (fd < 0) return false;
        if (put(fd)) return true;
        if (errno != ENOENT) return false;
        ::close(journal().fd);
        journal().fd = -1;
    }
    return false;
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

}  // namespace

int journalFd(bool make, std::string* why, bool anew) {
    Journal& j = journal();
    const std::string path = journalPath();
    if (path.empty()) return -1;
    if (j.fd >= 0 && path == j.path && !anew) return j.fd;
    if (j.fd >= 0) ::close(j.fd);
    j.fd = -1;
    j.path = path;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && make) {
        // A level is made only in a folder of the user's own.
        for (size_t slash = 1; slash != std::string::npos;) {
            slash = path.find('/', slash + 1);
            const std::string level = path.substr(0, slash);
            if (ownerOfNearest(level) == ::geteuid()) ::mkdir(level.c_str(), 0700);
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

std::string writerText() {
    static const std::string boot = [] {
        std::string text = systemText("/proc/sys/kernel/random/boot_id");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text.empty() ? std::string("-") : text;
    }();
    thread_local pid_t cachedPid = 0;
    thread_local std::string cached;
    if (const pid_t pid = ::getpid(); pid != cachedPid) {
        cachedPid = pid;
        const std::string start = startOf(pid);
        cached = boot + ' ' + std::to_string(pid) + ' ' + (start.empty() ? std::string("0") : start);
    }
    return cached;
}

bool writerRuns(const std::string& writer) {
    char boot[64] = {}, start[32] = {};
    int pid = 0;
    if (std::sscanf(writer.c_str(), "%63s %d %31s", boot, &pid, start) != 3) return false;
    const std::string mine = writerText();
    if (mine.substr(0, mine.find(' ')) != boot || pid <= 0) return false;
    return startOf(pid) == start;
}

namespace {
std::string number(unsigned long long n) { return std::to_string(n); }
}  // namespace

std::string entryName(dev_t device, ino_t inode) { return "r-" + number(device) + '-' + number(inode); }

std::string folderEntry(dev_t device, ino_t inode) { return "p-" + number(device) + '-' + number(inode); }

std::string temporaryEntry(dev_t device, ino_t inode, dev_t folderDevice, ino_t folderInode, const std::string& name) {
    return "t-" + number(device) + '-' + number(inode) + '-' + number(folderDevice) + '-' + number(folderInode) + '-' + name;
}

std::string fileLine(dev_t device, ino_t inode, const std::string& path) {
    return number(device) + ' ' + number(inode) + ' ' + path;
}

bool parseFile(const std::string& line, dev_t& device, ino_t& inode, std::string& path) {
    unsigned long long d = 0, i = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%llu %llu %n", &d, &i, &used) != 2 || used <= 0) return false;
    device = dev_t(d);
    inode = ino_t(i);
    path = line.substr(size_t(used));
    return !path.empty();
}

bool putEntry(const std::string& name, const std::string& deed, bool sync) {
    const std::string text = std::string(kHeader) + '\n' + writerText() + '\n' + deed;
    return inJournal([&](int fd) {
        bool put = ::symlinkat(text.c_str(), fd, name.c_str()) == 0;
        if (!put && errno == EEXIST) {
            // An entry of that name is of a file gone since (its inode is ours now) or one
            // rewritten: the new one takes its name whole.
            const std::string rewrite = name + kRewrite;
            ::unlinkat(fd, rewrite.c_str(), 0);
            put = ::symlinkat(text.c_str(), fd, rewrite.c_str()) == 0 && ::renameat(fd, rewrite.c_str(), fd, name.c_str()) == 0;
        }
        return put && (!sync || ::fsync(fd) == 0);
    });
}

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

bool putTemporary(const std::string& entry, dev_t folderDevice, ino_t folderInode, const std::string& place, bool sync) {
    if (place.empty()) return false;
    return inJournal([&](int fd) {
        const std::string writer = writerEntry(fd), folder = folderEntry(folderDevice, folderInode);
        bool put = !writer.empty();
        if (put && ::symlinkat(place.c_str(), fd, folder.c_str()) != 0) {
            // There already: as this folder, or left by a folder gone since whose inode this
            // one has now.
            const bool there = errno == EEXIST;
            const std::string text = entryText(fd, folder.c_str());
            put = there || !text.empty();
            if (put && text != place)
                put = ::unlinkat(fd, folder.c_str(), 0) == 0 && ::symlinkat(place.c_str(), fd, folder.c_str()) == 0;
        }
        put = put && (::linkat(fd, writer.c_str(), fd, entry.c_str(), 0) == 0 || errno == EEXIST);
        return put && (!sync || ::fsync(fd) == 0);
    });
}

bool hasEntry(const std::string& name) {
    std::lock_guard hold(journal().lock);
    const int fd = journalFd(false);
    return fd >= 0 && ::faccessat(fd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

bool syncCarriesEarlierChanges(int fd) {
    struct statfs fs{};
    if (::fstatfs(fd, &fs) != 0) return false;
    return fs.f_type == 0xEF53 || fs.f_type == 0x58465342;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace downloads
