#include "desktop/shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

bool openDocument(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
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

bool deleteFile(const QString& path) {
    std::error_code ec;
    return std::filesystem::remove(std::filesystem::path(path.toStdString()), ec) && !ec;
}

bool moveToTrash(const QString& path) {
    if (path.isEmpty()) return false;
    QString inTrash;
    return QFile::moveToTrash(path, &inTrash);
}

bool isReadOnly(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return (st.st_mode & S_IWUSR) == 0;
}

bool setReadOnly(const QString& path, bool readOnly) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::stat(p.constData(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    return ::chmod(p.constData(), mode) == 0;
}

}  // namespace desktop
