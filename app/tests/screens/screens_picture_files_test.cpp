// Picture files: a true-colour screen opened from PNG and saved as PNG, PCX, BMP and WMF,
// judged by ImageMagick and libwmf's wmf2svg and opened again; unreadable files; saves that
// cannot write keep the window changed and the old file, and say so.
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include <functional>

#include "whole_files.h"
#include "screens/image_library.h"
#include "screens/picture_files.h"
#include "screens_test_support.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/startup.h"
#include "sim_process.h"
#include "judge_process.h"

namespace {

using scrtest::differingPixels;
using scrtest::FileSizeLimit;
using scrtest::makeScreenPng;
using scrtest::ScreensTest;

class PictureFiles : public ScreensTest {
protected:
    // Registration here is paired with unregistering in TearDown, so each test starts and ends
    // with the same entry-point state.
    void SetUp() override {
        ScreensTest::SetUp();
        ScRegisterEntryPoints(true);
    }
    // Unregisters before the base TearDown unloads the windows. It also clears any dialog answer a
    // test left set, such as the close-question answer in
    // SaveThatCannotWriteKeepsTheChangeAndTheOldFile, so no later dialog gets a stale path.
    void TearDown() override {
        ScRegisterEntryPoints(false);
        FileSetDialogAnswer({});
        ScreensTest::TearDown();
    }
    // Save As answered with path, as the File menu runs it.
    bool saveAs(int16_t index, const QString& path) {
        // The lambda ignores its four arguments and returns path whatever the dialog asks. It is
        // cleared right after the save, so a later dialog in the same test is not answered with
        // this path.
        FileSetDialogAnswer([path](int, const QString&, const QString&, const QString&) { return path; });
        const bool saved = FileSaveWindowAs(index);
        FileSetDialogAnswer({});
        return saved;
    }
    // Walks the used windows from WinNextUsed(0) until it returns 0 and keeps the one with the
    // greatest CreatedAt. The >= lets a later record win a tie, so of two windows made in the same
    // millisecond the one met last is returned; with no window used it returns 0.
    int16_t newest() const {
        int16_t found = 0;
        for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i))
            if (found == 0 || Windows[size_t(i)].CreatedAt >= Windows[size_t(found)].CreatedAt) found = i;
        return found;
    }
    // A fresh temporary folder per test, removed with the fixture; every file the tests write goes
    // into it.
    QTemporaryDir dir;
};

