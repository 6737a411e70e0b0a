#include "downloads/journal.h"

#include "downloads/open_files.h"
#include "downloads/own_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>

namespace downloads {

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

// The journal, in the user's own state folder (own_folders.h).
constexpr const char* kJournalBelow = "/lumivo/leftovers";

std::string journalPath() {
    const std::string state = ownBaseFolder("XDG_STATE_HOME", "/.local/state");
    return state.empty() ? state : state + kJournalBelow;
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

// The writer names' fields: boot, process, start and, for a writer that locks, six letters.
std::vector<std::string> fieldsOf(const std::string& text, char between) {
    std::vector<std::string> fields;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find(between, at), text.size());
        fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// This process's writers, one for each journal it used, each with its file open and locked
// for the rest of the process's life.
struct Writer {
    std::string name;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};
struct Writers {
    pid_t pid = 0;
    std::map<std::string, Writer> byJournal;
};
Writers& writers() {
    static Writers* const w = new Writers;  // never destroyed: the locks hold until the process ends
    return *w;
}

// This process's writer file in the journal fd (the caller holds the lock): "" without one.
// The file is locked and holds the writer's text before it is used for an entry.
std::string writerEntry(int fd) {
    Writers& w = writers();
    if (w.pid != ::getpid()) {
        // A child of a fork: its parent's writers are not its own.
        for (auto& [path, writer] : w.byJournal) ::close(writer.fd);
        w.byJournal.clear();
        w.pid = ::getpid();
    }
    struct stat st{};
    if (const auto made = w.byJournal.find(journal().path); made != w.byJournal.end()) {
        if (::fstatat(fd, made->second.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == made->second.device &&
            st.st_ino == made->second.inode)
            return made->second.name;
        // Its name is gone (the journal moved away, say): the file stays open and locked, for
        // the entries linked to it.
        w.byJournal.erase(made);
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string text = writerText() + ' ' + randomLetters(6);
        std::string name = "w_" + text;
        std::replace(name.begin(), name.end(), ' ', '_');
        const int file = ::openat(fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0 && errno == EEXIST) continue;
        if (file < 0) return {};
        // A start that took the lock first judged the file a killed writer's: another one. On
        // a volume without locks no start can tell this writer ended: its entries stay.
        if (const int error = takeLock(file); heldElsewhere(error)) {
            ::close(file);
            continue;
        }
        const std::string line = text + '\n';
        if (::write(file, line.data(), line.size()) != ssize_t(line.size()) || ::fstat(file, &st) != 0) {
            const int error = errno;
            ::unlinkat(fd, name.c_str(), 0);
            ::close(file);
            errno = error;
            return {};
        }
        struct stat named{};
        if (::fstatat(fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != st.st_ino) {
            ::close(file);
            continue;
        }
        w.byJournal[journal().path] = {name, file, st.st_dev, st.st_ino};
        return name;
    }
    return {};
}

// The writer text a writer file's name holds.
std::string textOfWriter(const std::string& name) {
    std::string text = name.substr(2);
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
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
    // Walked and made level by level, each the user's own (own_folders.h).
    std::string failed;
    const int place = openOwnFolder("XDG_STATE_HOME", "/.local/state", kJournalBelow, make, nullptr, &failed);
    int fd = place < 0 ? -1 : ::openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place >= 0) {
        const int error = errno;
        ::close(place);
        errno = error;
    }
    if (fd < 0) {
        const int error = errno;
        // The level that failed, where it is not the journal itself.
        const std::string at = failed.empty() || failed == path ? std::string() : " (" + failed + ")";
        // Refused as another user's, or a level not ours to write in.
        struct stat level{};
        const bool anothers =
            error == EACCES && !failed.empty() && ::lstat(failed.c_str(), &level) == 0 && level.st_uid != ::geteuid();
        if (why && anothers)
            *why = "The journal of unfinished files " + path + " is not the user's own (another user owns it" + at +
                   "): what killed saves left is not removed.";
        else if (why && error != ENOENT)
            *why = "The journal of unfinished files " + path + " cannot be used: " +
                   (error == ELOOP || error == ENOTDIR ? std::string("it is no folder but a link or a file")
                                                       : std::string(std::strerror(error))) +
                   at + ".";
        errno = error;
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

int takeLock(int fd) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool heldElsewhere(int error) { return error == EAGAIN || error == EACCES; }

namespace {

// A line of the system's as a part of a writer's name: letters, digits, '-' and '.' alone (no
// '_' or ' ', which part a writer's fields).
std::string nameablePart(const char* path) {
    std::string text;
    for (const char c : systemText(path)) {
        if (c == '\n') break;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.') text += c;
    }
    return text;
}

// This machine with its boot, as the first field of its writers' names: "<boot>@<machine>",
// read anew in every process (a copy of the program is one).
std::string thisHost() {
    std::string boot = nameablePart("/proc/sys/kernel/random/boot_id"), machine = nameablePart("/etc/machine-id");
    if (machine.empty()) machine = nameablePart("/var/lib/dbus/machine-id");
    if (machine.empty()) machine = nameablePart("/proc/sys/kernel/hostname");
    if (boot.empty()) boot = "-";
    return machine.empty() ? boot : boot + '@' + machine;
}

// The boot and the machine a writer's first field names; writers of before name no machine.
std::pair<std::string, std::string> bootAndMachine(const std::string& field) {
    const size_t at = field.find('@');
    if (at == std::string::npos) return {field, {}};
    return {field.substr(0, at), field.substr(at + 1)};
}

// A writer of another machine (one that shares this home). Its lock, where this machine
// tries it, tells nothing: a network file system may lock on each machine apart, as two
// mounts of one folder do, and its process is not seen from here.
bool ofAnotherMachine(const std::string& writer) {
    const std::string machine = bootAndMachine(fieldsOf(writer, ' ')[0]).second;
    if (machine.empty()) return false;
    const std::string mine = writerText();
    return bootAndMachine(mine.substr(0, mine.find(' '))).second != machine;
}

}  // namespace

std::string writerText() {
    thread_local pid_t cachedPid = 0;
    thread_local std::string cached;
    if (const pid_t pid = ::getpid(); pid != cachedPid) {
        cachedPid = pid;
        const std::string start = startOf(pid);
        cached = thisHost() + ' ' + std::to_string(pid) + ' ' + (start.empty() ? std::string("0") : start);
    }
    return cached;
}

bool writerRuns(const std::string& writer) {
    const std::vector<std::string> fields = fieldsOf(writer, ' '), mine = fieldsOf(writerText(), ' ');
    if (fields.size() < 3 || bootAndMachine(fields[0]).first != bootAndMachine(mine[0]).first) return false;
    const std::string& pid = fields[1];
    if (pid.empty() || pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(pid) <= 0)
        return false;
    return startOf(pid_t(std::stoi(pid))) == fields[2];
}

Judged judgeWriterFile(int journalFolder, const std::string& name, const std::map<ino_t, std::string>& before,
                       struct stat* st) {
    const int file = ::openat(journalFolder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return Judged::Unknown;
    struct stat own{};
    if (!st) st = &own;
    char text[256] = {};
    ssize_t n = ::fstat(file, st) == 0 && S_ISREG(st->st_mode) ? ::pread(file, text, sizeof text - 1, 0) : -1;
    const auto old = before.find(st->st_ino);
    // Empty: a writer of before, or a writer's own file not filled yet (its writer's lock then
    // tells); an entry of neither is none this start can judge.
    const bool unfilled = n == 0 && old == before.end();
    const bool entry = name.rfind("w_", 0) != 0;
    if (unfilled && entry) n = -1;
    const std::string writer = n > 0 ? linesOf(std::string(text, size_t(n)))[0] : old != before.end() ? old->second : "";
    const bool locks = fieldsOf(writer, ' ').size() == 4;
    // Kept on doubt, as a lock that cannot be tried. A writer's own file names its machine
    // before it is filled.
    if (ofAnotherMachine(writer.empty() && !entry ? textOfWriter(name) : writer)) {
        ::close(file);
        return Judged::Unknown;
    }
    // An entry of a writer that locks is judged by a lock on the writer's own file, reached by
    // that file's own name: where every name is an inode of its own (a FUSE volume), a lock
    // tried through the entry's never meets the writer's.
    if (entry && locks) {
        ::close(file);
        return judgeWriter(journalFolder, writer);
    }
    // The lock is taken and let go at once: an ended writer never comes back.
    const int error = n < 0 || (n == 0 && !unfilled) ? EBADF : takeLock(file);
    ::close(file);
    if (n < 0) return Judged::Unknown;
    // A lock got while the writer's process runs here: the lock was tried through another
    // mount of the journal's folder, which locks apart. The writer is judged by its process.
    if (error == 0) return locks && writerRuns(writer) ? Judged::Runs : Judged::Ended;
    if (heldElsewhere(error)) return Judged::Runs;
    // A lock that cannot be tried here (a volume or a sandbox that refuses locks) tells
    // nothing of a writer that locks: its process is not seen from another PID namespace or
    // machine, so it may run. A writer of before is known by its process alone.
    if (writer.empty() || locks) return Judged::Unknown;
    return writerRuns(writer) ? Judged::Runs : Judged::Ended;
}

Judged judgeWriter(int journalFolder, const std::string& writer) {
    const std::vector<std::string> fields = fieldsOf(writer, ' ');
    if (fields.size() == 3) return writerRuns(writer) ? Judged::Runs : Judged::Ended;
    if (fields.size() != 4 || ofAnotherMachine(writer)) return Judged::Unknown;
    const std::string name = "w_" + fields[0] + '_' + fields[1] + '_' + fields[2] + '_' + fields[3];
    // A writer's file goes only once the writer ended.
    if (::faccessat(journalFolder, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return Judged::Ended;
    return judgeWriterFile(journalFolder, name, {});
}

std::map<ino_t, std::string> writersOfBefore(int journalFolder, const std::vector<std::string>& names) {
    std::map<ino_t, std::string> before;
    for (const std::string& name : names) {
        struct stat st{};
        if (name.rfind("w_", 0) != 0 || fieldsOf(name, '_').size() != 4 ||
            ::fstatat(journalFolder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        before[st.st_ino] = textOfWriter(name);
    }
    return before;
}

namespace {
std::string number(unsigned long long n) { return std::to_string(n); }
}  // namespace

std::string entryName(dev_t device, ino_t inode) { return "r-" + number(device) + '-' + number(inode); }

std::string folderEntry(dev_t device, ino_t inode) { return "p-" + number(device) + '-' + number(inode); }

std::string proofEntry(dev_t device, ino_t inode) { return "s-" + number(device) + '-' + number(inode); }

std::string temporaryEntry(dev_t device, ino_t inode, dev_t folderDevice, ino_t folderInode, const std::string& name) {
    return "t-" + number(device) + '-' + number(inode) + '-' + number(folderDevice) + '-' + number(folderInode) + '-' + name;
}

std::string pendingEntry(dev_t folderDevice, ino_t folderInode, const std::string& name) {
    return "n-" + number(folderDevice) + '-' + number(folderInode) + '-' + name;
}

bool parseTemporary(const std::string& entry, dev_t& device, ino_t& inode, dev_t& folderDevice, ino_t& folderInode,
                    std::string& name) {
    unsigned long long d = 0, i = 0, fd = 0, fi = 0;
    int used = 0;
    if (std::sscanf(entry.c_str(), "t-%llu-%llu-%llu-%llu-%n", &d, &i, &fd, &fi, &used) != 4 || used <= 0) return false;
    device = dev_t(d);
    inode = ino_t(i);
    folderDevice = dev_t(fd);
    folderInode = ino_t(fi);
    name = entry.substr(size_t(used));
    return true;
}

bool parsePending(const std::string& entry, dev_t& folderDevice, ino_t& folderInode, std::string& name) {
    unsigned long long fd = 0, fi = 0;
    int used = 0;
    if (std::sscanf(entry.c_str(), "n-%llu-%llu-%n", &fd, &fi, &used) != 2 || used <= 0) return false;
    folderDevice = dev_t(fd);
    folderInode = ino_t(fi);
    name = entry.substr(size_t(used));
    return true;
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
    return inJournal([&](int fd) {
        const std::string writer = writerEntry(fd);
        if (writer.empty()) return false;
        const std::string text = std::string(kHeader) + '\n' + textOfWriter(writer) + '\n' + deed;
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

namespace {

// The entry of a folder files of ours are made in, put where missing (the caller holds the
// lock). One that names another place was left by a folder gone since whose inode this one
// has now: it names this one from now on.
bool putFolder(int fd, const std::string& folder, const std::string& place) {
    const std::string text = entryText(fd, folder.c_str());
    if (text == place) return true;
    if (!text.empty()) ::unlinkat(fd, folder.c_str(), 0);
    if (::symlinkat(place.c_str(), fd, folder.c_str()) == 0) return true;
    if (errno != EEXIST) return false;
    // Something that is no link under its name, or put by another copy meanwhile.
    if (entryText(fd, folder.c_str()) == place) return true;
    return ::unlinkat(fd, folder.c_str(), 0) == 0 && ::symlinkat(place.c_str(), fd, folder.c_str()) == 0;
}

}  // namespace

bool putTemporary(const std::string& entry, dev_t folderDevice, ino_t folderInode, const std::string& place, bool sync) {
    if (place.empty()) return false;
    return inJournal([&](int fd) {
        const std::string writer = writerEntry(fd), folder = folderEntry(folderDevice, folderInode);
        bool put = !writer.empty() && putFolder(fd, folder, place);
        put = put && (::linkat(fd, writer.c_str(), fd, entry.c_str(), 0) == 0 || errno == EEXIST);
        // A start that found the folder's entry unused meanwhile dropped it: back, while the
        // entry of the file is there for that start's second look to find.
        if (put && ::faccessat(fd, folder.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0)
            put = ::symlinkat(place.c_str(), fd, folder.c_str()) == 0 || errno == EEXIST;
        return put && (!sync || ::fsync(fd) == 0);
    });
}

namespace {

// The journal's syncs begun beside a caller's own work, run in turn by one thread of the
// journal's own (made once per process: a save is not to wait for a thread to be made).
struct Syncs {
    std::mutex lock;
    std::condition_variable changed;
    bool running = false;  // its thread
    uint64_t first = 0;    // tickets up to this one were given in the parent of a fork
    uint64_t last = 0;
    std::deque<std::pair<uint64_t, int>> waiting;  // ticket, a descriptor of the journal of its own
    std::map<uint64_t, bool> done;                 // ticket, synced
};
// Never destroyed: the thread runs until the process ends. A child of a fork has no thread,
// and its lock may have been held by one at the fork: the child starts anew.
Syncs*& syncsOfThisProcess() {
    static Syncs* s = nullptr;
    return s;
}
Syncs& syncs() {
    static std::once_flag made;
    std::call_once(made, [] {
        syncsOfThisProcess() = new Syncs;
        ::pthread_atfork(nullptr, nullptr, [] {
            static std::vector<Syncs*> parents;  // still reachable, never used
            parents.push_back(syncsOfThisProcess());
            syncsOfThisProcess() = new Syncs;
            syncsOfThisProcess()->first = syncsOfThisProcess()->last = parents.back()->last;
        });
    });
    return *syncsOfThisProcess();
}

void runSyncs(Syncs* of) {
    Syncs& s = *of;
    std::unique_lock hold(s.lock);
    for (;;) {
        s.changed.wait(hold, [&] { return !s.waiting.empty(); });
        const auto [ticket, fd] = s.waiting.front();
        s.waiting.pop_front();
        hold.unlock();
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        hold.lock();
        s.done[ticket] = synced;
        s.changed.notify_all();
    }
}

}  // namespace

uint64_t beginSyncBeside() {
    int fd = -1;
    {
        // A descriptor of its own: the journal's may be opened anew meanwhile.
        std::lock_guard hold(journal().lock);
        if (const int open = journalFd(false); open >= 0) fd = ::fcntl(open, F_DUPFD_CLOEXEC, 0);
    }
    if (fd < 0) return 0;
    Syncs& s = syncs();
    std::lock_guard hold(s.lock);
    if (!s.running) {
        try {
            std::thread(runSyncs, &s).detach();
        } catch (const std::system_error&) {
            ::close(fd);
            return 0;
        }
        s.running = true;
    }
    s.waiting.emplace_back(++s.last, fd);
    s.changed.notify_all();
    return s.last;
}

bool syncedBeside(uint64_t ticket) {
    Syncs& s = syncs();
    std::unique_lock hold(s.lock);
    // A sync begun in the parent of a fork is not this process's to wait for.
    if (ticket <= s.first) return false;
    s.changed.wait(hold, [&] { return s.done.count(ticket) != 0; });
    const bool synced = s.done[ticket];
    s.done.erase(ticket);
    return synced;
}

bool hasEntry(const std::string& name) {
    std::lock_guard hold(journal().lock);
    const int fd = journalFd(false);
    return fd >= 0 && ::faccessat(fd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {

// Whether the ext volume on device keeps a journal: its block device's name, as the kernel
// names it under /sys/dev/block, is among the journals /proc/fs/jbd2 lists ("<name>-<inode>").
// An ext volume without one (ext2, ext4 made without) writes its metadata in no set order.
bool keepsAJournal(dev_t device) {
    char link[PATH_MAX];
    const std::string block = "/sys/dev/block/" + std::to_string(major(device)) + ':' + std::to_string(minor(device));
    const ssize_t n = ::readlink(block.c_str(), link, sizeof link - 1);
    if (n <= 0) return false;
    const std::string_view path(link, size_t(n));
    const std::string_view name = path.substr(path.rfind('/') + 1);
    DIR* const journals = ::opendir("/proc/fs/jbd2");
    if (!journals) return false;
    bool kept = false;
    while (const dirent* entry = ::readdir(journals)) {
        const std::string_view listed = entry->d_name;
        if (listed.size() <= name.size() + 1 || listed.substr(0, name.size()) != name || listed[name.size()] != '-') continue;
        const std::string_view inode = listed.substr(name.size() + 1);
        if (std::all_of(inode.begin(), inode.end(), [](char c) { return c >= '0' && c <= '9'; })) kept = true;
    }
    ::closedir(journals);
    return kept;
}

}  // namespace

bool syncCarriesEarlierChanges(int fd) {
    constexpr long kExt = 0xEF53, kXfs = 0x58465342;
    struct statfs fs{};
    if (::fstatfs(fd, &fs) != 0) return false;
    if (fs.f_type == kXfs) return true;
    struct stat st{};
    if (fs.f_type != kExt || ::fstat(fd, &st) != 0) return false;
    // Asked once per volume: by its device and its file system's id, which a volume made anew
    // on the same device does not share.
    static std::mutex lock;
    static std::map<std::tuple<dev_t, int, int>, bool> known;
    const std::tuple<dev_t, int, int> volume{st.st_dev, fs.f_fsid.__val[0], fs.f_fsid.__val[1]};
    std::lock_guard hold(lock);
    const auto found = known.find(volume);
    return found != known.end() ? found->second : known.emplace(volume, keepsAJournal(st.st_dev)).first->second;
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
