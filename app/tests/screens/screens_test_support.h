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
#include <functional>
#include <random>
#include <sys/resource.h>
#include <vector>

#include "screens/picture_box.h"
#include "screens/screen_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/message_service.h"
#include "shell/settings_file.h"
#include "screens/screen_services.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "sim_process.h"
#include "judge_process.h"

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
    const JudgeResult r = runJudge(QStringLiteral("/usr/bin/compare"), {"-metric", "AE", a, b, "null:"}, QProcess::MergedChannels);
    bool ok = false;
    const long n = QString::fromLocal8Bit(r.out).trimmed().toLong(&ok);
    return r.finished && ok ? n : -1;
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

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(1300, 900);
        area.show();
        WinSetMdiArea(&area);
        WinInitTable();
        ScreenSettings = ScreenSettingsType{};
        AutoTileOn = false;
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
        const int16_t index = placeWindow(picture, subKind);
        QApplication::processEvents();
        return index;
    }
    // That many windows as openWindow makes them, the area painted once after the last: each
    // paint in between would redraw every window open so far.
    std::vector<int16_t> openWindows(int count, const QImage& picture, int16_t subKind = SubKindFetched) {
        std::vector<int16_t> opened;
        for (int n = 0; n < count; ++n) opened.push_back(placeWindow(picture, subKind));
        QApplication::processEvents();
        return opened;
    }
    static int16_t placeWindow(const QImage& picture, int16_t subKind) {
        const WindowPosition position = WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, picture.width(), picture.height());
        const int16_t index = ScWinGet(subKind, position);
        if (index == 0) return 0;
        MfScreen* form = WinForm(index);
        form->PbDefGraph.setPixelSize(picture.width(), picture.height());
        form->PbDefGraph.image() = picture.convertToFormat(QImage::Format_RGB32);
        WinSetWindowState(0, index, false);
        WinPlace(index);
        WinDraw(index);
        return index;
    }
    static QString text(int16_t id) { return LangGetString(uint32_t(id)); }

    QMdiArea area;
};

}  // namespace scrtest