TEST_F(PictureFiles, TrueColourScreenSurvivesEveryFormat) {
    const QString original = makeScreenPng(dir.filePath("screen.png"));
    ASSERT_TRUE(ImgLoadPng(original, SubKindPicture));
    // With an empty table, the first used record is the window the load just made.
    const int16_t index = WinNextUsed(0);
    ASSERT_NE(index, 0);
    EXPECT_EQ(WinGraphWidth(index), 642);
    EXPECT_EQ(WinGraphHeight(index), 442);
    EXPECT_FALSE(WinIsModified(index)) << "a loaded picture is not changed";
    EXPECT_EQ(WinForm(index)->windowTitle(), "screen.png");

    using Loader = bool (*)(const QString&, int16_t);
    // Each extension is paired with its own loader, so every saved file is reopened by the reader
    // of its format.
    const std::pair<const char*, Loader> formats[] = {
        {"png", ImgLoadPng}, {"pcx", ImgLoadPcx}, {"bmp", ImgLoadBmp}, {"wmf", ImgLoadWmf}};
    for (auto [ext, load] : formats) {
        SCOPED_TRACE(ext);
        const QString saved = dir.filePath(QStringLiteral("saved.") + ext);
        // Marked changed before each save, so the next check shows that a successful Save As
        // clears the mark, not merely that it was already clear.
        WinSetModified(true, index);
        ASSERT_TRUE(saveAs(index, saved));
        EXPECT_FALSE(WinIsModified(index));
        EXPECT_EQ(WinForm(index)->windowTitle(), QFileInfo(saved).fileName()) << "a picture window takes the new name";
        EXPECT_TRUE(seam::messageLog().empty());
        // The WMF file is not compared directly; like the others it is judged below through the
        // PNG written from its reopened window.
        if (QByteArray(ext) != "wmf") {
            EXPECT_EQ(differingPixels(original, saved), 0);
        }

        // Opened again, the picture is the same: judged after writing it out as PNG.
        ASSERT_TRUE(load(saved, SubKindPicture));
        // Found by creation time rather than by record number; the next check makes sure it is a
        // new window, not the one saved from.
        const int16_t reopened = newest();
        ASSERT_NE(reopened, index);
        const QString again = dir.filePath(QStringLiteral("again-") + ext + ".png");
        ASSERT_TRUE(saveAs(reopened, again));
        EXPECT_EQ(differingPixels(original, again), 0);
        // Closing the reopened window and reactivating the original leaves a single window again,
        // so each format's round starts alike.
        WinCloseWindow(reopened);
        WinSetActive(index);
    }

    const QByteArray wmf = bytesOf(dir.filePath("saved.wmf"));
    // The first 22 bytes of the saved metafile, the length the cut test below uses as the WMF
    // header, are compared as spaced hex so a mismatch shows byte by byte.
    EXPECT_EQ(wmf.left(22).toHex(' '), QByteArray("d7 cd c6 9a 00 00 00 00 00 00 82 02 ba 01 60 00 00 00 00 00 49 54"));
    // libwmf's wmf2svg must convert the file with exit code 0; merged channels put its messages
    // into r.out, which becomes the failure text.
    const JudgeResult r = runJudge(QStringLiteral("wmf2svg"), {"-o", dir.filePath("saved.svg"), dir.filePath("saved.wmf")},
                                   QProcess::MergedChannels);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(bytesOf(dir.filePath("saved.svg")).contains("<image"));
}

// One file per format is written from a 90 x 60 picture, then the source window is closed, so
// every window counted afterwards was opened from a file.
TEST_F(PictureFiles, FileOpenDropsAndTheCommandLineOpenEveryFormat) {
    const int16_t index = openWindow(scrtest::testPicture(90, 60));
    QStringList files;
    for (const char* ext : {"png", "pcx", "bmp", "wmf"}) {
        files << dir.filePath(QStringLiteral("pic.") + ext);
        ASSERT_TRUE(saveAs(index, files.back()));
    }
    WinCloseWindow(index);
    bool first = true;
    // Three routes: File > Open by extension, a command-line argument wrapped in double quotes,
    // and a single drop carrying the last two files; together they must give four picture windows.
    EXPECT_TRUE(FileOpenByExtension(files[0], first, true));
    QString quoted = '"' + files[1] + '"';
    EXPECT_TRUE(PrjOpenCommandLineFile(quoted));
    FileOpenDropped({files[2], files[3]});
    EXPECT_EQ(WinCountKind(WindowScreen), 4);
    QStringList captions;
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i)) {
        EXPECT_EQ(WinSubKind(i), SubKindPicture);
        EXPECT_EQ(WinGraphWidth(i), 90);
        captions << WinForm(i)->windowTitle();
    }
    // Window order is not part of the check, so the captions are sorted before comparing.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"pic.bmp", "pic.pcx", "pic.png", "pic.wmf"}));
    EXPECT_TRUE(seam::messageLog().empty());
}

