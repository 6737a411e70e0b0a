#pragma once
// A folder on a file system that stops answering, as a share gone away or a stopped
// user-space mount leaves it: stoppable_mount.py serves a user-space file system holding the
// folder "lists", and stop() halts its server (SIGSTOP), after which every look-up there
// waits. Ending the object (also when the test fails or ends early: the server's guard sees
// the test's end of its input close) forces the mount off, which ends every waiting look-up
// with an error, and ends the server, so that no stuck mount is left for later tests.
// Needs the rights to mount (root) and /dev/fuse; ready() tells whether the mount is up.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/mount.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "sim_process.h"
#include "test_paths.h"

class StoppableMount {
public:
    // stopOnListing: the server stops itself when the folder is first listed.
    explicit StoppableMount(bool stopOnListing = false) {
        const QString point = place_.filePath(QStringLiteral("mount"));
        if (!place_.isValid() || !QDir().mkpath(point)) {
            why_ = "no temporary folder for the mount";
            return;
        }
        server_.setProgram(simproc::python());
        QStringList arguments{testpaths::testScript(QStringLiteral("stoppable_mount.py")), point};
        if (stopOnListing) arguments << QStringLiteral("--stop-on-listing");
        server_.setArguments(arguments);
        server_.start();
        // Generous: Python starting on a busy machine takes seconds.
        bool heard = server_.waitForStarted(30000);
        while (heard && !server_.canReadLine()) heard = server_.waitForReadyRead(60000);
        if (!heard) {
            why_ = "the file system server did not start: " + server_.readAllStandardError().toStdString();
            return;
        }
        const QList<QByteArray> said = server_.readLine().trimmed().split(' ');
        if (said.size() != 2 || said[0] != "mounted") {
            why_ = "the file system server said " + said.join(' ').toStdString();
            return;
        }
        pid_ = pid_t(said[1].toLongLong());
        point_ = QFile::encodeName(point).toStdString();
        folder_ = point + QStringLiteral("/lists");
    }
    ~StoppableMount() {
        // The guard forces the mount off and resumes and ends the server.
        server_.closeWriteChannel();
        if (!server_.waitForFinished(30000)) {
            if (pid_ > 0) ::kill(pid_, SIGCONT);
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
    StoppableMount(const StoppableMount&) = delete;
    StoppableMount& operator=(const StoppableMount&) = delete;

    bool ready() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    // The folder inside the mount.
    const QString& folder() const { return folder_; }
    void stop() { ::kill(pid_, SIGSTOP); }
    void resume() { ::kill(pid_, SIGCONT); }
    // Takes the mount off at once, from any thread: every look-up waiting there ends with an
    // error. For a test whose subject would otherwise wait on the mount for ever.
    void forceOff() const {
        if (!point_.empty() && ::umount2(point_.c_str(), MNT_FORCE) != 0) ::umount2(point_.c_str(), MNT_DETACH);
    }

private:
    QTemporaryDir place_;  // ends after the mount is off: removing it must not meet the mount
    QProcess server_;
    pid_t pid_ = -1;
    std::string point_;
    QString folder_;
    std::string why_;
};

// Takes a mount off once a bound has passed, unless ended before: a subject that waits on the
// mount then comes back, and the test fails on what it measured instead of hanging.
class MountDeadline {
public:
    MountDeadline(const StoppableMount& mount, std::chrono::milliseconds after)
        : thread_([this, &mount, after] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, after, [this] { return done_; })) {
                  passed_ = true;
                  mount.forceOff();
              }
          }) {}
    ~MountDeadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    MountDeadline(const MountDeadline&) = delete;
    MountDeadline& operator=(const MountDeadline&) = delete;
    // The bound passed and the mount was taken off.
    bool passed() const { return passed_; }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::atomic<bool> passed_{false};
    std::thread thread_;
};
