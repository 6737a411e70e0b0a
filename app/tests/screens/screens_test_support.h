#pragma once
// A main-window stand-in for the screen-window tests: an MDI area of its own, an empty
// window table, scripted messages, and helpers that make windows with known pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "screens/picture_box.h"
#include "screens/screen_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/message_service.h"
#include "screens/screen_services.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "sim_process.h"

namespace scrtest {

// A picture with flat areas, edges and noise, so any misplaced pixel shows.
inline QImage testPicture(int width, int height, unsigned seed = 5) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, y < height / 3 ? qRgb(0, 0, 160) : (x < width / 2) ? qRgb(random() & 0xFF, random() & 0xFF, random() & 0xFF)
                                                                                    : qRgb(x & 0xFF, y & 0xFF, 40));
    return image;
}

// A 642 x 442 true-colour PNG written by PIL, the instrument's screen size; "cut" keeps a
// third of the file, "wide" claims a width of 40000.
inline QString makeScreenPng(const QString& path, const char* variant = "good") {
    QString errors;
    simproc::runPython(QStringLiteral(R"(
import random, sys
from PIL import Image
random.seed(11)
im = Image.new("RGB", (642, 442))
px = im.load()
for y in range(442):
    for x in range(642):
        px[x, y] = (0, 0, 150) if y < 60 else (random.randrange(256), random.randrange(256), random.randrange(256)) if x < 300 else (x % 256, y % 256, 90)
im.save(sys.argv[1])
data = open(sys.argv[1], "rb").read()
if sys.argv[2] == "cut":
    open(sys.argv[1], "wb").write(data[: len(data) // 3])
elif sys.argv[2] == "wide":
    d = bytearray(data); d[16:20] = (40000).to_bytes(4, "big"); open(sys.argv[1], "wb").write(bytes(d))
)"),
                       {path, QString::fromLatin1(variant)}, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    return path;
}

// Pixels that differ, as ImageMagick counts them; -1 when it cannot compare.
inline long differingPixels(const QString& a, const QString& b) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("/usr/bin/compare", {"-metric", "AE", a, b, "null:"});
    p.waitForFinished(60000);
    bool ok = false;
    const long n = QString::fromLocal8Bit(p.readAll()).trimmed().toLong(&ok);
    return ok ? n : -1;
}

// Writes beyond a few bytes fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// What a child process did with one body: its answer, and by how much its peak resident size
// rose over its size at the start of the body. ended is false when it was still busy after
// limitSeconds (it is then killed) or died without answering.
struct ChildOutcome {
    bool ended = false;
    int status = -1;
    long grownKiB = 0;
};

inline long statusFieldKiB(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name));
    return 0;
}

// Runs body in a child: this test program started again on the running test alone, which
// repeats the test's steps up to the same call and there runs the body, answers and ends.
// A fresh process, so no lock that another thread of this one holds can stop it.
inline ChildOutcome runInChild(const std::function<int()>& body, int limitSeconds) {
    static std::string test;
    static int calls = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (name != test) test = name, calls = 0;
    const int call = ++calls;
    const QByteArray wanted = qgetenv("LUMIVO_CHILD_CALL");
    if (!wanted.isEmpty()) {
        if (wanted.toInt() != call) return {true, 0, 0};
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak resident size starts again here
        const long before = statusFieldKiB("VmRSS:");
        const int status = body();
        std::printf("\nchild-answer %d %ld\n", status, statusFieldKiB("VmHWM:") - before);
        std::fflush(stdout);
        ::_exit(0);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMIVO_CHILD_CALL"), QString::number(call));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + QString::fromStdString(name)});
    ChildOutcome out;
    if (!child.waitForFinished(limitSeconds * 1000)) {
        child.kill();
        child.waitForFinished(5000);
        return out;
    }
    const QByteArray said = child.readAllStandardOutput();
    const qsizetype at = said.lastIndexOf("child-answer ");
    if (at >= 0 && std::sscanf(said.constData() + at, "child-answer %d %ld", &out.status, &out.grownKiB) == 2)
        out.ended = true;
    return out;
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(1300, 900);
        area.show();
        WinSetMdiArea(&area);
        WinInitTable();
        ScreenSettings = ScreenSettingsType{};
        seam::deactivate();
        seam::activate();
        MsgForgetAnswer();
        NoToAll = 0;
    }
    void TearDown() override {
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (MfScreen* form = WinForm(i)) form->unload();
        WinInitTable();
        WinSetMdiArea(nullptr);
        seam::deactivate();
        MsgForgetAnswer();
    }
    // A fetched-screen window showing the picture at its natural size, drawn.
    int16_t openWindow(const QImage& picture, int16_t subKind = SubKindFetched) {
        const WindowPosition position = WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, picture.width(), picture.height());
        const int16_t index = ScWinGet(subKind, position);
        if (index == 0) return 0;
        MfScreen* form = WinForm(index);
        form->PbDefGraph.setPixelSize(picture.width(), picture.height());
        form->PbDefGraph.image() = picture.convertToFormat(QImage::Format_RGB32);
        WinSetWindowState(0, index, false);
        WinPlace(index);
        WinDraw(index);
        QApplication::processEvents();
        return index;
    }
    static QString text(int16_t id) { return LangGetString(uint32_t(id)); }

    QMdiArea area;
};

}  // namespace scrtest
