#pragma once
// The private print system's PDF queue as the printing tests see it: its jobs, and the PDF
// that a job left in the user's folder.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace cupsq {

inline QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

inline QDir pdfFolder() { return QDir(QString::fromLocal8Bit(getpwuid(getuid())->pw_dir) + QStringLiteral("/PDF")); }
inline QStringList pdfs() { return pdfFolder().entryList({QStringLiteral("*.pdf")}, QDir::Files); }
// Every job the print system knows, finished or not.
inline int jobCount() { return int(run(QStringLiteral("lpstat"), {"-W", "all", "-o"}).split('\n', Qt::SkipEmptyParts).size()); }

// The ids of the jobs the print system has finished.
inline QStringList finishedJobs() {
    QStringList ids;
    for (const QString& line : run(QStringLiteral("lpstat"), {"-W", "completed", "-o"}).split('\n', Qt::SkipEmptyParts))
        ids << line.section(' ', 0, 0).section('-', -1);
    return ids;
}

// The PDF of the job that finished after `before` was taken. cups-pdf names it after the
// job's title and id; the folder is the user's, shared with any other print system.
inline QString newPdf(const QStringList& before, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        for (const QString& id : finishedJobs()) {
            if (before.contains(id)) continue;
            for (const QString& f : pdfFolder().entryList({QStringLiteral("*-job_%1.pdf").arg(id)}, QDir::Files))
                if (run(QStringLiteral("pdfinfo"), {pdfFolder().filePath(f)}).contains(QRegularExpression("Title:\\s+\\(\\)")))
                    return pdfFolder().filePath(f);
        }
        QThread::msleep(100);
    }
    return {};
}

}  // namespace cupsq
