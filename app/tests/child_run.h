#pragma once
// Runs a piece of a test in a child process: this test program started again on the running
// test alone, which repeats the test's steps up to the same call, runs the body there,
// answers and stops. A fresh process, so no lock another thread of this one holds can stop
// it (a fork could inherit one), and its allocator hands freed memory back at once, so its
// peak is what the body held; beyond 3 GB the sanitizer stops it. The child stops itself
// when the body grows past its bound or runs out of time.
//
// In the child, the calls before the chosen one answer at once with an empty answer and
// ended set: what the test does with an answer must not stop it (compare, do not ASSERT on
// its contents). Call it from the test's own steps, not from inside an event handler.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

#include "ordinary_user.h"
#include "process_memory.h"

namespace childrun {

struct Limits {
    int seconds = 60;     // for the body; the child's start and the repeated steps come on top
    long growthKiB = 0;   // over the size at the start of the body; 0 for no bound
    bool ordinaryUser = false;  // a root test starts the child as an ordinary user (ordinary_user.h)
    ordinaryuser::User as{};    // or as this user, when its uid is not 0
};

struct Outcome {
    bool ended = false;   // the body answered within the limits and its expectations held
    std::string answer;   // what the body returned
    long grownKiB = 0;    // peak resident size over the size at the start of the body
    double seconds = 0;   // the body's own time
};

namespace detail {

constexpr const char* kCallVariable = "LUMIVO_CHILD_CALL";
constexpr const char* kFolderVariable = "LUMIVO_CHILD_FOLDER";
constexpr const char* kAnswerMark = "\nchild-answer ";
constexpr const char* kOverMark = "\nchild-over-limit ";

// Thrown in the child once it has answered: the test stops there, and its fixture and
// temporary folders are cleaned up as after any test.
struct Answered {};

[[noreturn]] inline void answer(const std::function<std::string()>& body, const Limits& limits) {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int partsBefore = result->total_part_count();
    // The watch starts first, so that what its own thread takes does not count as the body's.
    std::atomic<bool> watching{false}, done{false};
    std::atomic<const procmem::PeakMeter*> measuring{nullptr};
    std::chrono::steady_clock::time_point start;
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::thread watch([&] {
        watching = true;
        while (!done) {
            if (const procmem::PeakMeter* meter = measuring.load()) {
                const long grown = meter->grownKiB();
                if ((limits.growthKiB > 0 && grown > limits.growthKiB) || elapsed() > limits.seconds) {
                    std::printf("%s%ld %.6f\n", kOverMark, grown, elapsed());
                    std::fflush(stdout);
                    std::_Exit(3);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    while (!watching) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const procmem::PeakMeter meter;
    start = std::chrono::steady_clock::now();
    measuring = &meter;
    const std::string said = body();
    const double seconds = elapsed();
    done = true;
    watch.join();
    const long grown = meter.grownKiB();
    bool held = true;
    for (int i = partsBefore; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) held = false;
    if (held) {
        std::printf("%s%ld %.6f %zu\n", kAnswerMark, grown, seconds, said.size());
        std::fwrite(said.data(), 1, said.size(), stdout);
        std::fflush(stdout);
    }
    throw Answered{};
}

// The child's output where it did not answer: the end of it, where its failure stands.
inline void showUnanswered(const QByteArray& output) {
    const QList<QByteArray> lines = output.split('\n');
    std::cout << "  the child did not answer; its last lines:\n";
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 30); i < lines.size(); ++i)
        std::cout << "  | " << lines[i].toStdString() << "\n";
}

}  // namespace detail

// The environment for this test program started again on one test: ours, without what tells
// gtest to run a share of the tests (the child would run none when its test is another
// shard's), to repeat or shuffle them, or to write this run's reports and status files.
inline QProcessEnvironment testProgramEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("GTEST_"))) env.remove(name);
    for (const char* name : {"XML_OUTPUT_FILE", "TEST_PREMATURE_EXIT_FILE", "TEST_WARNINGS_OUTPUT_FILE"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Whether this process is a child that runInChild started.
inline bool inChild() { return !qgetenv(detail::kCallVariable).isEmpty(); }

// The folder where the test's own process makes the files that its children read: its own
// folder there, and the same folder in a child, which finds the files made and must not make
// them again (a child repeats the test's steps, and large files would be written once per child).
inline QString sharedFolder(const QString& own) {
    if (inChild()) return qEnvironmentVariable(detail::kFolderVariable);
    qputenv(detail::kFolderVariable, own.toLocal8Bit());
    return own;
}

inline Outcome runInChild(const std::function<std::string()>& body, Limits limits) {
    // Calls are counted per run of a test: a repeated run (--gtest_repeat) counts afresh.
    static std::string test;
    static ::testing::TimeInMillis started = 0;
    static int calls = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (name != test || info->result()->start_timestamp() != started)
        test = name, started = info->result()->start_timestamp(), calls = 0;
    const int call = ++calls;
    const QByteArray wanted = qgetenv(detail::kCallVariable);
    if (!wanted.isEmpty()) {
        if (wanted.toInt() != call) return {true, {}, 0, 0};
        detail::answer(body, limits);
    }

    QProcessEnvironment env = testProgramEnvironment();
    env.insert(QString::fromLatin1(detail::kCallVariable), QString::number(call));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) +
                   QStringLiteral(":detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
                                  ":hard_rss_limit_mb=3000"));
    // An ordinary user's child has a home and XDG folders of its own: the test's are root's,
    // and a runtime folder it does not own would make Qt put one in the shared temporary folder.
    std::optional<QTemporaryDir> userHome;
    const bool asUser = limits.ordinaryUser || limits.as.uid != 0;
    const ordinaryuser::User user = limits.as.uid != 0 ? limits.as : ordinaryuser::pick();
    if (asUser) {
        userHome.emplace();
        if (!userHome->isValid() || ::chown(QFile::encodeName(userHome->path()).constData(), user.uid, user.gid) != 0) {
            ADD_FAILURE() << "no home for the ordinary user's child";
            return {};
        }
        for (const auto& [name, sub] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"},
                                        {"XDG_CACHE_HOME", "/.cache"}, {"XDG_STATE_HOME", "/.local/state"}, {"XDG_RUNTIME_DIR", ""}})
            env.insert(QString::fromLatin1(name), userHome->path() + QLatin1String(sub));
    }
    // The child's temporary files go into a folder of this process, removed when the child has
    // ended: a child killed on purpose cannot remove its own.
    QTemporaryDir childTemp;
    if (!childTemp.isValid() || (asUser && ::chown(QFile::encodeName(childTemp.path()).constData(), user.uid, user.gid) != 0)) {
        ADD_FAILURE() << "no temporary folder for the child";
        return {};
    }
    env.insert(QStringLiteral("TMPDIR"), childTemp.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (asUser) child.setChildProcessModifier([user] { ordinaryuser::become(user); });
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + QString::fromStdString(name)});
    // The child keeps its own limits; this one is for a child that cannot even get there.
    if (!child.waitForFinished((limits.seconds + 120) * 1000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QByteArray said = child.readAllStandardOutput();
    Outcome out;
    qsizetype at = said.indexOf(detail::kAnswerMark);
    size_t size = 0;
    if (at >= 0 && std::sscanf(said.constData() + at + 1, "child-answer %ld %lf %zu", &out.grownKiB, &out.seconds, &size) == 3) {
        const qsizetype from = said.indexOf('\n', at + 1) + 1;
        out.answer = said.mid(from, qsizetype(size)).toStdString();
        out.ended = out.answer.size() == size;
        return out;
    }
    at = said.indexOf(detail::kOverMark);
    if (at >= 0) std::sscanf(said.constData() + at + 1, "child-over-limit %ld %lf", &out.grownKiB, &out.seconds);
    detail::showUnanswered(said);
    return out;
}

}  // namespace childrun
