#pragma once
// The simulated instrument as a child process for the connection, file-window and transfer
// tests: a store folder the test fills before or while it runs, the log of every received
// line, optional arguments (identification answer, faults), and a port below 10000 (a
// connection entry holds at most four port digits). Also the Python judge.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include "judge_process.h"
#include "whole_files.h"
#include "shell_test_support.h"  // readable failure messages for Qt texts
#include "test_paths.h"

namespace simproc {

inline QString python() {
    const QString p = qEnvironmentVariable("LUMIVO_PYTHON");
    return p.isEmpty() ? QStringLiteral("/usr/bin/python3") : p;
}

inline QString sourceDir() { return testpaths::sourceDir(); }

// A port in 7000..9999 that was free a moment ago.
inline int freePort() {
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int port = 7000 + QRandomGenerator::global()->bounded(3000);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (ok) return port;
    }
    return -1;
}

class SimProcess {
public:
    explicit SimProcess(const QStringList& extra = {}) {
        for (const char* kind : {"memory", "suppress", "antenna", "kfactor", "corrset", "dataset"})
            QDir().mkpath(listDir(QString::fromLatin1(kind)));
        QDir().mkpath(dir_.filePath(QStringLiteral("store/fs/Public")));
        logPath_ = dir_.filePath(QStringLiteral("received.log"));
        for (int attempt = 0; attempt < 5 && port_ < 0; ++attempt) {
            const int port = freePort();
            proc_.setProgram(python());
            proc_.setArguments(QStringList{sourceDir() + QStringLiteral("/tests/instrument/instrument_sim.py"),
                                           QStringLiteral("--port"), QString::number(port), QStringLiteral("--store"),
                                           dir_.filePath(QStringLiteral("store")), QStringLiteral("--log"), logPath_,
                                           QStringLiteral("--lifetime"), QStringLiteral("300")} +
                               extra);
            proc_.setProcessChannelMode(QProcess::SeparateChannels);
            proc_.start();
            if (!proc_.waitForStarted(5000)) {
                errors_ += proc_.errorString();
                continue;
            }
            // A hang guard: Python starting on a busy machine takes many seconds.
            if (proc_.waitForReadyRead(60000) && proc_.readLine().trimmed().toInt() == port) {
                port_ = port;
            } else {
                errors_ += QString::fromLocal8Bit(proc_.readAllStandardError());
                proc_.kill();
                proc_.waitForFinished(2000);
            }
        }
    }
    ~SimProcess() {
        proc_.kill();
        proc_.waitForFinished(2000);
    }
    int port() const { return port_; }
    // The simulator's process, for a test that stops and resumes it (SIGSTOP, SIGCONT).
    qint64 pid() const { return proc_.processId(); }
    // Why the simulator could not be started (for the failure message).
    std::string errors() const { return errors_.toStdString(); }
    QString listDir(const QString& kind) const { return dir_.filePath(QStringLiteral("store/lists/") + kind); }
    QString put(const QString& kind, const QString& name, const QByteArray& data) const {
        return writeBytes(listDir(kind) + QLatin1Char('/') + name, data);
    }
    QByteArray get(const QString& kind, const QString& name) const {
        return bytesOf(listDir(kind) + QLatin1Char('/') + name);
    }
    QStringList names(const QString& kind) const { return QDir(listDir(kind)).entryList(QDir::Files, QDir::Name); }
    QString logPath() const { return logPath_; }
    // Every received line as logged (bytes outside printable ASCII as \xHH, "\" doubled).
    QStringList received() const {
        QFile f(logPath_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) out << QString::fromLatin1(line);
        return out;
    }
    void clearLog() const { QFile::resize(logPath_, 0); }

private:
    QTemporaryDir dir_;
    QString logPath_;
    QProcess proc_;
    int port_ = -1;
    QString errors_;
};

// Runs a Python script with arguments; its standard output, or empty with errors set.
inline QByteArray runPython(const QString& script, const QStringList& args, QString* errors = nullptr) {
    const JudgeResult r = runJudge(python(), QStringList{QStringLiteral("-c"), script} + args);
    if (r.exitCode != 0) {
        if (errors) *errors = QString::fromLocal8Bit(r.err);
        return {};
    }
    return r.out;
}

}  // namespace simproc
