// Display Screen against the simulated instrument: the query sent, the picture shown as the
// instrument sent it (judged by ImageMagick), the caption, the temporary file, the failures.
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <memory>

#include "child_run.h"
#include "cpu_time.h"
#include "png_bombs.h"
#include "screens/picture_files.h"
#include "screens/screen_shot.h"
#include "screens_test_support.h"
#include "screens/screen_services.h"
#include "shell/entry_points.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/settings_file.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "transfer_sim.h"
#include "text_ids.h"

namespace {

using scrtest::ScreensTest;

using scrtest::differingPixels;
using scrtest::makeScreenPng;

class ScreenFetch : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        savedFolder = AppInfo.AppFolder;
        AppInfo.AppFolder = programDir.path() + '/';
    }
    void TearDown() override {
        trftest::disconnect();
        AppInfo.AppFolder = savedFolder;
        ScreensTest::TearDown();
    }
    QStringList tempFiles() const { return QDir(programDir.path()).entryList({"temp*.png"}, QDir::Files, QDir::Name); }

    QTemporaryDir programDir, work;
    QString savedFolder;
};

TEST_F(ScreenFetch, DisplayScreenShowsThePictureTheInstrumentSent) {
    const QString sent = makeScreenPng(work.filePath("screen.png"));
    simproc::SimProcess sim({"--screen", sent});
    ASSERT_GT(sim.port(), 0) << sim.errors();
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    for (const char* left : {"temp00.png", "temp01.png"}) QFile(programDir.filePath(left)).open(QIODevice::WriteOnly);
    sim.clearLog();

    ScDisplayScreen();

    EXPECT_EQ(sim.received(), QStringList{"DISP:WIND:FETC?"});
    EXPECT_TRUE(seam::messageLog().empty());
    ASSERT_EQ(WinCountKind(WindowScreen), 1);
    const int16_t index = WinNextUsed(0);
    EXPECT_TRUE(WinIsModified(index)) << "a fetched screen starts changed";
    const double date = ScFileDate(index);
    EXPECT_EQ(WinCaption(index), "Screen  " + IniFormatShortDate(date) + "  " + IniFormatLongTime(date));
    EXPECT_EQ(tempFiles(), (QStringList{"temp00.png", "temp01.png"})) << "the new temporary file is gone";
    EXPECT_EQ(WinGraphWidth(index), 642);
    EXPECT_EQ(WinGraphHeight(index), 442);

    WinSetActive(index);
    WinCopyGraphics();
    const QString shown = work.filePath("shown.png");
    ASSERT_TRUE(QGuiApplication::clipboard()->image().save(shown));
    EXPECT_EQ(differingPixels(sent, shown), 0);
    EXPECT_EQ(ombrix::scpiGetConnected(), 0);
}

// Records, at every paint of a screen form, whether its window had been drawn by then.
class PaintWatch : public QObject {
public:
    std::vector<bool> drawnAtPaint;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            drawnAtPaint.push_back(WinIsDrawn(static_cast<MfScreen*>(watched)->index()));
        return false;
    }
};

// Fetches from an instrument with a screen to send, without the pause, and shows their
// progress in a progress display of the status bar's kind.
class FetchWithProgress : public ScreenFetch {
protected:
    void SetUp() override {
        ScreenFetch::SetUp();
        sim = std::make_unique<simproc::SimProcess>(QStringList{"--screen", makeScreenPng(work.filePath("screen.png"))});
        ASSERT_GT(sim->port(), 0) << sim->errors();
        ASSERT_EQ(trftest::connectTo(sim->port()), 0);
        progress.show();
        StatusAttach(nullptr, nullptr, &progress);
        ScSetFetchPause(0);
    }
    void TearDown() override {
        ScSetFetchPause(2000);
        StatusAttach(nullptr, nullptr, nullptr);
        ScreenFetch::TearDown();
    }
    std::unique_ptr<simproc::SimProcess> sim;
    ProgressPane progress;
};

