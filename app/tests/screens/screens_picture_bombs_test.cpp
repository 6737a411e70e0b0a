// Hostile picture files opened as File > Open opens them, each in a child process whose peak
// memory and finishing are measured: headers declaring huge pictures, a metafile whose
// records paint far more than its canvas, the size asked of a 2 GB file, a device and FIFOs
// named as pictures, and the image library letting go of an opened PCX.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTextStream>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include "screens/image_library.h"
#include "screens/picture_files.h"
#include "screens_test_support.h"
#include "shell/startup.h"
#include "sim_process.h"

extern char** environ;

namespace {

using scrtest::ScreensTest;

constexpr const char* kCaseVariable = "LUMIVO_PICTURE_CHILD";
constexpr const char* kFolderVariable = "LUMIVO_PICTURE_FOLDER";
constexpr int kChildDeadlineSeconds = 90;

long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(field));
    return 0;
}

// What a child run reported, with its peak resident size as the system measured it.
struct ChildRun {
    bool finished = false;  // exited by itself, its test passed
    double seconds = 0;
    long peakKiB = 0;
    std::map<QString, QString> report;
    long reported(const char* key) const {
        auto it = report.find(QString::fromLatin1(key));
        return it == report.end() ? -1 : it->second.toLong();
    }
};

// Runs this test program again for one case of PictureBombChild: the sanitizer's allocator
// returns freed memory at once and stops the child beyond 3 GB, so a file that still asks
// for gigabytes fails the case instead of the machine.
ChildRun runChild(const QString& name, const QString& folder) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                  ":detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0:hard_rss_limit_mb=3000");
    env.push_back(std::string(kCaseVariable) + "=" + name.toStdString());
    env.push_back(std::string(kFolderVariable) + "=" + folder.toStdString());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=PictureBombChild.DISABLED_Run",
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};

    const std::string log = (folder + "/child.log").toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    const auto deadline = start + std::chrono::seconds(kChildDeadlineSeconds);
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKiB = usage.ru_maxrss;
    QFile report(folder + "/report.txt");
    if (report.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(report.readAll()).split('\n', Qt::SkipEmptyParts))
            run.report[line.section('=', 0, 0)] = line.section('=', 1);
    std::cout << name.toStdString() << ": " << (run.finished ? "finished" : "did not finish") << " in " << run.seconds
              << " s, peak " << run.peakKiB / 1024 << " MiB, grown " << run.reported("grownKiB") / 1024 << " MiB";
    if (run.reported("retainedKiB") >= 0) std::cout << ", kept " << run.reported("retainedKiB") / 1024 << " MiB";
    std::cout << "\n";
    QFile childLog(QString::fromStdString(log));
    if (!run.finished && childLog.open(QIODevice::ReadOnly))
        for (const QByteArray& line : childLog.readAll().split('\n'))
            if (line.contains("ERROR") || line.contains("Failure") || line.contains("Expected") || line.contains("Actual"))
                std::cout << "  " << line.toStdString() << "\n";
    return run;
}

class PictureBombs : public ::testing::Test {
protected:
    void SetUp() override {
        QString errors;
        simproc::runPython(
            QStringLiteral("import runpy, sys; sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], run_name='__main__')"),
            {simproc::sourceDir() + "/app/tests/screens/picture_bombs.py", dir.path()}, &errors);
        ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    }
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(PictureBombs, HugeDeclaredPicturesAreRefusedWithTheirFormatsMessage) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"bomb.png", "Error loading Graphics File (.PNG)."},
        {"header.png", "Error loading Graphics File (.PNG)."},
        {"bomb.pcx", "Error loading Graphics File (.PCX)."},
        {"bomb.bmp", "Error loading Graphics File (.BMP)."},
        {"stretch.wmf", "Error loading Windows Metafile (.WMF)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ChildRun run = runChild(QStringLiteral("open ") + c.file, dir.path());
        EXPECT_TRUE(run.finished);
        if (!run.finished) continue;
        EXPECT_EQ(run.report.at("opened"), "0");
        EXPECT_EQ(run.report.at("windows"), "0");
        EXPECT_EQ(run.report.at("message"), c.message);
        EXPECT_LT(run.reported("grownKiB"), 64 << 10);
    }
}

TEST_F(PictureBombs, SizeOfALargeFileIsReadFromItsHeaderAlone) {
    ASSERT_TRUE(scrtest::testPicture(642, 442).save(at("big.png")));
    QFile big(at("big.png"));
    ASSERT_TRUE(big.resize(qint64(2) << 30));  // a hole after the picture: large, but quick to make
    const ChildRun run = runChild(QStringLiteral("size big.png"), dir.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.report.at("status"), "0");
    EXPECT_EQ(run.report.at("size"), "642x442");
    EXPECT_LT(run.reported("grownKiB"), 32 << 10);
}