// Files dropped together open in turn: a refused picture or a text file before a good
// picture stops it no more than one after it does.
TEST_F(PictureFiles, DroppedFilesOpenEachInTurn) {
    const QString good = dir.filePath("good.bmp");
    ASSERT_TRUE(scrtest::testPicture(40, 30).save(good));
    const QString bad = writeBytes(dir.filePath("bad.png"), "not a picture at all");
    const QString text = writeBytes(dir.filePath("notes.csv"), "a,b\r\n");
    // The bad PNG first, a CSV file first, then the bad PNG last: each drop must still open
    // good.bmp.
    const QStringList drops[] = {{bad, good}, {text, good}, {good, bad}};
    for (const QStringList& dropped : drops) {
        SCOPED_TRACE(dropped.join(", ").toStdString());
        // Cleared per drop, so the count below covers this drop alone: the refused PNG adds one
        // message, the text file adds none.
        seam::messageLog().clear();
        FileOpenDropped(dropped);
        ASSERT_EQ(WinCountKind(WindowScreen), 1);
        const int16_t opened = WinNextUsed(0);
        EXPECT_EQ(WinForm(opened)->windowTitle(), "good.bmp");
        const bool refused = dropped.contains(bad);
        ASSERT_EQ(seam::messageLog().size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(seam::messageLog()[0].text, "Error loading Graphics File (.PNG).\n\nCould not open file bad.png.");
        }
        // Closing the window brings the count back to zero, so the next drop is again expected to
        // give exactly one.
        WinCloseWindow(opened);
    }
}

// Every format cut inside its header, just past it, in its middle and before its last byte,
// by File > Open, the command line and a drop: a cut file the reader cannot take opens no
// window and is refused with its format's message naming it, never in silence. A PNG short
// of only the end mark's check sum still holds its whole picture and opens.
TEST_F(PictureFiles, CutPicturesAreRefusedByName) {
    // A small 9 x 7 picture is saved once per format, and every cut file is taken from those
    // saves.
    const int16_t source = openWindow(scrtest::testPicture(9, 7));
    struct Format {
        const char* ext;
        // 33 for PNG is the 8-byte signature plus the 25-byte IHDR chunk; 54 for BMP is the
        // 14-byte file header plus the 40-byte info header; 128 is the PCX header and 22 the
        // placeable WMF header.
        qsizetype header;  // bytes the header test reads
        const char* refused;
        // True only for PNG: a file one byte short loses just part of the end mark's check sum and
        // still decodes.
        bool opensShortOfLastByte;
    };
    const Format formats[] = {
        {"png", 33, "Error loading Graphics File (.PNG).", true},
        {"pcx", 128, "Error loading Graphics File (.PCX).", false},
        {"bmp", 54, "Error loading Graphics File (.BMP).", false},
        {"wmf", 22, "Error loading Windows Metafile (.WMF).", false},
    };
    // The route lambdas drop the open calls' return values, so the checks rest only on the window
    // count and the message log.
    struct Road {
        const char* what;
        std::function<void(const QString&)> open;
    };
    const Road roads[] = {
        {"File > Open", [](const QString& path) { bool first = true; FileOpenByExtension(path, first, true); }},
        {"the command line", [](const QString& path) { QString line = '"' + path + '"'; PrjOpenCommandLineFile(line); }},
        {"a drop", [](const QString& path) { FileOpenDropped({path}); }},
    };
    for (const Format& f : formats) {
        const QString whole = dir.filePath(QStringLiteral("whole.") + f.ext);
        ASSERT_TRUE(saveAs(source, whole));
        const QByteArray bytes = bytesOf(whole);
        // For the PNG, for example, the cuts are 16 bytes, 34 (one past the 33-byte header), half
        // the file and all but one byte; 16 lies inside every format's header, the smallest being
        // 22.
        const std::pair<const char*, qsizetype> cuts[] = {
            {"inside the header", 16}, {"just past the header", f.header + 1}, {"in the middle", bytes.size() / 2},
            {"before the last byte", bytes.size() - 1}};
        for (auto [where, size] : cuts) {
            // The size goes into the name, e.g. cut-34.png, and the refusal must name that file
            // exactly: "Error loading Graphics File (.PNG).\n\nCould not open file cut-34.png."
            const QString name = QStringLiteral("cut-%1.").arg(size) + f.ext;
            const QString cut = writeBytes(dir.filePath(name), bytes.left(size));
            for (const Road& road : roads) {
                SCOPED_TRACE(std::string(f.ext) + " cut " + where + " (" + std::to_string(size) + " of " +
                             std::to_string(bytes.size()) + " bytes) by " + road.what);
                // The count is taken per route, so a window opened by mistake shows up as before +
                // 1 in that route's own check.
                const int before = WinCountKind(WindowScreen);
                seam::messageLog().clear();
                road.open(cut);
                std::vector<std::string> said;
                for (const auto& m : seam::messageLog()) said.push_back(m.text.toStdString());
                // Only the PNG cut one byte short takes this branch: it must open silently under
                // the cut file's name, and its window is closed so the next route starts from the
                // same count.
                if (f.opensShortOfLastByte && size == bytes.size() - 1) {
                    EXPECT_TRUE(said.empty());
                    ASSERT_EQ(WinCountKind(WindowScreen), before + 1);
                    EXPECT_EQ(WinForm(newest())->windowTitle(), name);
                    WinCloseWindow(newest());
                    continue;
                }
                // Every other cut opens no window, and comparing the whole vector catches a second
                // message or a missing one as well as wrong text.
                EXPECT_EQ(WinCountKind(WindowScreen), before);
                EXPECT_EQ(said, std::vector<std::string>{f.refused + ("\n\nCould not open file " + name).toStdString() + "."});
            }
        }
    }
}

