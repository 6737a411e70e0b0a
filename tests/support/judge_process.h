#pragma once
// Runs an outside judge (ImageMagick, poppler, Python) to its end. A busy machine can hold a
// judge up for long, so the wait is generous; a judge still running at its end is stopped
// and fails the test with its own message, and never counts as an answer.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct JudgeResult {
    bool finished = false;  // ended by itself within the wait
    int exitCode = -1;      // -1 unless it ended normally
    QByteArray out;         // standard output, with the errors when merged
    QByteArray err;
};

constexpr int kJudgeWaitMs = 180000;

inline JudgeResult runJudge(const QString& program, const QStringList& args,
                            QProcess::ProcessChannelMode channels = QProcess::SeparateChannels,
                            int waitMs = kJudgeWaitMs) {
    QProcess p;
    p.setProcessChannelMode(channels);
    p.start(program, args);
    JudgeResult r;
    const std::string what = (program + QLatin1Char(' ') + args.join(QLatin1Char(' '))).left(300).toStdString();
    if (!p.waitForStarted(waitMs)) {
        ADD_FAILURE() << what << ": did not start: " << p.errorString().toStdString();
        return r;
    }
    if (!p.waitForFinished(waitMs)) {
        ADD_FAILURE() << what << ": still running after " << waitMs << " ms; stopped";
        p.kill();
        p.waitForFinished(-1);
        return r;
    }
    r.finished = true;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
