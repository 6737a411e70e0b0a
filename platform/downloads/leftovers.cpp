// The start's clean-up: what the journal names that a writer no longer running left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "downloads/download_files.h"
#include "downloads/journal.h"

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