// Unlike a picture window, which takes the saved file's name, a fetched-screen window keeps its
// caption across Save As.
TEST_F(PictureFiles, FetchedScreenKeepsItsCaptionWhenSaved) {
    const int16_t index = openWindow(scrtest::testPicture(64, 40), SubKindFetched);
    const QString caption = WinForm(index)->windowTitle();
    ASSERT_TRUE(saveAs(index, dir.filePath("a.png")));
    EXPECT_EQ(WinForm(index)->windowTitle(), caption);
}

TEST_F(PictureFiles, UnreadableFilesOpenNoWindow) {
    const QString png = makeScreenPng(dir.filePath("good.png"));
    QByteArray bytes = bytesOf(png);
    struct Case {
        const char* name;
        QByteArray data;
        bool (*load)(const QString&, int16_t);
        QString message;
    };
    // Offset 16 is the first byte of the IHDR width, stored big-endian after the 8-byte signature
    // and the chunk's length and type fields.
    QByteArray wide = bytes;
    wide[16] = char(0x01);  // width 0x0100xxxx: far beyond 32767
    const Case cases[] = {
        {"bad.png", "not a picture at all", ImgLoadPng, "Error loading Graphics File (.PNG)."},
        {"wide.png", wide, ImgLoadPng, "Error loading Graphics File (.PNG)."},
        {"bad.wmf", QByteArray::fromHex("d7cdc69a"), ImgLoadWmf, "Error loading Windows Metafile (.WMF)."},
        {"bad.pcx", QByteArray(200, '\x0a'), ImgLoadPcx, "Error loading Graphics File (.PCX)."},
        // The header passes, the rows are missing: the loader refuses after the window was made.
        {"cut.bmp", QByteArray(), ImgLoadBmp, "Error loading Graphics File (.BMP)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data = c.data;
        // The cut BMP is built from a real 50 x 50 file cut to 200 bytes: past the 54-byte header,
        // well short of fifty rows of pixels.
        if (QByteArray(c.name) == "cut.bmp") {
            ASSERT_TRUE(scrtest::testPicture(50, 50).save(dir.filePath("whole.bmp")));
            data = bytesOf(dir.filePath("whole.bmp")).left(200);
        }
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        seam::messageLog().clear();
        // Each loader must return false and leave the window count at zero, even for cut.bmp,
        // whose window had already been made. ASSERT_FALSE on the log keeps back() off an empty
        // list.
        EXPECT_FALSE(c.load(f.fileName(), SubKindPicture));
        EXPECT_EQ(WinCountKind(0), 0);
        ASSERT_FALSE(seam::messageLog().empty());
        EXPECT_EQ(seam::messageLog().back().text, c.message);
    }
}

// A picture that breaks off leaves its box in the back colour, not with rows it never set,
// even where the box's memory held another picture of that size.
TEST_F(PictureFiles, BrokenOffPngLeavesNoUnsetPixels) {
    // The cut variant keeps the first third of the PNG, so its header reads (getFileInfo returns
    // 0) while rows are missing.
    const QString cut = makeScreenPng(dir.filePath("cut.png"), "cut");
    ImgFileInfo info{};
    ASSERT_EQ(pixlor_calls::getFileInfo(cut, info), 0);
    PictureBox box;
    box.setPixelSize(info.Width, info.Height);
    // qRgb(1, 2, 3) fills the box first, as a leftover picture would; any pixel still holding it
    // after the decode was never set.
    const QRgb before = qRgb(1, 2, 3);
    box.image().fill(before);
    // A nonzero result is the decoder refusing the broken-off file; the box must still be the
    // file's full size afterwards.
    EXPECT_NE(ImgDecodePng(cut, box, 0, info), 0);
    const QImage& left = box.constImage();
    ASSERT_EQ(left.size(), QSize(info.Width, info.Height));
    long unset = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) unset += left.pixel(x, y) == before;
    EXPECT_EQ(unset, 0);
}

