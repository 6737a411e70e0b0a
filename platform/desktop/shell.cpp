#include "desktop/shell.h"

#include <downloads/download_files.h>

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is invalid by the base-directory rules and is ignored.
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home)) return QString();
        data = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Each missing level is made private to the user.
bool makeFolder(const QString& folder, QString& why) {
    const QByteArray path = QFile::encodeName(folder);
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string level(path.constData(), size_t(i));
        struct stat st {};
        if (::stat(level.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                why = QStringLiteral("%1 is not a folder.").arg(QFile::decodeName(level.c_str()));
                return false;
            }
            continue;
        }
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            why = QStringLiteral("Cannot create %1: %2").arg(QFile::decodeName(level.c_str()), errnoText(errno));
            return false;
        }
    }
    return true;
}

}  // namespace

void removeTrashLeftovers() {
    const QString trash = trashFolder();
    if (!trash.isEmpty()) downloads::removeDownloadLeftovers(QFile::encodeName(trash + QStringLiteral("/info/")).toStdString());
}

bool moveToTrash(const QString& path, QString* why, const QString& recordedAs) {
    QString reason;
    const bool moved = [&] {
        const QFileInfo source(path);
        if (path.isEmpty() || (!source.exists() && !source.isSymLink())) {
            reason = QStringLiteral("%1 does not exist.").arg(path);
            return false;
        }
        const QString trash = trashFolder();
        if (trash.isEmpty()) {
            reason = QStringLiteral("No trash folder: neither XDG_DATA_HOME nor HOME names a folder.");
            return false;
        }
        const QString files = trash + QStringLiteral("/files");
        const QString info = trash + QStringLiteral("/info");
        if (!makeFolder(files, reason) || !makeFolder(info, reason)) return false;
        // The link itself goes, never what it points to.
        const QString absolute = QDir::cleanPath(source.absolutePath() + QLatin1Char('/') + source.fileName());
        const QFileInfo recorded(recordedAs.isEmpty() ? path : recordedAs);
        const QString original = QDir::cleanPath(recorded.absolutePath() + QLatin1Char('/') + recorded.fileName());
        const QString name = recorded.fileName();
        // Held while the record waits for its file; taking it removes records whose file never came.
        const downloads::DownloadFolder held(QFile::encodeName(info + QLatin1Char('/')).toStdString());
        // A free name in the trash is claimed by creating its record exclusively.
        for (int n = 1; n < 10000; ++n) {
            QString entry = name;
            if (n > 1) {
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                entry = dot > 0 ? name.left(dot) + QStringLiteral(".%1").arg(n) + name.mid(dot)
                                : name + QStringLiteral(".%1").arg(n);
            }
            const QByteArray record = QFile::encodeName(info + QLatin1Char('/') + entry + QStringLiteral(".trashinfo"));
            const int fd = ::open(record.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                reason = QStringLiteral("Cannot write to the trash %1: %2").arg(trash, errnoText(errno));
                return false;
            }
            const QByteArray target = QFile::encodeName(files + QLatin1Char('/') + entry);
            // Ours until the file follows: killed before that, the record goes at the next clean-up.
            downloads::markUnlessPartner(fd, target.toStdString());
            const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(original, "/") +
                                    "\nDeletionDate=" +
                                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
                                    "\n";
            const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
            const bool closed = ::close(fd) == 0;
            if (!written || !closed) {
                reason = QStringLiteral("Cannot write to the trash %1.").arg(trash);
                ::unlink(record.constData());
                return false;
            }
            if (::rename(QFile::encodeName(absolute).constData(), target.constData()) != 0) {
                const int error = errno;
                ::unlink(record.constData());
                reason = error == EXDEV ? QStringLiteral("%1 is on another file system than the trash %2.").arg(path, trash)
                                        : QStringLiteral("Cannot move %1 to the trash: %2").arg(path, errnoText(error));
                return false;
            }
            downloads::unmark(record.toStdString());
            return true;
        }
        reason = QStringLiteral("The trash %1 holds too many entries named %2.").arg(trash, name);
        return false;
    }();
    if (why) *why = moved ? QString() : reason;
    return moved;
}

}  // namespace desktop
