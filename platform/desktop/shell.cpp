#include "desktop/shell.h"

#include <downloads/download_files.h>
#include <downloads/folder_steps.h>
#include <downloads/open_files.h>
#include <downloads/own_folders.h>

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace desktop {
namespace {

std::mutex gOpenerMutex;
std::function<bool(const QUrl&)> gOpener;

}  // namespace

void setUrlOpener(std::function<bool(const QUrl&)> opener) {
    std::lock_guard lock(gOpenerMutex);
    gOpener = std::move(opener);
}

bool openUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    std::function<bool(const QUrl&)> opener;
    {
        std::lock_guard lock(gOpenerMutex);
        opener = gOpener;
    }
    if (opener) return opener(url);
    return QDesktopServices::openUrl(url);
}

long startHidden(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    // Nobody waits for the result; a detached reaper keeps the child from lingering as a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

QString trashFolder() {
    // The home trash is the user's own, like the journal: never one in another user's home.
    const std::string data = downloads::ownBaseFolder("XDG_DATA_HOME", "/.local/share");
    return data.empty() ? QString() : QDir::cleanPath(QFile::decodeName(data.c_str()) + QStringLiteral("/Trash"));
}

namespace {

constexpr int kPlace = O_PATH | O_DIRECTORY | O_CLOEXEC;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A descriptor closed with its holder.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int f = -1) {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
    int take() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// The mount an open folder is on (its device where the system names no mount): a link or a
// rename reaches only within one mount.
bool mountOf(int folder, uint64_t& id) {
    struct statx sx{};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &sx) != 0) return false;
    id = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : (uint64_t(sx.stx_dev_major) << 32 | sx.stx_dev_minor) | (1ull << 63);
    return true;
}

// The path of an open folder as the kernel reached it, without a closing "/" but for "/".
QString pathOf(int folder) {
    std::string place;
    if (downloads::placeOf(folder, place) != 0) return {};
    if (place.size() > 1 && place.back() == '/') place.pop_back();
    return QFile::decodeName(place.c_str());
}