TEST_F(PictureFiles, SaveThatCannotWriteKeepsTheChangeAndTheOldFile) {
    // The picture encodes to more than the 2048 bytes FileSizeLimit allows, so each format's write
    // runs past the limit.
    const int16_t index = openWindow(scrtest::testPicture(200, 120));
    const std::pair<const char*, const char*> formats[] = {{"png", "Error saving Graphics File (.PNG)."},
                                                           {"pcx", "Error saving Graphics File (.PCX)."},
                                                           {"bmp", "Error saving Graphics File (.BMP)."},
                                                           {"wmf", "Error saving Windows Metafile (.WMF)."}};
    for (auto [ext, message] : formats) {
        SCOPED_TRACE(ext);
        const QString path = dir.filePath(QStringLiteral("old.") + ext);
        // A 15-byte file stands at the target first, and a failed save must leave it byte for
        // byte.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old picture");
        old.close();
        WinSetModified(true, index);
        seam::messageLog().clear();
        bool saved;
        {
            // With SIGXFSZ ignored, a write over the limit fails with an error instead of ending
            // the process. The destructor at the end of the block restores the limit and handler
            // before the checks, so the test's later writes are not cut.
            FileSizeLimit full(2048);
            saved = saveAs(index, path);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(WinIsModified(index));
        EXPECT_EQ(bytesOf(path), "the old picture");
        ASSERT_EQ(seam::messageLog().size(), 1u);
        EXPECT_EQ(seam::messageLog()[0].text, message);
        // QStringList::filter matches substrings and hidden files are listed, so any leftover file
        // whose name contains old.<ext> raises the count above one.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("old.") + ext).size(), 1)
            << "no temporary file is left behind";
    }

    // The save question on close: Yes, the save fails, the window stays open and changed.
    seam::messageLog().clear();
    // Yes answers the save question and Ok dismisses the save error; the dialog answer set here
    // stays until TearDown clears it.
    seam::scriptMessages({seam::Press::Yes, seam::Press::Ok});
    FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return dir.filePath("old.bmp"); });
    bool closed;
    {
        FileSizeLimit full(2048);
        closed = WinCloseAllAsk();
    }
    // Close All reports false because the save failed, so the changed window must still be open.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(WinIsUsed(index));
    EXPECT_TRUE(WinIsModified(index));

    // Skipped as root, whose writes ignore folder permissions. The folder is made read-only so
    // new.png cannot be created, then write permission is restored so QTemporaryDir can remove it.
    if (geteuid() != 0) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(saveAs(index, dir.filePath("new.png")));
        EXPECT_TRUE(WinIsModified(index));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

}  // namespace
