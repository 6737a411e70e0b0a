// The start's clean-up: what the journal names that a writer no longer running left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/download_files.h"
#include "downloads/journal.h"
#include "downloads/open_files.h"

namespace downloads {
namespace {

// A path of the journal reached step by step without following a link (a link on the way is
// a place changed since: the file is gone from it).
enum class Reach { There, Gone, Unreachable };

struct Place {
    int folder = -1;
    std::string name;
    struct stat st{};
    Reach reach = Reach::Gone;
    dev_t stopped = 0;  // Gone: the volume of the last folder reached
    timespec birth{};   // There: when the file was made, where its file system says
    bool born = false;  // the file system says it
    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place() {
        if (folder >= 0) ::close(folder);
    }
    // The file of device and inode that was there by latest (where both times are known): a
    // file made later under a name, that got the inode of a file gone meanwhile, is another.
    bool holds(dev_t device, ino_t inode, const timespec& latest = {}) const {
        return reach == Reach::There && st.st_dev == device && st.st_ino == inode &&
               (birth.tv_sec == 0 || latest.tv_sec == 0 || birth.tv_sec < latest.tv_sec ||
                (birth.tv_sec == latest.tv_sec && birth.tv_nsec <= latest.tv_nsec));
    }
    // Not to be judged now: the path cannot be followed, or it ends before a file of device on
    // another volume (the file's volume is not mounted there at present, as a stick pulled
    // out): its entry waits until the volume is back.
    bool waits(dev_t device) const {
        return reach == Reach::Unreachable || (reach == Reach::Gone && stopped != 0 && stopped != device);
    }
    bool remove() { return ::unlinkat(folder, name.c_str(), 0) == 0; }
};

bool goneError(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

void stopAt(Place& place, int folder, int error) {
    place.reach = goneError(error) ? Reach::Gone : Reach::Unreachable;
    struct stat st{};
    if (::fstat(folder, &st) == 0) place.stopped = st.st_dev;
}

void reach(const std::string& path, Place& place) {
    place.reach = Reach::Gone;
    if (path.size() < 2 || path[0] != '/' || path.back() == '/') return;
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        place.reach = Reach::Unreachable;
        return;
    }
    size_t at = 1;
    for (size_t slash; (slash = path.find('/', at)) != std::string::npos; at = slash + 1) {
        const std::string step = path.substr(at, slash - at);
        const int next = ::openat(folder, step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            stopAt(place, folder, errno);
            ::close(folder);
            return;
        }
        ::close(folder);
        folder = next;
    }
    place.folder = folder;
    place.name = path.substr(at);
    if (::fstatat(folder, place.name.c_str(), &place.st, AT_SYMLINK_NOFOLLOW) != 0) {
        stopAt(place, folder, errno);
        return;
    }
    place.reach = Reach::There;
    struct statx made{};
    if (::statx(folder, place.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &made) == 0 && (made.stx_mask & STATX_BTIME)) {
        place.birth = {time_t(made.stx_btime.tv_sec), long(made.stx_btime.tv_nsec)};
        place.born = true;
    }
}

// A file of ours on a volume that gives no birth time is the one its entry names only where
// what its writer recorded of it proves it (a file that got the inode of one removed since
// may stand under the name): its size, and its generation where both tell one. Without a
// record, the file was as every file of ours is made: empty.
bool provenByRecord(int journalFolder, const Place& file) {
    const std::vector<std::string> lines = linesOf(entryText(journalFolder, proofEntry(file.st.st_dev, file.st.st_ino).c_str()));
    std::string size = "0", generation;
    if (lines.size() >= 3 && lines[0] == kHeader) {
        for (size_t at = 2; at < lines.size(); ++at) {
            if (lines[at].rfind(kSize, 0) == 0) size = lines[at].substr(kSize.size());
            if (lines[at].rfind(kGeneration, 0) == 0) generation = lines[at].substr(kGeneration.size());
        }
    }
    if (!S_ISREG(file.st.st_mode) || size != std::to_string(file.st.st_size)) return false;
    if (generation.empty()) return true;
    const int fd = ::openat(file.folder, file.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    uint32_t now = 0;
    const bool told = fd >= 0 && fileGeneration(fd, now);
    if (fd >= 0) ::close(fd);
    return !told || std::to_string(now) == generation;
}

// Settles the entry of a trash record of a writer no longer running: true when it is done with
// (to be dropped).
// latest: when the entry was last written, after its record and file were made.
bool settle(dev_t device, ino_t inode, const std::vector<std::string>& lines, const timespec& latest, int& removed) {
    if (lines[2] != kRecord || lines.size() < 5) return true;
    Place record, file;
    reach(lines[3], record);
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
    std::string filePath;
    if (!parseFile(lines[4], fileDevice, fileInode, filePath)) return true;
    reach(filePath, file);
    if (record.waits(device) || file.waits(fileDevice)) return false;
    if (!record.holds(device, inode, latest)) return true;
    const bool fileThere = file.holds(fileDevice, fileInode, latest);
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
        if (spare.waits(spareDevice) || target.waits(spareDevice)) return false;
        undone = spare.holds(spareDevice, spareInode) || (fileThere && target.holds(fileDevice, fileInode));
    }
    if (fileThere && !undone) return true;
    if (fileThere && file.remove()) ++removed;
    if (record.remove()) ++removed;
    return true;
}

std::function<void(std::vector<std::string>&)>& afterListing() {
    static std::function<void(std::vector<std::string>&)> hook;
    return hook;
}

}  // namespace

void setAfterListing(std::function<void(std::vector<std::string>& names)> hook) { afterListing() = std::move(hook); }

namespace {

constexpr std::string_view kProbe = ".probe-", kProbeLinked = "-link", kProbeSymbolic = "-symbolic";
constexpr size_t kProbeLetters = 6;

// Whether the journal takes entries: a writer's file, a second name for it and a symbolic
// link made and removed (a full or read-only volume, or one without links, takes none). 0,
// or the errno of the step that failed. The file is locked while the probe runs, as a
// writer's is: a start killed meanwhile leaves names that a later one removes.
int journalTakesEntries(int journalFolder) {
    int error = 0;
    // Another start that took the lock before this one did removed the file: once more.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || error == ENOENT); ++attempt) {
        const std::string probe = std::string(kProbe) + randomLetters(kProbeLetters),
                          linked = probe + std::string(kProbeLinked), symbolic = probe + std::string(kProbeSymbolic);
        const int file = ::openat(journalFolder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0) return errno;
        takeLock(file);
        error = ::linkat(journalFolder, probe.c_str(), journalFolder, linked.c_str(), 0) == 0 ? 0 : errno;
        if (error == 0 && ::symlinkat(probe.c_str(), journalFolder, symbolic.c_str()) != 0) error = errno;
        for (const std::string& name : {symbolic, linked, probe}) ::unlinkat(journalFolder, name.c_str(), 0);
        ::close(file);
    }
    return error;
}

// Whether a file entry ("t-") among names is of the file named made in the folder of device
// and inode.
bool fileEntryNames(const std::vector<std::string>& names, dev_t device, ino_t inode, const std::string& made) {
    for (const std::string& name : names) {
        dev_t d = 0, folderDevice = 0;
        ino_t i = 0, folderInode = 0;
        std::string file;
        if (parseTemporary(name, d, i, folderDevice, folderInode, file) && folderDevice == device && folderInode == inode &&
            file == made)
            return true;
    }
    return false;
}

// The probe's file a name of a probe belongs to ("" for a name of no probe's kind).
std::string probeOf(const std::string& name) {
    if (name.rfind(kProbe, 0) != 0 || name.size() < kProbe.size() + kProbeLetters) return {};
    const std::string probe = name.substr(0, kProbe.size() + kProbeLetters);
    const std::string_view after = std::string_view(name).substr(probe.size());
    if (!after.empty() && after != kProbeLinked && after != kProbeSymbolic) return {};
    for (const char c : std::string_view(probe).substr(kProbe.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
    return probe;
}

// A name a start's probe left, once that start ended: its file is gone, or no one holds its
// lock (tried by the file's own name). Kept where the lock cannot be tried.
void removeProbe(int journalFolder, const std::string& name) {
    const std::string probe = probeOf(name);
    if (probe.empty()) return;
    const int file = ::openat(journalFolder, probe.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0 && errno != ENOENT) return;
    struct stat st{};
    const bool ended = file < 0 || (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && takeLock(file) == 0);
    if (file >= 0) ::close(file);
    if (ended) ::unlinkat(journalFolder, name.c_str(), 0);
}

// The names in the journal, listed anew.
std::vector<std::string> namesIn(int journalFolder) {
    std::vector<std::string> names;
    const int listing = ::openat(journalFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0) ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(entries);
    return names;
}

}  // namespace

int removeLeftovers(std::string* refused) {
    if (refused) refused->clear();
    int folder = -1;
    {
        std::lock_guard hold(journal().lock);
        const int fd = journalFd(true, refused, true);
        // A descriptor of its own: writers keep using the journal's meanwhile.
        if (fd >= 0) folder = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0 && refused)
            if (const int error = journalTakesEntries(fd); error != 0)
                *refused = "The journal of unfinished files " + journal().path + " cannot be written (" +
                           std::strerror(error) + "): what killed saves leave is not removed.";
    }
    if (folder < 0) return 0;
    std::vector<std::string> names = namesIn(folder);
    if (afterListing()) afterListing()(names);
    // Each writer is judged at the moment its entry is: by the lock it holds while it runs,
    // which is there for every entry of the listing, whatever the listing holds besides.
    const std::map<ino_t, std::string> before = writersOfBefore(folder, names);
    const auto folderPath = [&](unsigned long long device, unsigned long long inode) {
        const std::string text = entryText(folder, folderEntry(dev_t(device), ino_t(inode)).c_str());
        return text.empty() || text.back() != '/' ? std::string() : text;
    };
    int removed = 0;
    std::set<std::string> usedFolders;  // by entries that stay
    // A writer's last change of the journal, as this start first found it: its files were
    // made before their entries, which are links of the writer's file.
    std::map<ino_t, timespec> lastChange;
    for (const std::string& name : names) {
        dev_t device = 0, folderDevice = 0;
        ino_t inode = 0, folderInode = 0;
        std::string made;
        if (name.rfind(kProbe, 0) == 0) {
            removeProbe(folder, name);
            continue;
        }
        if (name.rfind("t-", 0) == 0) {
            if (!parseTemporary(name, device, inode, folderDevice, folderInode, made)) continue;
            const std::string folderName = folderEntry(folderDevice, folderInode);
            struct stat writer{};
            if (judgeWriterFile(folder, name, before, &writer) != Judged::Ended) {
                usedFolders.insert(folderName);
                continue;
            }
            const timespec latest = lastChange.emplace(writer.st_ino, writer.st_ctim).first->second;
            const std::string place = folderPath(folderDevice, folderInode);
            Place file;
            if (!place.empty()) reach(place + made, file);
            if (file.waits(device)) {
                usedFolders.insert(folderName);
                continue;
            }
            if (file.holds(device, inode, latest) && (file.born || provenByRecord(folder, file)) && file.remove())
                ++removed;
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (name.rfind("n-", 0) == 0) {
            if (!parsePending(name, folderDevice, folderInode, made)) continue;
            const std::string folderName = folderEntry(folderDevice, folderInode);
            if (judgeWriterFile(folder, name, before) != Judged::Ended) {
                usedFolders.insert(folderName);
                continue;
            }
            const std::string place = folderPath(folderDevice, folderInode);
            Place file;
            if (!place.empty()) reach(place + made, file);
            if (file.waits(folderDevice)) {
                usedFolders.insert(folderName);
                continue;
            }
            // Made at once under the name the entry gave first, and killed before its own entry
            // (which, where there, knows it better): still empty and the user's.
            if (file.reach == Reach::There && file.st.st_dev == folderDevice && S_ISREG(file.st.st_mode) &&
                file.st.st_size == 0 && file.st.st_uid == ::geteuid() &&
                !fileEntryNames(names, folderDevice, folderInode, made) && file.remove())
                ++removed;
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (name.rfind("r-", 0) != 0 && name.back() != kRewrite) continue;
        const std::vector<std::string> lines = linesOf(entryText(folder, name.c_str()));
        if (lines.size() < 3 || lines[0] != kHeader || judgeWriter(folder, lines[1]) != Judged::Ended) continue;
        // A rewrite that a kill stopped before it took the entry's name.
        if (name.back() == kRewrite) {
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        unsigned long long recordDevice = 0, recordInode = 0;
        int used = 0;
        if (std::sscanf(name.c_str(), "r-%llu-%llu%n", &recordDevice, &recordInode, &used) != 2 || size_t(used) != name.size())
            continue;
        struct stat entry{};
        if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            settle(dev_t(recordDevice), ino_t(recordInode), lines, entry.st_ctim, removed))
            ::unlinkat(folder, name.c_str(), 0);
    }
    // What proves files no entry names any more, of writers that ended.
    std::set<std::string> named;
    for (const std::string& name : namesIn(folder)) {
        dev_t device = 0, folderDevice = 0;
        ino_t inode = 0, folderInode = 0;
        std::string made;
        if (parseTemporary(name, device, inode, folderDevice, folderInode, made)) named.insert(proofEntry(device, inode));
    }
    for (const std::string& name : names) {
        if (name.rfind("s-", 0) != 0 || named.count(name)) continue;
        const std::vector<std::string> lines = linesOf(entryText(folder, name.c_str()));
        if (lines.size() >= 2 && lines[0] == kHeader && judgeWriter(folder, lines[1]) == Judged::Ended)
            ::unlinkat(folder, name.c_str(), 0);
    }
    // Writers that ended, once none of their entries is left.
    for (const std::string& name : names) {
        struct stat st{};
        if (name.rfind("w_", 0) == 0 && judgeWriterFile(folder, name, before, &st) == Judged::Ended && st.st_nlink == 1)
            ::unlinkat(folder, name.c_str(), 0);
    }
    // Folders no entry that stays names. Each goes; then a second listing brings back those
    // that an entry put since names (a save that finds its folder's entry gone after it put
    // its own puts it back too): the first listing may be older than a save's.
    std::map<std::string, std::string> dropped;
    for (const std::string& name : names) {
        unsigned long long device = 0, inode = 0;
        int used = 0;
        if (std::sscanf(name.c_str(), "p-%llu-%llu%n", &device, &inode, &used) != 2 || size_t(used) != name.size()) continue;
        if (usedFolders.count(name)) continue;
        const std::string text = entryText(folder, name.c_str());
        if (::unlinkat(folder, name.c_str(), 0) == 0 && !text.empty()) dropped[name] = text;
    }
    if (!dropped.empty()) {
        for (const std::string& name : namesIn(folder)) {
            dev_t device = 0, folderDevice = 0;
            ino_t inode = 0, folderInode = 0;
            std::string made;
            if (!parseTemporary(name, device, inode, folderDevice, folderInode, made) &&
                !parsePending(name, folderDevice, folderInode, made))
                continue;
            if (const auto was = dropped.find(folderEntry(folderDevice, folderInode)); was != dropped.end())
                ::symlinkat(was->second.c_str(), folder, was->first.c_str());
        }
    }
    ::close(folder);
    return removed;
}

}  // namespace downloads
