#pragma once
// The simulated instrument for the file-window and transfer tests, and the link opened to
// it through the program's own binding of libOmbrix.so.
#include "sim_process.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cstdint>

#include "shell/link_calls.h"

namespace trftest {

using simproc::runPython;
using Sim = simproc::SimProcess;

// Sets a file's modification time (local wall-clock parts).
inline void setTime(const QString& path, int y, int mo, int d, int h, int mi, int s) {
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)), QFileDevice::FileModificationTime);
}

// The desktop trash of a test: a folder of its own for as long as the object lives.
class OwnTrash {
public:
    OwnTrash() : old_(qgetenv("XDG_DATA_HOME")), had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
    }
    ~OwnTrash() {
        if (had_) qputenv("XDG_DATA_HOME", old_);
        else qunsetenv("XDG_DATA_HOME");
    }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool had_;
};

// Opens the process-wide link (SCPI link serving files too) to a local port. The time-out
// stays the link's for the calls after it, and the connect's identification query must be
// answered within it too, which a busy machine can hold up: a connect that fails is tried
// again, for as long as two minutes.
inline int16_t connectTo(int port, int32_t timeoutMs = 3000) {
    QElapsedTimer trying;
    trying.start();
    int16_t status = 1;
    do ombrix::scpiConnect(status, 1, QStringLiteral("127.0.0.1"), int16_t(port), timeoutMs);
    while (status != 0 && trying.elapsed() < 120000);
    return status;
}

inline void disconnect() { ombrix::scpiDisconnect(); }

}  // namespace trftest