// The progress of the decode is shown, and the messages it lets run paint nothing of the new
// window: the window is painted first with its picture. A second window, made while the
// first stands, is no different.
TEST_F(FetchWithProgress, ANewWindowIsFirstPaintedWithItsPicture) {
    for (int16_t number : {1, 2}) {
        SCOPED_TRACE(number);
        PaintWatch watch;
        MfScreen* form = ScreenForm(number);
        form->installEventFilter(&watch);
        const int progressPaints = progress.paintCount();
        ScDisplayScreen();
        QApplication::processEvents();
        form->removeEventFilter(&watch);
        ASSERT_EQ(WinCountKind(WindowScreen), number);
        EXPECT_TRUE(WinIsDrawn(form->index()));
        EXPECT_GT(progress.paintCount(), progressPaints) << "the decode's progress was shown";
        ASSERT_FALSE(watch.drawnAtPaint.empty()) << "the window was never painted";
        EXPECT_EQ(std::count(watch.drawnAtPaint.begin(), watch.drawnAtPaint.end(), false), 0)
            << "painted before its picture was drawn";
    }
}

// Records the status text at every paint of the progress display.
class StatusWatch : public QObject {
public:
    QStringList seen;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen << StatusPanelText(1);
        return false;
    }
};

// A closed window's form serves the next window: what the status says while that one loads
// does not name the closed window.
TEST_F(FetchWithProgress, TheStatusWhileLoadingNamesNoClosedWindow) {
    ScDisplayScreen();
    const int16_t first = WinNextUsed(0);
    const QString closedTitle = WinCaption(first);
    ASSERT_FALSE(closedTitle.isEmpty());
    WinCloseWindow(first);
    StatusWatch watch;
    progress.installEventFilter(&watch);
    ScDisplayScreen();
    progress.removeEventFilter(&watch);
    ASSERT_EQ(WinCountKind(WindowScreen), 1);
    ASSERT_FALSE(watch.seen.isEmpty()) << "no progress was shown";
    for (const QString& status : watch.seen) EXPECT_FALSE(status.contains(closedTitle)) << status.toStdString();
}

// The wall clock now as a date value, by the C library's reading of the zone: the local
// broken-down time taken as if it were universal time.
double wallClockDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return 25569.0 + double(timegm(&local)) / 86400.0;
}

// A new window's date, which its caption shows, is the wall clock's in zones with and without
// summer time now: of the two named zones one always keeps it, and the rule-only zone (which
// needs no zone files) keeps it all year. Each zone is seen to be in force by its offset on a
// date of its summer.
TEST_F(ScreenFetch, ANewWindowsDateIsTheWallClocks) {
    const struct {
        const char* zone;
        std::time_t summer;  // a moment of the zone's summer time
        long summerOffset;   // seconds east of UTC then
    } zones[] = {
        {"Europe/Berlin", 1782907200, 2 * 3600},      // 1 July 2026, noon UTC
        {"Australia/Sydney", 1768478400, 11 * 3600},  // 15 January 2026, noon UTC
        {"XST-5XDT-7,0/0,J365/25", 1782907200, 7 * 3600},
    };
    const QByteArray keptZone = qgetenv("TZ");
    bool summerNow = false;
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        qputenv("TZ", z.zone);
        ::tzset();
        std::tm local{};
        ASSERT_TRUE(localtime_r(&z.summer, &local));
        ASSERT_EQ(local.tm_gmtoff, z.summerOffset) << "the zone is not in force (are the zone files installed?)";
        ASSERT_GT(local.tm_isdst, 0);
        const std::time_t now = std::time(nullptr);
        summerNow = summerNow || (localtime_r(&now, &local) && local.tm_isdst > 0);
        const double before = wallClockDate();
        const int16_t index = openWindow(scrtest::testPicture(64, 48));
        const double after = wallClockDate();
        ASSERT_NE(index, 0);
        // The C library's clock gives whole seconds.
        EXPECT_GE(ScFileDate(index), before - 1e-9);
        EXPECT_LT(ScFileDate(index), after + 1.0 / 86400);
        WinCloseWindow(index);
    }
    EXPECT_TRUE(summerNow) << "no zone kept summer time now";
    if (keptZone.isNull()) qunsetenv("TZ");
    else qputenv("TZ", keptZone);
    ::tzset();
}

