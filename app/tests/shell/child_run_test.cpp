// The child-run helper in a run that gtest's environment shards, repeats and reports: the
// child runs its one test, once, and writes none of this run's files; and in a run that
// repeats its tests, each repetition's child answers.
#include "child_run.h"
#include "judge_process.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Environment variables set for as long as the object lives, then put back as they were.
class EnvironmentFor {
public:
    explicit EnvironmentFor(const std::vector<std::pair<const char*, QByteArray>>& values) {
        for (const auto& [name, value] : values) {
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, value);
        }
    }
    ~EnvironmentFor() {
        for (const Saved& s : saved_) {
            if (s.was) qputenv(s.name, s.value);
            else qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool was;
    };
    std::vector<Saved> saved_;
};

TEST(ChildRun, TheChildRunsItsTestWholeWhateverShareThisRunHas) {
    QTemporaryDir dir;
    const QString report = QDir(dir.path()).filePath(QStringLiteral("report.xml"));
    const QString status = QDir(dir.path()).filePath(QStringLiteral("shard-status"));
    childrun::Outcome out;
    {
        // The second of two shards: a run of one test never gives it that test.
        EnvironmentFor sharded({{"GTEST_TOTAL_SHARDS", "2"},
                                {"GTEST_SHARD_INDEX", "1"},
                                {"GTEST_SHARD_STATUS_FILE", status.toLocal8Bit()},
                                {"GTEST_REPEAT", "2"},
                                {"GTEST_OUTPUT", "xml:" + report.toLocal8Bit()}});
        out = childrun::runInChild([] { return std::string("ran"); }, {});
    }
    EXPECT_TRUE(out.ended) << "the child ran no test";
    EXPECT_EQ(out.answer, "ran");
    EXPECT_FALSE(QFileInfo::exists(report)) << "the child wrote this run's report";
    EXPECT_FALSE(QFileInfo::exists(status)) << "the child wrote this run's shard status";
}

// Each repetition counts its calls afresh: the child of the second started on the call
// count the first had reached, and answered nothing.
TEST(ChildRun, EveryRepetitionOfARepeatedRunGetsItsChildsAnswer) {
    if (qEnvironmentVariableIsSet("LUMIVO_REPEATED_RUN")) {
        EXPECT_EQ(childrun::runInChild([] { return std::string("ran"); }, {}).answer, "ran");
        return;
    }
    QProcessEnvironment env = childrun::testProgramEnvironment();
    env.insert(QStringLiteral("LUMIVO_REPEATED_RUN"), QStringLiteral("1"));
    QProcess repeated;
    repeated.setProcessEnvironment(env);
    repeated.setProcessChannelMode(QProcess::MergedChannels);
    repeated.start(QStringLiteral("/proc/self/exe"),
                   {QStringLiteral("--gtest_repeat=3"),
                    QStringLiteral("--gtest_filter=ChildRun.EveryRepetitionOfARepeatedRunGetsItsChildsAnswer")});
    if (!repeated.waitForFinished(kJudgeWaitMs)) {
        repeated.kill();
        repeated.waitForFinished(-1);
        FAIL() << "the repeated run still ran after " << kJudgeWaitMs << " ms; stopped";
    }
    EXPECT_EQ(repeated.exitCode(), 0) << repeated.readAll().right(3000).toStdString();
}

}  // namespace
