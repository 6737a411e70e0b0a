#pragma once
// The simulated instrument for the file-window and transfer tests: a store folder the
// test fills before or while it runs, the log of every received line, optional faults,
// and the link opened to it through the program's own binding of libOmbrix.so.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

#include "shell/link_calls.h"

namespace trftest {

inline QString python() {
    const QString p = qEnvironmentVariable("LUMIVO_PYTHON");
    return p.isEmpty() ? QStringLiteral("/usr/bin/python3") : p;
}

inline QString sourceDir() {
    const QString s = qEnvironmentVariable("LUMIVO_SOURCE_DIR");
    if (!s.isEmpty()) return s;
    return QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../.."));
}

// Sets a file's modification time (local wall-clock parts).
inline void setTime(const QString& path, int y, int mo, int d, int h, int mi, int s) {
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)), QFileDevice::FileModificationTime);
}

class Sim {
public:
    explicit Sim(const QStringList& extra = {}) {
        for (const char* kind : {"memory", "suppress", "antenna", "kfactor", "corrset", "dataset"})
            QDir().mkpath(listDir(QString::fromLatin1(kind)));
        QDir().mkpath(dir_.filePath(QStringLiteral("store/fs/Public")));
        logPath_ = dir_.filePath(QStringLiteral("received.log"));
        proc_.setProgram(python());
        proc_.setArguments(QStringList{sourceDir() + QStringLiteral("/tests/instrument/instrument_sim.py"),
                                       QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--store"),
                                       dir_.filePath(QStringLiteral("store")), QStringLiteral("--log"), logPath_,
                                       QStringLiteral("--lifetime"), QStringLiteral("300")} +
                           extra);
        proc_.start();
        if (proc_.waitForStarted(5000) && proc_.waitForReadyRead(10000)) port_ = proc_.readLine().trimmed().toInt();
    }
    ~Sim() {
        proc_.kill();
        proc_.waitForFinished(2000);
    }
    int port() const { return port_; }
    QString listDir(const QString& kind) const { return dir_.filePath(QStringLiteral("store/lists/") + kind); }
    QString put(const QString& kind, const QString& name, const QByteArray& data) const {
        const QString p = listDir(kind) + QLatin1Char('/') + name;
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return p;
    }
    QByteArray get(const QString& kind, const QString& name) const {
        QFile f(listDir(kind) + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
};

// Opens the process-wide link (SCPI link serving files too) to a local port.
inline int16_t connectTo(int port) {
    int16_t status = 1;
    ombrix::scpiConnect(status, 1, QStringLiteral("127.0.0.1"), int16_t(port), 3000);
    return status;
}

inline void disconnect() { ombrix::scpiDisconnect(); }

// Runs a Python script with arguments; its standard output, or empty with errors set.
inline QByteArray runPython(const QString& script, const QStringList& args, QString* errors = nullptr) {
    QProcess p;
    p.start(python(), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        if (errors) *errors = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return p.readAllStandardOutput();
}

}  // namespace trftest
