// The About box's version line and the version list of the system's files.
#include "shell/about_box.h"
#include "shell/shell_hooks.h"
#include "entry_spies.h"
#include "judge_process.h"

#include <dynlib/dynlib.h>
#include <help/help.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A stand-in binary carrying a version blob between other bytes.
// A binary carrying the version blob in its section, as the linker lays it down, made by
// binutils from the blob's bytes.
void writeVersioned(const QString& path, std::array<uint16_t, 8> numbers) {
    // The blob is the 15-character marker, a zero byte, then eight 16-bit numbers with the low
    // byte first. For example, 40000 (0x9C40) is written as 0x40, 0x9C.
    QByteArray data("Lumivo-FileVer1", 15);
    data.append('\0');
    for (uint16_t n : numbers) {
        data.append(static_cast<char>(n & 0xFF));
        data.append(static_cast<char>(n >> 8));
    }
    const QString blob = path + ".blob";
    QFile f(blob);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    // objcopy takes the blob as raw binary input, wraps it in a 64-bit x86 ELF object, renames its
    // .data section, and writes the result at path. The temporary blob is then removed.
    const JudgeResult objcopy = runJudge(
        "objcopy", {"-I", "binary", "-O", "elf64-x86-64", "--rename-section", ".data=.lumivo_version", blob, path});
    ASSERT_EQ(objcopy.exitCode, 0) << objcopy.err.toStdString();
    QFile::remove(blob);
}

TEST(AboutBox, VersionLine) {
    FmAbout about;
    about.dlgLoad();
    EXPECT_EQ(about.versionLine().toStdString(), "Version: 4.3.0");
    EXPECT_EQ(about.LbVers->text(), about.versionLine());
    EXPECT_EQ(about.windowTitle().toStdString(), "About Lumivo");
}

// HelpSpy records the last topic id in shown. It is reset to 0 for each case, so a key that shows
// no topic reads as 0. The label is not a button, so F1 on it gives the box's own topic.
TEST(AboutBox, F1GivesTheTopicOfTheFocusedButtonOrTheBox) {
    HelpSpy help;
    int& shown = help.shown;
    FmAbout about;
    about.dlgLoad();
    about.show();
    QApplication::setActiveWindow(&about);
    const std::pair<QWidget*, int> cases[] = {
        {about.BtClose, 10005}, {about.BtInfo, 10010}, {about.BtHelp, 10007}, {about.LbVers, 10001}};
    for (auto [focus, expected] : cases) {
        shown = 0;
        focus->setFocus();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(focus, &down);
        EXPECT_EQ(shown, expected);
    }
}

TEST(AboutBox, RightPressOnAButtonShowsItsTopic) {
    HelpSpy help;
    int& shown = help.shown;
    FmAbout about;
    about.dlgLoad();
    FmInfo info;
    info.dlgLoad();
    const std::pair<QPushButton*, int> cases[] = {{about.BtClose, 10005}, {about.BtInfo, 10010},
                                                  {about.BtHelp, 10007},  {info.BtClose, 11704},
                                                  {info.BtHelp, 11706}};
    for (auto [button, expected] : cases) {
        shown = 0;
        // Covers buttons of both the About and the Info dialog; each button's right click gives
        // that button's own topic.
        QTest::mouseClick(button, Qt::RightButton);
        EXPECT_EQ(shown, expected);
    }
}

TEST(AboutBox, VersionRowsFromTheFiles) {
    QTemporaryDir dir;
    writeVersioned(dir.filePath("Lumivo"), {4, 3, 0, 7, 4, 3, 0, 0});
    writeVersioned(dir.filePath("libVoxlin.so"), {3, 3, 0, 0, 3, 3, 1, 0});
    writeVersioned(dir.filePath("libFennick.so"), {1, 0, 40000, 2, 1, 0, 0, 0});
    QFile(dir.filePath("LUMIVO.chm")).open(QIODevice::WriteOnly);
    help::setHelpFile(dir.filePath("LUMIVO.chm"));

    const QList<InfoRow> rows = InfoRows(dir.path());
    // The folder holds only three of the files, yet nine rows come back. Each row keeps its place,
    // with "?.?.?.?" for a file that is absent, such as libPixlor.so.
    ASSERT_EQ(rows.size(), 9);
    auto row = [&](int i) { return rows[i].name + "|" + rows[i].fileVersion + "|" + rows[i].productVersion; };
    EXPECT_EQ(row(0).toStdString(), "Lumivo|4.3.0.7|4.3.0.0");
    EXPECT_EQ(row(1).toStdString(), "LUMIVO.chm|12.3.0.0|3.3.1.0");
    // Read as a signed 16-bit value, 40000 would come out as -25536.
    EXPECT_EQ(row(2).toStdString(), "libFennick.so|1.0.40000.2|1.0.0.0");  // halves above 32767 stay positive
    EXPECT_EQ(row(3).toStdString(), "libPixlor.so|?.?.?.?|?.?.?.?");
    EXPECT_EQ(rows[8].name.toStdString(), "libDorvane.so fw");
    EXPECT_EQ(rows[8].fileVersion, rows[8].productVersion);

    // Without the help file its row is unknown whatever the string library holds.
    QFile::remove(dir.filePath("LUMIVO.chm"));
    EXPECT_EQ(InfoRows(dir.path())[1].fileVersion.toStdString(), "?.?.?.?");
    // Reset so that later tests do not use a path inside the temporary folder, which is deleted
    // when dir goes.
    help::setHelpFile({});
}

// The built program's row agrees with the About box; labels show "&&" as one "&".
TEST(AboutBox, TheProgramsRowAndTheLabelsReadAsTheyShould) {
    const QString folder = QString::fromStdString(dynlib::programFolder());
    if (!QFileInfo::exists(folder + "/Lumivo")) GTEST_SKIP() << "the program is not built beside the tests";
    const InfoRow own = InfoRows(folder)[0];
    EXPECT_EQ(own.fileVersion.section('.', 0, 2).toStdString(), PrjVersion().toStdString());
    EXPECT_EQ(own.productVersion.section('.', 0, 2).toStdString(), PrjVersion().toStdString());
    FmAbout about;
    about.dlgLoad();
    EXPECT_TRUE(about.LbCopy->text().contains("Radio & Measurement")) << about.LbCopy->text().toStdString();
    EXPECT_FALSE(about.LbCopy->text().contains("&&"));
}

TEST(AboutBox, FirmwareRowFromTheListLibrary) {
    const QList<InfoRow> rows = InfoRows(QDir::tempPath());
    // The firmware row keeps its value even in a folder with none of the program's files.
    EXPECT_EQ(rows[8].fileVersion.toStdString(), "5.40.0000");
    EXPECT_EQ(rows[0].fileVersion.toStdString(), "?.?.?.?");  // no program file there
}

}  // namespace