// Why a level of a trash cannot be had: error as the walk of own folders gives it.
QString levelWhy(const QString& level, int error) {
    if (error == ENOTDIR || error == ELOOP) return QStringLiteral("%1 is not a folder.").arg(level);
    // Refused as another user's, or the folder it is to be made in is not ours to write.
    if (struct stat st{}; error == EACCES && ::lstat(QFile::encodeName(level).constData(), &st) == 0 && st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user.").arg(level);
    return QStringLiteral("Cannot create %1: %2").arg(level, errnoText(error));
}

// A folder of a trash, name in the open folder: made private where missing, and then a
// folder of this user, no link. Open as a place, or -1 with why.
int ownLevel(int folder, const std::string& name, const QString& path, QString& why) {
    const int fd = downloads::openOwnLevel(folder, name, true);
    if (fd < 0) why = levelWhy(path, errno);
    return fd;
}

struct TrashPlace {
    QString folder;    // the trash, for messages: "files" and "info" in it
    QString top;       // the top folder records are relative to; empty for the home trash
    QString recorded;  // the file's path as the record gives it
    Fd files, info;
};

// The trash of the volume that holds name in folder (the folder the user sees, open; file:
// its absolute path), its "files" and "info" open, made where missing. Every level is
// reached through the one above it: nothing put on a path meanwhile is used.
bool trashOf(int folder, const std::string& name, const QString& file, TrashPlace& place, QString& why) {
    uint64_t fileMount = 0;
    if (!mountOf(folder, fileMount)) {
        why = QStringLiteral("Cannot reach the folder of %1: %2").arg(file, errnoText(errno));
        return false;
    }
    std::string homePath, failed;
    int reached = -1;
    Fd home(downloads::openOwnFolder("XDG_DATA_HOME", "/.local/share", "/Trash", false, &homePath, &failed, &reached));
    const Fd deepest(reached);
    // Without a home, which volume is the home's is not known either.
    if (homePath.empty()) {
        why = QStringLiteral("No trash folder: no home is known for the user.");
        return false;
    }
    // The home trash's volume is that of its nearest level there is.
    const int seen = home.fd >= 0 ? home.fd : deepest.fd;
    uint64_t homeMount = 0;
    if (seen < 0 || !mountOf(seen, homeMount)) {
        why = levelWhy(QFile::decodeName(failed.c_str()), errno);
        return false;
    }
    if (homeMount == fileMount) {
        place.folder = QFile::decodeName(homePath.c_str());
        place.recorded = file;
        if (home.fd < 0) home.reset(downloads::openOwnFolder("XDG_DATA_HOME", "/.local/share", "/Trash", true, nullptr, &failed));
        if (home.fd < 0) {
            why = levelWhy(QFile::decodeName(failed.c_str()), errno);
            return false;
        }
        place.files.reset(ownLevel(home.fd, "files", place.folder + QStringLiteral("/files"), why));
        if (place.files.fd >= 0) place.info.reset(ownLevel(home.fd, "info", place.folder + QStringLiteral("/info"), why));
        return place.files.fd >= 0 && place.info.fd >= 0;
    }
    // The top folder of the file's mount, climbed to through the open folders.
    Fd top(::openat(folder, ".", kPlace));
    for (struct stat here{}, above{}; top.fd >= 0;) {
        Fd up(::openat(top.fd, "..", kPlace));
        uint64_t mount = 0;
        if (up.fd < 0 || !mountOf(up.fd, mount) || mount != fileMount || ::fstat(up.fd, &above) != 0 ||
            ::fstat(top.fd, &here) != 0 || (above.st_dev == here.st_dev && above.st_ino == here.st_ino))
            break;
        top.reset(up.take());
    }
    const QString topPath = top.fd >= 0 ? pathOf(top.fd) : QString();
    if (topPath.isEmpty()) {
        why = QStringLiteral("Cannot reach the folder of %1: %2").arg(file, errnoText(errno));
        return false;
    }
    const QString uid = QString::number(::geteuid());
    const QString base = topPath == QLatin1String("/") ? QString() : topPath;
    QString reason;
    Fd trash;
    // A shared trash folder counts only as the rules have it: a real folder, sticky, and the
    // system's or this user's: its owner may take the user's folder out of it.
    const Fd shared(::openat(top.fd, ".Trash", kPlace | O_NOFOLLOW));
    if (struct stat st{}; shared.fd >= 0 && ::fstat(shared.fd, &st) == 0 && (st.st_mode & S_ISVTX) &&
                          (st.st_uid == 0 || st.st_uid == ::geteuid())) {
        place.folder = base + QStringLiteral("/.Trash/") + uid;
        trash.reset(ownLevel(shared.fd, uid.toStdString(), place.folder, reason));
    }
    if (trash.fd < 0) {
        place.folder = base + QStringLiteral("/.Trash-") + uid;
        trash.reset(ownLevel(top.fd, ".Trash-" + uid.toStdString(), place.folder, reason));
    }
    if (trash.fd >= 0) place.files.reset(ownLevel(trash.fd, "files", place.folder + QStringLiteral("/files"), reason));
    if (place.files.fd >= 0) place.info.reset(ownLevel(trash.fd, "info", place.folder + QStringLiteral("/info"), reason));
    if (place.info.fd < 0) {
        why = QStringLiteral("%1 has no trash on its volume (%2): %3").arg(file, topPath, reason);
        return false;
    }
    place.top = topPath;
    place.recorded = QDir(topPath).relativeFilePath(pathOf(folder) + QLatin1Char('/') + QFile::decodeName(name.c_str()));
    return true;
}

QByteArray recordText(const TrashPlace& place) {
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(place.recorded, "/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + "\n";
}

bool writeAll(int fd, const QByteArray& bytes) {
    const int error = downloads::writeAll(fd, std::string_view(bytes.constData(), size_t(bytes.size())));
    if (error != 0) errno = error;
    return error == 0;
}

// A free name in the trash for the file name, claimed by its record: written whole, and in
// the journal as a record whose file is to hold fileInode, before it takes its name. Where
// the file system makes files without one, the record has none until then; else it is written
// as a file of ours under a hidden name (in the journal from before it is made), and takes
// the record's name, never one taken meanwhile, once whole: a kill at any step leaves no
// record without its file that the start does not remove. Every step goes through the trash's
// open folders. The record's path and its file's in record and entry (for the journal and
// messages); false with why.
bool claimRecord(const TrashPlace& place, const QString& name, ino_t fileInode, const std::string& spare,
                 const std::string& target, downloads::RecordEntry& journaled, std::string& record, std::string& entry,
                 QString& why) {
    // The paths the journal names them by: as the kernel reached the folders, else (no /proc)
    // as they were walked.
    std::string info = downloads::placeOf(place.info.fd), files = downloads::placeOf(place.files.fd);
    if (info.empty() || files.empty()) {
        info = QFile::encodeName(place.folder + QStringLiteral("/info/")).toStdString();
        files = QFile::encodeName(place.folder + QStringLiteral("/files/")).toStdString();
    }
    const QByteArray text = recordText(place);
    downloads::DownloadFile named;
    for (int n = 1; n < 10000; ++n) {
        QString candidate = name;
        if (n > 1) {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            candidate = dot > 0 ? name.left(dot) + QStringLiteral(".%1").arg(n) + name.mid(dot) : name + QStringLiteral(".%1").arg(n);
        }
        const std::string entryName = QFile::encodeName(candidate).toStdString(), recordName = entryName + ".trashinfo";
        record = info + recordName;
        entry = files + entryName;
        // A file of that name without its record (another program's) keeps its name too.
        if (struct stat st{}; ::fstatat(place.files.fd, entryName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        if (named.path().empty()) {
            int fd = ::openat(place.info.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (fd >= 0) {
                const std::string self = downloads::selfPath(fd);
                // Without a journal the move goes on all the same: only a kill then leaves the record.
                const bool ready = writeAll(fd, text);
                if (ready) journaled.write(fd, record, entry, fileInode, spare, target);
                if (ready && ::linkat(AT_FDCWD, self.c_str(), place.info.fd, recordName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    ::close(fd);
                    return true;
                }
                const int error = errno;
                ::close(fd);
                journaled.forget();
                if (ready && error == EEXIST) continue;
                if (ready && error != ENOENT && error != EPERM && error != EOPNOTSUPP) {
                    why = QStringLiteral("Cannot write to the trash %1: %2").arg(place.folder, errnoText(error));
                    return false;
                }
            }
            // Synced as every file of ours is, which also records what proves it ours where the
            // volume gives no birth time.
            const int folder = ::fcntl(place.info.fd, F_DUPFD_CLOEXEC, 0);
            if (folder < 0 || !named.create(folder, 0600, true) || !writeAll(named.fd(), text)) {
                why = QStringLiteral("Cannot write to the trash %1: %2").arg(place.folder, errnoText(errno));
                return false;
            }
            if (const int error = named.sync(); error != 0) {
                why = QStringLiteral("Cannot write to the trash %1: %2").arg(place.folder, errnoText(error));
                return false;
            }
        }
        journaled.write(named.fd(), record, entry, fileInode, spare, target);
        if (named.renameOver(recordName, false)) return true;
        const int error = errno;
        journaled.forget();
        if (error == EEXIST) continue;
        why = QStringLiteral("Cannot write to the trash %1: %2").arg(place.folder, errnoText(error));
        return false;
    }
    why = QStringLiteral("The trash %1 holds too many entries named %2.").arg(place.folder, name);
    return false;
}

// The last name of a path.
std::string lastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A copy of the file name in folder as entry in the trash's files, for a file system that
// gives a file no second name: written as a file of ours (no name, or a hidden one, in the
// journal) and given the entry's name only once whole, the journal's record knowing its inode
// first.
int copyInto(int folder, const std::string& name, int files, const std::string& entry, downloads::RecordEntry& journaled) {
    const int from = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) return errno;
    downloads::DownloadFile copy;
    const int place = ::fcntl(files, F_DUPFD_CLOEXEC, 0);
    if (place < 0 || !copy.create(place, 0600, false)) {
        const int error = errno;
        ::close(from);
        return error;
    }
    const int to = copy.fd();
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        if (!writeAll(to, QByteArray::fromRawData(buffer, n))) {
            error = errno ? errno : EIO;
            break;
        }
    }
    // The copy is the old file's as far as this user may make it so: its owner and group
    // (else its group alone), then its mode, which a change of owner may clear bits of.
    struct stat old {}, made {};
    if (error == 0 && ::fstat(from, &old) == 0 && ::fstat(to, &made) == 0) {
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(to, old.st_uid, old.st_gid) != 0)
            (void)::fchown(to, uid_t(-1), old.st_gid);
        if ((made.st_mode & 07777) != (old.st_mode & 07777) && ::fchmod(to, old.st_mode & 07777) != 0) error = errno;
    }
    ::close(from);
    if (error == 0) error = copy.sync(true);
    if (error == 0 && ::fstat(to, &made) == 0) journaled.setFileInode(made.st_ino);
    if (error == 0 && !copy.name()) error = errno;
    if (error == 0 && copy.close() != 0) error = errno;
    if (error == 0 && !copy.renameOver(entry, false)) error = errno;
    return error;
}

QString absolutePath(const QString& path) {
    const QFileInfo source(path);
    // The link itself goes, never what it points to.
    return QDir::cleanPath(source.absolutePath() + QLatin1Char('/') + source.fileName());
}

// The mount of an entry (its device where the system names no mount); mountRoot: a volume
// is mounted on it, as far as the system tells.
bool mountAt(int folder, const char* name, int flags, struct statx& sx, uint64_t& id, bool& mountRoot) {
    if (::statx(folder, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MNT_ID, &sx) != 0) return false;
    id = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : (uint64_t(sx.stx_dev_major) << 32 | sx.stx_dev_minor) | (1ull << 63);
    mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

bool mountOfOpen(int fd, uint64_t& id) {
    struct statx sx{};
    bool root = false;
    return mountAt(fd, "", AT_EMPTY_PATH, sx, id, root);
}

class Removal {
public:
    explicit Removal(DeleteReport& report) : report_(report) {}
    void gone() { ++report_.removed; }
    // What stays at path, and why; false, for the caller to return.
    bool stays(const std::string& path, int error, bool otherVolume = false) {
        if (report_.left.size() < kNamedLeft)
            report_.left.push_back({QFile::decodeName(path.c_str()), otherVolume ? 0 : error,
                                    otherVolume ? QString() : errnoText(error)});
        else
            ++report_.leftMore;
        return false;
    }

private:
    static constexpr size_t kNamedLeft = 10;
    DeleteReport& report_;
};

// Removes name in folder (on the mount folderMount): a folder after everything in it,
// anything else as itself. A volume mounted on it, at any depth, stays with all it holds:
// the delete never reaches into another volume. True when name went; else what stays is in
// the removal, and the rest of what can go went.
bool removeEntry(int folder, uint64_t folderMount, const std::string& name, const std::string& path, Removal& removal) {
    struct statx sx{};
    uint64_t mount = 0;
    bool mountRoot = false;
    if (!mountAt(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, sx, mount, mountRoot)) return removal.stays(path, errno);
    if (mountRoot || mount != folderMount) return removal.stays(path, EXDEV, true);
    const auto unlinked = [&](int flags) {
        if (::unlinkat(folder, name.c_str(), flags) != 0) return removal.stays(path, errno);
        removal.gone();
        return true;
    };
    if (!S_ISDIR(sx.stx_mode)) return unlinked(0);
    const int inside = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inside < 0) {
        // No folder any more: what took its name (a link, say) goes as itself.
        if (errno == ELOOP || errno == ENOTDIR) return unlinked(0);
        return removal.stays(path, errno);
    }
    // What was opened decides, not what was looked at: a volume mounted there meanwhile stays.
    uint64_t insideMount = 0;
    if (!mountOfOpen(inside, insideMount)) {
        const int error = errno;
        ::close(inside);
        return removal.stays(path, error);
    }
    if (insideMount != folderMount) {
        ::close(inside);
        return removal.stays(path, EXDEV, true);
    }
    // The names first, then each removed: a folder changed while it is listed lists unreliably.
    std::vector<std::string> names;
    const int listing = ::dup(inside);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        const int error = errno;
        if (listing >= 0) ::close(listing);
        ::close(inside);
        return removal.stays(path, error);
    }
    while (const dirent* entry = ::readdir(entries))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    ::closedir(entries);
    bool all = true;
    for (const std::string& held : names) all = removeEntry(inside, insideMount, held, path + '/' + held, removal) && all;
    ::close(inside);
    // A folder holding what stays stays with it, said by what it holds.
    return all && unlinked(AT_REMOVEDIR);
}

}  // namespace

bool deleteForGood(const QString& path, DeleteReport* report) {
    DeleteReport own;
    DeleteReport& done = report ? *report : own;
    done = {};
    Removal removal(done);
    const QString absolute = absolutePath(path);
    const QByteArray encoded = QFile::encodeName(absolute);
    const qsizetype slash = encoded.lastIndexOf('/');
    const std::string name = encoded.mid(slash + 1).toStdString();
    if (path.isEmpty() || name.empty() || name == "." || name == "..") return removal.stays(encoded.toStdString(), EINVAL);
    downloads::clearFailureNote();
    const int folder = downloads::openFolder(slash == 0 ? std::string("/") : encoded.left(slash).toStdString() + '/');
    uint64_t mount = 0;
    if (folder < 0 || !mountOfOpen(folder, mount)) {
        // Refused on the way (another user's link, say): the walk's note says why.
        const int error = errno;
        if (folder >= 0) ::close(folder);
        done.left.push_back({absolute, error, QString::fromLocal8Bit(downloads::failureText(error).c_str())});
        return false;
    }
    const bool gone = removeEntry(folder, mount, name, encoded.toStdString(), removal);
    ::close(folder);
    return gone;
}

bool moveToTrash(const QString& path, QString* why) {
    QString reason;
    const bool moved = [&] {
        const QString absolute = absolutePath(path);
        const QByteArray encoded = QFile::encodeName(absolute);
        const qsizetype slash = encoded.lastIndexOf('/');
        const std::string name = encoded.mid(slash + 1).toStdString();
        // The folder the user sees, found by the walk of a save (a link of another user on the
        // way leads only to what that user owns): every step goes through it from here on.
        const Fd folder(path.isEmpty() || name.empty() ? -1
                                                       : downloads::openFolder(slash == 0 ? std::string("/")
                                                                                          : encoded.left(slash).toStdString() + '/'));
        struct stat moving{};
        if (folder.fd < 0 || ::fstatat(folder.fd, name.c_str(), &moving, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = path.isEmpty() || name.empty() ? ENOENT : errno;
            const std::string note = downloads::failureNote(error);
            reason = error == ENOENT ? QStringLiteral("%1 does not exist.").arg(path)
                                     : QStringLiteral("Cannot move %1 to the trash: %2").arg(path, errnoText(error)) +
                                           (note.empty() ? QString() : QStringLiteral("\n\n") + QString::fromStdString(note));
            return false;
        }
        TrashPlace place;
        if (!trashOf(folder.fd, name, absolute, place, reason)) return false;
        // The record waits for its file in the journal: the file keeps its inode in the move.
        downloads::RecordEntry journaled;
        std::string record, entry;
        if (!claimRecord(place, QFile::decodeName(name.c_str()), moving.st_ino, {}, {}, journaled, record, entry, reason))
            return false;
        if (::renameat(folder.fd, name.c_str(), place.files.fd, lastName(entry).c_str()) != 0) {
            const int error = errno;
            ::unlinkat(place.info.fd, lastName(record).c_str(), 0);
            reason = QStringLiteral("Cannot move %1 to the trash %2: %3").arg(path, place.folder, errnoText(error));
            return false;
        }
        return true;
    }();
    if (why) *why = moved ? QString() : reason;
    return moved;
}

TrashKeeping::~TrashKeeping() { undo(); }

bool TrashKeeping::keep(const QString& file, int folder, const std::string& name, const std::string& spare, QString* why) {
    undo();
    QString reason;
    const bool kept = [&] {
        const QString absolute = absolutePath(file);
        TrashPlace place;
        if (!trashOf(folder, name, absolute, place, reason)) return false;
        const std::string target = QFile::encodeName(absolute).toStdString();
        // The trash's file is a second name of the old one: the same inode.
        struct stat old{};
        if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
            reason = QStringLiteral("Cannot keep %1 in the trash %2: %3").arg(file, place.folder, errnoText(errno));
            return false;
        }
        if (!claimRecord(place, QFileInfo(absolute).fileName(), old.st_ino, spare, target, journaled_, record_, entry_, reason))
            return false;
        // Kept open for undo(): the trash's folders, not their paths.
        files_ = place.files.take();
        info_ = place.info.take();
        const std::string entryName = lastName(entry_);
        int error = ::linkat(folder, name.c_str(), files_, entryName.c_str(), 0) == 0 ? 0 : errno;
        if (error != 0 && error != EEXIST) error = copyInto(folder, name, files_, entryName, journaled_);
        if (error != 0) {
            reason = QStringLiteral("Cannot keep %1 in the trash %2: %3").arg(file, place.folder, errnoText(error));
            ::unlinkat(info_, lastName(record_).c_str(), 0);
            journaled_.forget();
            record_.clear();
            return false;
        }
        return true;
    }();
    if (!kept) done();
    if (why) *why = kept ? QString() : reason;
    return kept;
}

void TrashKeeping::done() {
    journaled_.forget();
    record_.clear();
    entry_.clear();
    for (int* fd : {&files_, &info_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void TrashKeeping::undo() {
    if (!record_.empty() && files_ >= 0 && info_ >= 0) {
        ::unlinkat(files_, lastName(entry_).c_str(), 0);
        ::unlinkat(info_, lastName(record_).c_str(), 0);
    }
    done();
}

}  // namespace desktop