// An instrument screen larger than the area opens in a window that fits the area at the
// screen's shape, its title bar in view, in a small area and a large one, alone or after a
// window already open.
TEST_F(ScreenFetch, AScreenLargerThanTheAreaOpensFittedInsideIt) {
    const QString sent = work.filePath("large.png");
    ASSERT_TRUE(scrtest::testPicture(1500, 1100).save(sent));
    simproc::SimProcess sim({"--screen", sent});
    ASSERT_GT(sim.port(), 0) << sim.errors();
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    for (const QSize size : {QSize(640, 420), QSize(1270, 930)})
        for (bool another : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + (another ? ", another window open" : ""));
            for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
                if (MfScreen* form = WinForm(i)) form->unload();
            area.resize(size);
            QApplication::processEvents();
            if (another) openWindow(scrtest::testPicture(300, 200));
            const int16_t before = WinCountKind(WindowScreen);
            ScDisplayScreen();
            ASSERT_EQ(WinCountKind(WindowScreen), before + 1);
            EXPECT_TRUE(seam::messageLog().empty());
            const int16_t index = WinActiveIndex();
            MfScreen* form = WinForm(index);
            ASSERT_NE(form, nullptr);
            const QRect space = area.viewport()->rect();
            const QRect g = form->geometry();
            EXPECT_TRUE(space.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height() << " in "
                                           << space.width() << "x" << space.height();
            EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).constLast(), form);
            EXPECT_NEAR(form->clientWidth(), form->clientHeight() * 1500.0 / 1100, 2);
        }
}

// A screen whose zlib stream goes on with a GiB of zeros past its last row is shown at the
// cost of its picture, timed by the CPU of a child (the fetch's own wait costs none) after a
// picture of the same size has set up what the first window of a run sets up.
TEST_F(ScreenFetch, ScreenWithZerosPastItsRowsIsShownAtThePicturesCost) {
    const QString sent = work.filePath("screen.png");
    QFile f(sent);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray bytes = pngbomb::trailingZeros(320, 240, 1024);
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    simproc::SimProcess sim({"--screen", sent});
    ASSERT_GT(sim.port(), 0) << sim.errors();
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);

    const QString plain = work.filePath("plain.png");
    ASSERT_TRUE(scrtest::testPicture(320, 240).save(plain));

    const childrun::Outcome run = childrun::runInChild(
        [&] {
            ImgLoadPng(plain, SubKindPicture);
            const double start = processCpuSeconds();
            ScDisplayScreen();
            const double cpu = processCpuSeconds() - start;
            const int16_t index = WinActiveIndex();
            return QStringLiteral("%1 %2 %3x%4 %5")
                .arg(WinCountKind(WindowScreen))
                .arg(seam::messageLog().size())
                .arg(WinGraphWidth(index))
                .arg(WinGraphHeight(index))
                .arg(cpu)
                .toStdString();
        },
        {60});
    ASSERT_TRUE(run.ended);
    const QStringList said = QString::fromStdString(run.answer).split(' ');
    ASSERT_EQ(said.size(), 4);
    std::cout << "screen fetch: " << said[3].toStdString() << " s of CPU\n";
    EXPECT_EQ(said.mid(0, 3).join(' '), "2 0 320x240") << "a window more, no message, the picture's size";
    EXPECT_LT(said[3].toDouble(), 0.5);
}

TEST_F(ScreenFetch, SilentInstrumentGivesOneCommunicationErrorAndDisconnects) {
    simproc::SimProcess sim({"--fault", "DISP:WIND:FETC?=silent"});
    ASSERT_GT(sim.port(), 0) << sim.errors();
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    QElapsedTimer clock;
    clock.start();
    ScDisplayScreen();
    EXPECT_GE(clock.elapsed(), 6900) << "the pause and the time-out";
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, "Communication error.");
    EXPECT_EQ(ombrix::scpiGetConnected(), 1);
    EXPECT_EQ(WinCountKind(0), 0);
}

