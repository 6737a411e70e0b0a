/*
 * Each service runs POSIX calls on the path as QFile::encodeName gives it: lstat to see what
 * occupies a path, open with O_EXCL to claim a name and unlink to delete. The numbered-name search
 * claims the first free name by creating it empty.
 */
#include "shell/global_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <cstring>

namespace {

QString numberedName(const QString& name, int n, const QString& extension) {
    // The number is padded to two digits: name "scr", 3 and extension "tmp" give "scr03.tmp".
    return name + QStringLiteral("%1").arg(n, 2, 10, QChar('0')) + '.' + extension;
}

QString joined(const QString& folder, const QString& file) { return folder + '/' + file; }

// Exclusive creation; errno tells why it failed.
bool createExclusive(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Anything at the path, a dangling link or a folder included.
bool occupied(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

bool GlbCanCreateFile(const QString& path) { return !path.isEmpty() && createExclusive(path); }

bool GlbDeleteFile(const QString& path) {
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    // lstat does not follow links, so a link, even to a plain file, is never deleted.
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!(st.st_mode & S_IWUSR)) return false;  // read-only: a delete without force leaves it
    return ::unlink(native.constData()) == 0;
}

void GlbDeleteNumberedFiles(const QString& folder, const QString& name, const QString& extension) {
    for (int n = 0; n <= 9; ++n) GlbDeleteFile(joined(folder, numberedName(name, n, extension)));
}

QString GlbNumberedFileName(const QString& folder, const QString& name, const QString& extension, QString* error) {
    for (int n = 0; n <= 9; ++n) {
        const QString file = numberedName(name, n, extension);
        const QString path = joined(folder, file);
        // A taken name is skipped before any attempt to create it.
        if (occupied(path)) continue;
        if (createExclusive(path)) return file;
        if (errno == EEXIST) continue;  // made by someone else just now
        // Any other failure ends the search at once rather than trying the remaining numbers.
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    // All ten names are taken: the result is empty and *error is left unchanged.
    return {};
}