TEST_F(PictureBombs, DevicesAndFifosNamedAsPicturesAreRefusedWithoutWaiting) {
    for (const char* name : {"zero.bmp", "zero.wmf", "zero.png", "zero.pcx"})
        ASSERT_EQ(symlink("/dev/zero", at(name).toLocal8Bit().constData()), 0);
    for (const char* name : {"fifo.bmp", "fifo.wmf", "fifo.png", "fifo.pcx"})
        ASSERT_EQ(mkfifo(at(name).toLocal8Bit().constData(), 0600), 0);
    for (const char* stem : {"zero", "fifo"}) {
        SCOPED_TRACE(stem);
        const ChildRun run = runChild(QStringLiteral("special ") + stem, dir.path());
        EXPECT_TRUE(run.finished);
        if (!run.finished) continue;
        EXPECT_EQ(run.report.at("opened"), "0");
        EXPECT_EQ(run.report.at("windows"), "0");
        EXPECT_EQ(run.report.at("messages"),
                  "Error loading Graphics File (.BMP).|Error loading Windows Metafile (.WMF)."
                  "|Error loading Graphics File (.PNG).|Error loading Graphics File (.PCX).");
        EXPECT_EQ(run.report.at("loaders"), "refused refused refused refused");
        EXPECT_LT(run.reported("grownKiB"), 64 << 10);
    }
}

TEST_F(PictureBombs, ImageLibraryLetsGoOfAPcxOnceItIsShown) {
    // 8192 x 8192 is as large as a picture may be: 192 MiB of pixels in the library.
    QString errors;
    simproc::runPython(QStringLiteral(R"(
import struct, sys
side = 8192
header = bytearray(128)
header[0:4] = b"\x0a\x05\x01\x08"
struct.pack_into("<HHHHHH", header, 4, 0, 0, side - 1, side - 1, 96, 96)
header[65] = 1
struct.pack_into("<HH", header, 66, side, 1)
row = b"\xff\x07" * (side // 63) + bytes([0xC0 | side % 63, 7])
open(sys.argv[1], "wb").write(bytes(header) + row * side + b"\x0c" + bytes(range(256)) * 3)
)"),
                       {at("large.pcx")}, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    const ChildRun run = runChild(QStringLiteral("open and close large.pcx"), dir.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.report.at("opened"), "2");
    EXPECT_EQ(run.report.at("windows"), "0");
    EXPECT_LT(run.reported("retainedKiB"), 64 << 10);
}

// The child's side: one case named by the environment, run in a main-window stand-in; the
// report goes to a file in the case's folder. Run only by runChild.
class PictureBombChild : public ScreensTest {};

TEST_F(PictureBombChild, DISABLED_Run) {
    const QString name = qEnvironmentVariable(kCaseVariable), folder = qEnvironmentVariable(kFolderVariable);
    ASSERT_FALSE(name.isEmpty());
    const QString verb = name.section(' ', 0, -2), file = folder + "/" + name.section(' ', -1);
    std::map<QString, QString> report;
    using Loader = bool (*)(const QString&, int16_t);
    const std::map<QString, Loader> loaders = {
        {"bmp", ImgLoadBmp}, {"pcx", ImgLoadPcx}, {"png", ImgLoadPng}, {"wmf", ImgLoadWmf}};
    auto lastMessage = [] { return seam::messageLog().empty() ? QString() : seam::messageLog().back().text; };

    QApplication::processEvents();
    const long baseline = statusKiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak from here on
    if (verb == "open") {
        report["opened"] = QString::number(loaders.at(file.section('.', -1))(file, SubKindPicture));
        report["message"] = lastMessage();
    } else if (verb == "size") {
        ImgFileInfo info{};
        report["status"] = QString::number(pixlor_calls::getFileInfo(file, info));
        report["size"] = QStringLiteral("%1x%2").arg(info.Width).arg(info.Height);
    } else if (verb == "special") {
        int opened = 0;
        QStringList messages, refused;
        for (const char* ext : {"bmp", "wmf", "png", "pcx"}) {
            opened += loaders.at(QString::fromLatin1(ext))(file + "." + ext, SubKindPicture);
            messages << lastMessage();
        }
        // The loaders themselves, reached without the size probe before them.
        PictureBox box;
        refused << (ImgDecodeBmp(file + ".bmp", box) != 0 ? "refused" : "read");
        refused << (ImgDecodeWmf(file + ".wmf", box) != 0 ? "refused" : "read");
        QImage canvas(8, 8, QImage::Format_RGB32);
        const gdi::HDC dc = gdi::createDc(&canvas);
        refused << (pixlor_calls::pngToDc(file + ".png", dc) != 0 ? "refused" : "read");
        gdi::deleteDc(dc);
        int16_t width = 0, height = 0;
        refused << (pixlor_calls::pcxToMem(file + ".pcx", width, height) != 0 ? "refused" : "read");
        report["opened"] = QString::number(opened);
        report["messages"] = messages.join('|');
        report["loaders"] = refused.join(' ');
    } else if (verb == "open and close") {
        // Opened, shown and closed twice: the second open must not find the first still held.
        int opened = 0;
        for (int round = 0; round < 2; ++round) {
            opened += ImgLoadPcx(file, SubKindPicture);
            for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(0)) WinCloseWindow(i);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        report["opened"] = QString::number(opened);
        report["retainedKiB"] = QString::number(statusKiB("VmRSS:") - baseline);
    }
    report["windows"] = QString::number(WinCountKind(WindowScreen));
    report["grownKiB"] = QString::number(statusKiB("VmHWM:") - baseline);
    QFile out(folder + "/report.txt");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const auto& [key, value] : report) out.write((key + "=" + value + "\n").toUtf8());
}

}  // namespace
