#pragma once
// Helpers of the connection tests: the simulated instrument with a chosen identification
// answer, a port nobody listens on, a fake route command in PATH, and the Python judge.
#include "instrument/connecting_dialog.h"
#include "sim_process.h"

namespace contest {

using simproc::freePort;
using simproc::python;
using simproc::runPython;
using simproc::sourceDir;

class Sim : public simproc::SimProcess {
public:
    explicit Sim(const QString& idn) : SimProcess({QStringLiteral("--idn"), idn}) {}
};

// Puts a harmless "ip" first in PATH for the life of the object: tests never touch routes.
class FakeRouteCommand {
public:
    FakeRouteCommand() {
        oldPath_ = qgetenv("PATH");
        QFile::link(QStringLiteral("/bin/true"), dir_.filePath(QStringLiteral("ip")));
        qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + oldPath_);
    }
    ~FakeRouteCommand() { qputenv("PATH", oldPath_); }
    QString path() const { return dir_.filePath(QStringLiteral("ip")); }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

// An instrument to connect to at once: the simulated one behind the fake route command, with
// the connecting dialog's waits cut short while the object lives.
class QuickLink {
public:
    QuickLink() {
        ConTiming fast;
        fast.routeWaitMs = 10;
        fast.doneWaitMs = 10;
        conSetTimingForTests(fast);
    }
    ~QuickLink() { conSetTimingForTests(ConTiming{}); }

    FakeRouteCommand route;
    Sim sim{QStringLiteral("Tarvenix,Quarn,1,2")};
};

}  // namespace contest