TEST_F(ScreenFetch, FailedFetchesSayWhyAndLeaveNoFiles) {
    const QString notPng = work.filePath("screen.txt");
    QFile text(notPng);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is no picture\n");
    text.close();
    const QString communication = "Communication error.";
    const QString loading = "Error loading Graphics File (.PNG).";
    struct Case {
        const char* name;
        QStringList args;
        QString message;
        int16_t connectedAfter;
    } cases[] = {
        {"cut picture", {"--screen", makeScreenPng(work.filePath("cut.png"), "cut")}, loading, 0},
        {"picture too wide", {"--screen", makeScreenPng(work.filePath("wide.png"), "wide")}, loading, 0},
        {"not a picture", {"--screen", notPng}, loading, 0},
        {"link closed in the block", {"--fault", "DISP:WIND:FETC?=close-mid-block"}, communication, 1},
        {"wrong terminator", {"--fault", "DISP:WIND:FETC?=bad-terminator"}, communication, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simproc::SimProcess sim(c.args);
        ASSERT_GT(sim.port(), 0) << sim.errors();
        ASSERT_EQ(trftest::connectTo(sim.port()), 0);
        seam::messageLog().clear();
        ScSetFetchPause(0);
        ScDisplayScreen();
        ScSetFetchPause(2000);
        EXPECT_EQ(WinCountKind(0), 0);
        ASSERT_EQ(seam::messageLog().size(), 1u);
        EXPECT_EQ(seam::messageLog()[0].text, c.message);
        EXPECT_EQ(ombrix::scpiGetConnected(), c.connectedAfter);
        // Neither the numbered picture nor the link's partial download stays behind.
        EXPECT_EQ(QDir(programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        trftest::disconnect();
    }
}

TEST_F(ScreenFetch, NoFreeTemporaryNameSaysSoBeforeAsking) {
    simproc::SimProcess sim;
    ASSERT_GT(sim.port(), 0) << sim.errors();
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    for (int n = 0; n <= 9; ++n) QFile(programDir.filePath(QString("temp%1.png").arg(n, 2, 10, QChar('0')))).open(QIODevice::WriteOnly);
    sim.clearLog();
    ScDisplayScreen();
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, programDir.filePath("temp09.png") + " already exists");
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(tempFiles().size(), 10);
}

TEST_F(ScreenFetch, AnswersStayWithTheirQueriesAfterAnUnaskedLine) {
    simproc::SimProcess sim({"--fault", "DISP:WIND:FETC?=extra-line"});
    ASSERT_GT(sim.port(), 0) << sim.errors();
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    ScSetFetchPause(0);
    ScDisplayScreen();
    ScSetFetchPause(2000);
    ASSERT_EQ(WinCountKind(WindowScreen), 1);
    // The instrument notes its extra line once sent: on the loopback it then lies in our socket.
    QElapsedTimer guard;
    guard.start();
    while (!QFile::exists(sim.logPath() + ".unasked") && guard.elapsed() < 30000) QThread::msleep(5);
    ASSERT_TRUE(QFile::exists(sim.logPath() + ".unasked")) << "the instrument never sent its extra line";
    for (int query = 0; query < 2; ++query) {
        int16_t status = 7;
        EXPECT_EQ(ombrix::scpiGetCurrentDirectory(status), "\\Public") << "query " << query;
        EXPECT_EQ(status, 0);
    }
}

TEST_F(ScreenFetch, AFolderThatCannotTakeThePictureSaysSoBeforeAsking) {
    simproc::SimProcess sim;
    ASSERT_GT(sim.port(), 0) << sim.errors();
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    sim.clearLog();
    AppInfo.AppFolder = programDir.filePath("missing") + '/';
    ScDisplayScreen();
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, "Error writing to file " + programDir.filePath("missing/temp00.png"));
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(ombrix::scpiGetConnected(), 0);
}

}  // namespace

namespace {

// The main window's own commands reach the screen windows through their registration.
TEST(ScreenWindowsInTheMainWindow, MenuCommandsFetchArrangeAndCloseWindows) {
    QTemporaryDir programDir, work;
    const QString savedFolder = AppInfo.AppFolder;
    AppInfo.AppFolder = programDir.path() + '/';
    auto window = std::make_unique<MfMain>();
    MnInit();
    window->MDIForm_Init();
    window->resize(1200, 900);
    window->show();
    ScRegisterEntryPoints(true);
    WinInitTable();
    seam::deactivate();
    seam::activate();
    ScSetFetchPause(0);

    const QString sent = makeScreenPng(work.filePath("screen.png"));
    simproc::SimProcess sim({"--screen", sent});
    ASSERT_GT(sim.port(), 0) << sim.errors();
    ASSERT_EQ(trftest::connectTo(sim.port()), 0);
    window->action("MnInstrDispSc")->trigger();
    window->action("MnInstrDispSc")->trigger();
    ASSERT_EQ(window->mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(WinCountKind(WindowScreen), 2);

    window->action("MnWindowTileVert")->trigger();
    const auto subs = window->mdiArea()->subWindowList();
    EXPECT_NE(subs[0]->x(), subs[1]->x());

    seam::scriptMessages({seam::Press::No, seam::Press::No});
    window->action("MnWindowCloseAll")->trigger();
    EXPECT_EQ(WinCountKind(0), 0);
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(seam::messageLog().size(), 2u) << "both fetched screens were changed";

    trftest::disconnect();
    ScSetFetchPause(2000);
    seam::deactivate();
    ScRegisterEntryPoints(false);
    window.reset();
    AppInfo.AppFolder = savedFolder;
}

}  // namespace
