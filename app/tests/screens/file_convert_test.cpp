// File > Convert with its destination dialog: what the dialog hands back however it
// closes, and whole conversions of a PNG judged by ImageMagick and libwmf's wmf2svg;
// conversions that cannot write keep the old file and say so.
#include "whole_files.h"
#include "editors/csv_recognition.h"
#include "screens/file_convert.h"
#include "screens_test_support.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "judge_process.h"
#include "drop_down_keys.h"
#include "shell/keyboard_hook.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs a judge program; its exit code, with what it said.
int run(const QString& program, const QStringList& args, QByteArray* said = nullptr) {
    // The channels are merged, so said holds standard output and error together; said may be null
    // when only the exit code matters.
    const JudgeResult r = runJudge(program, args, QProcess::MergedChannels);
    if (said) *said = r.out;
    return r.exitCode;
}

class FileConvert : public scrtest::ScreensTest {
protected:
    // Editors are registered after the entry points, and TearDown removes them in reverse order
    // once the responder and the file dialog answer are cleared, so no script reaches a later
    // test.
    void SetUp() override {
        ScreensTest::SetUp();
        ScRegisterEntryPoints(true);
        RegisterEditors(&csvEntryPoints());  // the text types of a conversion
    }
    void TearDown() override {
        seam::setDialogResponder({});
        FileSetDialogAnswer({});
        RegisterEditors(nullptr);
        ScRegisterEntryPoints(false);
        ScreensTest::TearDown();
    }
    // Shows the dialog for the open dialog's result sel; respond sees it filled.
    int16_t show(const QString& sel, const std::function<void(FmFileConvert*)>& respond) {
        // The dialog fills its folder box from LastOpenExt, so sel is set here before the dialog
        // is shown.
        LastOpenExt = sel;
        bool ran = false;
        seam::setDialogResponder([&](QDialog* d) {
            // Only the convert form is passed to respond; any other dialog shown meanwhile is left
            // alone.
            if (auto* form = qobject_cast<FmFileConvert*>(d)) {
                respond(form);
                ran = true;
            }
        });
        const int16_t result = PictureSide().showConvertDialog();
        seam::setDialogResponder({});
        EXPECT_TRUE(ran) << "the dialog did not open";
        return result;
    }
    // File > Convert of the sources (one path or the multi-selection form) into folder as
    // the type at position type of the dialog's list.
    void convert(const QString& sel, const QString& folder, int type) {
        // The file dialog answers sel whatever it is asked. The responder then fills in the folder
        // and type and presses Close, and both scripts are cleared before the checks.
        FileSetDialogAnswer([sel](int, const QString&, const QString&, const QString&) { return sel; });
        bool shown = false;
        seam::setDialogResponder([folder, type, &shown](QDialog* d) {
            auto* form = qobject_cast<FmFileConvert*>(d);
            if (!form) return;
            shown = true;
            form->TbDir->setText(folder);
            form->CbType->setCurrentIndex(type);
            form->BtClose->click();
        });
        FileMenuConvert();
        seam::setDialogResponder({});
        FileSetDialogAnswer({});
        EXPECT_TRUE(shown) << "the dialog did not open";
    }
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const auto& m : seam::messageLog()) out.push_back(m.text);
        return out;
    }
    // A fresh temporary folder per test; every source and target lives under it.
    QTemporaryDir dir;
};

// Esc on the open list of types, however it was opened, only folds the list up and keeps the
// type; the next Esc cancels the dialog.
TEST_F(FileConvert, EscOnTheOpenTypeListOnlyFoldsItUp) {
    // The keyboard hook is installed for this test only, so that Esc arrives the way the window
    // system sends it.
    PrjHookKeyboard();
    int tried = 0;
    const int16_t result = show(dir.filePath("scan.png"), [&](FmFileConvert* d) {
        QApplication::setActiveWindow(d);
        // Index 3 (PCX) differs from the opening BMP, so a reset of the type by Esc would show.
        d->CbType->setCurrentIndex(3);
        for (const auto& [how, gesture] : kDropOpenings) {
            SCOPED_TRACE(gesture);
            ASSERT_TRUE(OpenDropDown(d->CbType, how));
            PressKeyAsWindowSystem(Qt::Key_Escape);
            EXPECT_FALSE(QApplication::activePopupWidget());
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->CbType->currentIndex(), 3);
            ++tried;
            // The offscreen platform leaves the folded list active where a window system
            // hands the activation back.
            QApplication::setActiveWindow(d);
        }
        PressKeyAsWindowSystem(Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    PrjUnhookKeyboard();
    // Each of the four ways of opening the list in kDropOpenings was tried.
    EXPECT_EQ(tried, 4);
    EXPECT_EQ(result, 1) << "the second Esc did not cancel";
    EXPECT_TRUE(ConvertFolder.isEmpty() && ConvertExt.isEmpty());
}

TEST_F(FileConvert, DialogHandsBackFolderAndType) {
    const QString data = dir.filePath("Data");
    // The multi-selection form is the folder followed by the file names, each part separated by a
    // NUL character. The dialog's folder box takes the folder part.
    const QString three = data + QChar(u'\0') + "a.png" + QChar(u'\0') + "b.pcx" + QChar(u'\0') + "c.bmp";
    struct Case {
        const char* what;
        QString sel;
        QString typed;    // null: the folder box is left as it opened
        int type;         // -1: the type is left as it opened
        bool cancel;
        int16_t result;
        QString folder, ext;
    };
    // The list runs CSV, TXT, BMP, PCX, PNG and WMF (indexes 0 to 5) and opens on BMP. Blanks
    // around a typed folder are trimmed and the folder is created; Cancel returns 1 with both
    // results empty.
    const Case cases[] = {
        {"three files, as opened", three, QString(), -1, false, 0, data, ".bmp"},
        {"one file, TXT", data + "/scan.png", QString(), 1, false, 0, data, ".txt"},
        {"CSV", data + "/scan.png", QString(), 0, false, 0, data, ".csv"},
        {"PCX", data + "/scan.png", QString(), 3, false, 0, data, ".pcx"},
        {"PNG", data + "/scan.png", QString(), 4, false, 0, data, ".png"},
        {"WMF", data + "/scan.png", QString(), 5, false, 0, data, ".wmf"},
        {"new folder with blanks", data + "/scan.png", "  " + dir.filePath("made") + " ", -1, false, 0,
         dir.filePath("made"), ".bmp"},
        {"cancel", three, dir.filePath("never"), 3, true, 1, QString(), QString()},
    };
    QDir().mkpath(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stale values check that opening the dialog clears both results (checked inside the
        // responder).
        ConvertFolder = "stale";
        ConvertExt = "stale";
        const int16_t result = show(c.sel, [&](FmFileConvert* d) {
            EXPECT_EQ(d->windowTitle(), "File Conversion - Destination");
            EXPECT_EQ(d->TbDir->text(), data);
            ASSERT_EQ(d->CbType->count(), 6);
            EXPECT_EQ(d->CbType->itemText(0), "ASCII Files (*.CSV)");
            EXPECT_EQ(d->CbType->itemText(1), "ASCII Files (*.TXT)");
            EXPECT_EQ(d->CbType->itemText(5), "Windows Metafiles (*.WMF)");
            EXPECT_EQ(d->CbType->currentText(), "Graphics Files (*.BMP)");
            EXPECT_TRUE(ConvertFolder.isEmpty() && ConvertExt.isEmpty());
            if (!c.typed.isNull()) d->TbDir->setText(c.typed);
            if (c.type >= 0) d->CbType->setCurrentIndex(c.type);
            (c.cancel ? d->BtCancel : d->BtClose)->click();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ConvertFolder, c.folder);
        EXPECT_EQ(ConvertExt, c.ext);
        // A folder that is handed back exists afterwards, including one the dialog had to create.
        if (!c.folder.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.folder).isDir());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("never")));
    EXPECT_TRUE(seam::messageLog().empty());
}

TEST_F(FileConvert, BrowseAndAFolderThatCannotBeMade) {
    const QString sel = dir.filePath("scan.png");
    // The first Browse returns the picked folder; the empty second answer acts as a cancelled
    // browse.
    seam::scriptFolders({dir.filePath("picked"), ""});
    const int16_t result = show(sel, [&](FmFileConvert* d) {
        d->BtBrowse->click();
        EXPECT_EQ(d->TbDir->text(), dir.filePath("picked"));
        d->BtBrowse->click();  // cancelled: the text stays
        EXPECT_EQ(d->TbDir->text(), dir.filePath("picked"));
        // Only the last level is created: the dialog says so and stays open.
        d->TbDir->setText(dir.filePath("x1/new2"));
        d->BtClose->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(ConvertFolder.isEmpty());
        d->BtCancel->click();
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith("Unable to create the folder new2\n\n")) << messages()[0].toStdString();
    // The missing parent x1 is not created either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x1")));
}

TEST_F(FileConvert, PngBecomesPcxBmpAndWmfInTheChosenFolder) {
    const QString source = scrtest::makeScreenPng(dir.filePath("screen.png"));
    const QString out = dir.filePath("out");
    // Each pair is a list index and its extension: 3 is PCX, 2 is BMP and 5 is WMF.
    const std::pair<int, const char*> types[] = {{3, "pcx"}, {2, "bmp"}, {5, "wmf"}};
    for (auto [type, ext] : types) {
        SCOPED_TRACE(ext);
        convert(source, out, type);
        EXPECT_TRUE(seam::messageLog().empty()) << (messages().empty() ? "" : messages()[0].toStdString());
        EXPECT_EQ(WinCountKind(0), 0) << "the opened picture is closed again";
        const QString target = out + "/screen." + ext;
        ASSERT_TRUE(QFileInfo(target).isFile());
        if (QByteArray(ext) == "wmf") {
            QByteArray said;
            EXPECT_EQ(run("wmf2svg", {"-o", dir.filePath("screen.svg"), target}, &said), 0) << said.toStdString();
            EXPECT_TRUE(bytesOf(dir.filePath("screen.svg")).contains("<image"));
        } else {
            QByteArray said;
            EXPECT_EQ(run("/usr/bin/identify", {"-format", "%m %w %h", target}, &said), 0);
            EXPECT_TRUE(said.startsWith(QByteArray(ext).toUpper())) << said.toStdString();
            // The picture from makeScreenPng is 642 by 442.
            EXPECT_TRUE(said.trimmed().endsWith(" 642 442")) << said.toStdString();
            EXPECT_EQ(scrtest::differingPixels(source, target), 0);
        }
    }
    // Hidden files are counted too, so a leftover temporary file would raise the count above 4.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no temporary file is left behind";

    // Two sources whose targets exist: Yes to all writes both; the next conversion asks again.
    const QString second = dir.filePath("second.png");
    QFile::copy(source, second);
    QFile::copy(out + "/screen.bmp", out + "/second.bmp");
    // Both sources sit in dir, given in the multi-selection form.
    const QString both = dir.path() + QChar(u'\0') + "screen.png" + QChar(u'\0') + "second.png";
    // A single Yes to all answers the first overwrite question and covers the second, so only one
    // message appears. The next conversion asks again for each target and is answered No twice.
    seam::scriptMessages({seam::Press::YesToAll});
    convert(both, out, 2);
    EXPECT_EQ(messages().size(), 1u);
    seam::messageLog().clear();
    seam::scriptMessages({seam::Press::No, seam::Press::No});
    convert(both, out, 2);
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(WinCountKind(0), 0);
}

TEST_F(FileConvert, AConversionThatWritesNothingSaysSo) {
    ASSERT_TRUE(scrtest::testPicture(200, 120).save(dir.filePath("pic.png")));
    const QString source = dir.filePath("pic.png");
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    struct Case {
        int type;
        const char* ext;
        const char* said;  // the start of the one message
        bool full;         // the disk is full while converting
    };
    const Case cases[] = {
        {3, "pcx", "Error saving Graphics File (.PCX).", true},
        {2, "bmp", "Error saving Graphics File (.BMP).", true},
        {5, "wmf", "Error saving Windows Metafile (.WMF).", true},
        {4, "png", "Error saving Graphics File (.PNG).", true},
        {0, "csv", "Error saving CSV file.", false},
        {1, "txt", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString target = out + "/pic." + c.ext;
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
        old.close();
        seam::messageLog().clear();
        // Yes answers the overwrite question and Ok dismisses the error that follows.
        seam::scriptMessages({seam::Press::Yes, seam::Press::Ok});
        if (c.full) {
            // The 2048-byte file size limit holds only inside this block, so it is lifted before
            // the checks.
            scrtest::FileSizeLimit full(2048);
            convert(source, out, c.type);
        } else {
            convert(source, out, c.type);
        }
        ASSERT_EQ(messages().size(), 2u);
        EXPECT_TRUE(messages()[0].endsWith("Overwrite?"));
        EXPECT_TRUE(messages()[1].startsWith(c.said)) << messages()[1].toStdString();
        // The TXT case has an empty expected start, which any message matches, so its real check
        // is that the message names the target path.
        if (!c.full && QByteArray(c.ext) == "txt") {
            EXPECT_TRUE(messages()[1].contains(target));
        }
        // A failed conversion leaves the old file's bytes in place.
        EXPECT_EQ(bytesOf(target), "the old file");
        EXPECT_EQ(WinCountKind(0), 0);
    }
    // Six targets, one per case, each still holding the old bytes.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file is left behind";
}

}  // namespace

namespace {

// A full window table: 99 picture windows, the oldest first, and a changed fetched screen
// that is the newest and the active window.
class FullTableConvert : public FileConvert {
protected:
    // 99 pictures plus the fetched screen fill the table with 100 screen windows. Creation times
    // of 1000 to 1098 make pictures[0] the oldest, and 2000 makes the fetched screen the newest.
    void fill() {
        pictures = openWindows(99, scrtest::testPicture(40, 30), SubKindPicture);
        fetched = openWindow(scrtest::testPicture(40, 30, 77));
        ASSERT_EQ(WinCountKind(WindowScreen), 100);
        for (int n = 0; n < 99; ++n) Windows[size_t(pictures[size_t(n)])].CreatedAt = 1000 + n;
        Windows[size_t(fetched)].CreatedAt = 2000;
        WinSetModified(true, fetched);
        WinSetActiveIndex(fetched);
    }
    std::vector<int16_t> pictures;
    int16_t fetched = 0;
};

TEST_F(FullTableConvert, TheOldestWindowMakesRoomAndAChangedWindowIsNeverClosedUnasked) {
    const QString source = scrtest::makeScreenPng(dir.filePath("screen.png"));
    const QString out = dir.filePath("out");
    struct Case {
        const char* what;
        bool oldestChanged;               // the oldest picture holds unsaved changes
        std::vector<seam::Press> presses;  // overwrite oldest?, then its save question
        bool converted;
    };
    // The scripted presses answer, in order, whether to overwrite the oldest window and then
    // whether to save its changes. Cancel at the save question, like No at the first question,
    // stops the conversion.
    const Case cases[] = {
        {"oldest unchanged, Yes", false, {seam::Press::Yes}, true},
        {"oldest unchanged, No", false, {seam::Press::No}, false},
        {"oldest changed, Yes, then No to saving it", true, {seam::Press::Yes, seam::Press::No}, true},
        {"oldest changed, Yes, then Cancel", true, {seam::Press::Yes, seam::Press::Cancel}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pictures.clear();
        fill();
        // pictures[0] carries the earliest creation time (1000), so it is the window chosen to
        // make room.
        const int16_t oldest = pictures[0];
        if (c.oldestChanged) WinSetModified(true, oldest);
        QFile::remove(out + "/screen.bmp");
        seam::messageLog().clear();
        seam::scriptMessages(c.presses);
        convert(source, out, 2);
        // Each scripted press answers exactly one message.
        EXPECT_EQ(seam::messageLog().size(), c.presses.size());
        EXPECT_TRUE(WinIsUsed(fetched) && WinIsModified(fetched)) << "the changed fetched screen stays open";
        EXPECT_EQ(WinIsUsed(oldest), !c.converted) << "only the oldest window makes room";
        // When the conversion goes ahead, the oldest window is closed for room and the opened
        // picture is closed again, which leaves 99.
        EXPECT_EQ(WinCountKind(WindowScreen), c.converted ? 99 : 100);
        EXPECT_EQ(QFileInfo(out + "/screen.bmp").isFile(), c.converted);
        if (c.converted) {
            EXPECT_EQ(scrtest::differingPixels(source, out + "/screen.bmp"), 0) << "the converted file holds the source";
        }
        // Every form is unloaded and the table is reset, so the next case fills an empty table.
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (MfScreen* form = WinForm(i)) form->unload();
        WinInitTable();
    }
}

}  // namespace
