// The settings file, judged by Python's configparser.
#include "instrument/connections.h"
#include "locale/locale.h"
#include "screens/print_pages.h"
#include "screens/screen_services.h"
#include "shell/file_menu.h"
#include "shell/settings_file.h"
#include "shell/test_seam.h"
#include "shell_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <ctime>
#include "ini_judge.h"

namespace {

using namespace inijudge;

// Folders fills these from the settings reader and writes them back, indexed by folder kind. The
// tests tie 2 to Kf, 3 to Ml and 4 to Sl, so slots 0, 5 and 7 stay unused.
QString pcPaths[8];
QString instrPaths[8];

// The owners of the folder and connection keys work through the same helpers.
class Folders : public FileWindowEntries {
public:
    // Only kinds 1, 2, 3, 4 and 6 are read, matching the five PcPath and five InstrPath keys in
    // the written File section.
    void readFolders(const QString& file) override {
        for (int16_t k : {1, 2, 3, 4, 6}) pcPaths[k] = IniReadModelPcPath(file, k);
        for (int16_t k : {1, 2, 3, 4, 6}) instrPaths[k] = IniReadModelInstrPath(file, k);
    }
    // Writes the same five kinds from the globals, so whatever a test or a read left there ends up
    // in the file.
    void writeFolders(const QString& file) override {
        for (int16_t k : {1, 2, 3, 4, 6}) IniWriteModelPcPath(file, k, pcPaths[k]);
        for (int16_t k : {1, 2, 3, 4, 6}) IniWriteModelInstrPath(file, k, instrPaths[k]);
    }
};

// Sends every connection key to the "connection" section, both the bool and the text ones, so the
// tests find all of them under that one section.
class Connection : public ConnectionEntries {
public:
    void readSettings(const QString& file) override {
        conReadSettings(
            [&](const QString& key, bool def) { return IniReadBool(file, QStringLiteral("connection"), key, def); },
            [&](const QString& key, const QString& def) {
                return IniReadString(file, QStringLiteral("connection"), key, def);
            });
    }
    void writeSettings(const QString& file) override {
        conWriteSettings(
            false, [&](const QString& key, bool v) { IniWriteBool(file, QStringLiteral("connection"), key, v); },
            [&](const QString& key, const QString& v) { IniWriteString(file, QStringLiteral("connection"), key, v); });
    }
};

// The File menu's last-file record as one text.
QString lastFile() { return LastFile.Path + LastFile.Name; }

// Each test gets its own temporary folder as the application folder, so the settings file starts
// absent and no test sees another's file.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The trailing slash matters: paths are built by appending to IniAppFolder(), as in
        // IniAppFolder() + "Memory List".
        IniSetAppFolder(dir_.path() + QLatin1Char('/'));
        // Registers this fixture's folder and connection owners so IniReadAll and IniWriteAll
        // reach them.
        RegisterFileWindows(&folders_);
        RegisterConnection(&connection_);
        ScRegisterEntryPoints(true);
        // Clears any last-file record an earlier test left in this process.
        LastFile = SplitPathType{};
        // 640 by 480 at (100, 50) is 9600 by 7200 twips at (1500, 750), the values the
        // written-file test expects.
        main_.setGeometry(100, 50, 640, 480);
    }
    void TearDown() override {
        // The flags the settings read go back as they were: Auto Tile left on would tile the
        // windows of every later test in this process.
        ToolbarVisible = kept_.toolbar;
        StatusBarVisible = kept_.statusBar;
        AutoTileOn = kept_.autoTile;
        ScreenSettings = kept_.screen;
        PrintBorder = kept_.border;
        PrintTitle = kept_.title;
        // Unregistering keeps later tests from reaching owners that are destroyed with this
        // fixture.
        RegisterFileWindows(nullptr);
        RegisterConnection(nullptr);
        ScRegisterEntryPoints(false);
        IniSetAppFolder(QString());
    }
    // Writes raw bytes as the settings file and replaces any earlier one. A failed open ends only
    // this helper, not the test.
    void put(const QByteArray& bytes) {
        QFile f(IniFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir_;
    QWidget main_;
    Folders folders_;
    Connection connection_;
    // Its members copy the globals when the fixture is built, before SetUp and the test body
    // change them, so TearDown can put them back.
    const struct {
        bool toolbar = ToolbarVisible, statusBar = StatusBarVisible, autoTile = AutoTileOn;
        ScreenSettingsType screen = ScreenSettings;
        bool border = PrintBorder, title = PrintTitle;
    } kept_;
};

TEST_F(Settings, MissingFileGivesDefaults) {
    // The flags start opposite to their defaults, so the expectations prove that the read set
    // them.
    ToolbarVisible = false;
    StatusBarVisible = false;
    AutoTileOn = true;
    EXPECT_EQ(IniReadAll(&main_), 2);  // maximized
    EXPECT_TRUE(main_.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(ToolbarVisible);
    EXPECT_TRUE(StatusBarVisible);
    EXPECT_FALSE(AutoTileOn);
    // With no record, the last file is the application folder itself.
    EXPECT_EQ(lastFile(), IniAppFolder());
    EXPECT_EQ(pcPaths[3], IniAppFolder());  // "Memory List" does not exist there
    EXPECT_EQ(instrPaths[3], QStringLiteral("\\Public\\Memory List"));
    EXPECT_EQ(ScreenSettings.ColBg, 0xFFFFFF);
    EXPECT_EQ(PrintPages[0].Layout[9].Left, -1.0f);
    EXPECT_TRUE(PrintBorder);
    EXPECT_EQ(Connections.Lan[0], QString::fromLatin1(ConPresetLan));
    EXPECT_FALSE(QFileInfo::exists(IniFileName()));  // reading creates nothing
}

// A new folder named "Memory List" in the application folder makes PcPathMl point into it. In the
// missing-file test, which has no such folder, PcPathMl falls back to the application folder.
TEST_F(Settings, WrittenFileReadsBackWithSectionsKeysOrderAndDefaults) {
    QDir(dir_.path()).mkdir(QStringLiteral("Memory List"));
    IniReadAll(&main_);
    // Reading with no file present maximized the window. It is made normal and placed again so the
    // stored state is 0 and the position is known.
    main_.setWindowState(Qt::WindowNoState);
    main_.setGeometry(100, 50, 640, 480);
    // The write stores this path split into Path, which keeps its trailing slash, and Name.
    FileSetLastFile(dir_.path() + QStringLiteral("/lists/a.MEMLST"));
    IniWriteAll(&main_);
    const QJsonArray doc = readBack(IniFileName());

    // Sections appear in the order the first write created them.
    EXPECT_EQ(sectionNames(doc), (QStringList{QStringLiteral("Lumivo"), QStringLiteral("File"), QStringLiteral("Print"),
                                              QStringLiteral("connection"), QStringLiteral("Screen"),
                                              QStringLiteral("Window")}));
    EXPECT_EQ(keysOf(doc, QStringLiteral("Lumivo")),
              QStringList({"WinState", "WinLeft", "WinTop", "WinWidth", "WinHeight"}));
    EXPECT_EQ(valueOf(doc, "Lumivo", "WinState"), "0");
    // Positions are in twips, 15 per pixel: 100 × 15 = 1500, 50 × 15 = 750, 640 × 15 = 9600 and
    // 480 × 15 = 7200.
    EXPECT_EQ(valueOf(doc, "Lumivo", "WinLeft"), "1500");
    EXPECT_EQ(valueOf(doc, "Lumivo", "WinTop"), "750");
    EXPECT_EQ(valueOf(doc, "Lumivo", "WinWidth"), "9600");
    EXPECT_EQ(valueOf(doc, "Lumivo", "WinHeight"), "7200");

    EXPECT_EQ(keysOf(doc, "File"), QStringList({"Path", "Name", "PcPathAl", "PcPathKf", "PcPathMl", "PcPathSl",
                                                "PcPathCs", "InstrPathAl", "InstrPathKf", "InstrPathMl",
                                                "InstrPathSl", "InstrPathCs"}));
    EXPECT_EQ(valueOf(doc, "File", "Path"), dir_.path() + "/lists/");
    EXPECT_EQ(valueOf(doc, "File", "Name"), "a.MEMLST");
    EXPECT_EQ(valueOf(doc, "File", "PcPathMl"), IniAppFolder() + "Memory List");
    EXPECT_EQ(valueOf(doc, "File", "PcPathAl"), IniAppFolder());
    EXPECT_EQ(valueOf(doc, "File", "InstrPathCs"), "\\Public\\Correction Set");

    // Nine page keys come first, then eight keys for each of ten picture slots, 89 keys in all, in
    // this order.
    QStringList printKeys = {"Preview Width", "Preview Height", "Preview Maximized", "Page Bottom", "Page Top",
                             "Page Right",    "Page Left",      "Title",             "Border"};
    for (int j = 0; j < 10; ++j)
        for (const char* k : {"Title", "Border", "Left", "Top", "Width", "Height", "Type", "Order"})
            printKeys << QStringLiteral("Pict%1%2").arg(j).arg(QLatin1String(k));
    EXPECT_EQ(keysOf(doc, "Print"), printKeys);
    // No section and no printer: margins 0 raised to the minimum margin without a printer
    // (1 inch), frames on, titles off, ten slots of no kind.
    for (const char* k : {"Preview Width", "Preview Height", "Preview Maximized", "Title"})
        EXPECT_EQ(valueOf(doc, "Print", k), "0") << k;
    for (const char* k : {"Page Bottom", "Page Top", "Page Right", "Page Left", "Border"})
        EXPECT_EQ(valueOf(doc, "Print", k), "1") << k;
    // Every slot gets title and frame on, position -1, and kind and order 0.
    for (int j = 0; j < 10; ++j) {
        const QString slot = QStringLiteral("Pict%1").arg(j);
        for (const char* k : {"Title", "Border"}) EXPECT_EQ(valueOf(doc, "Print", slot + k), "1") << j << k;
        for (const char* k : {"Left", "Top", "Width", "Height"}) EXPECT_EQ(valueOf(doc, "Print", slot + k), "-1") << j << k;
        for (const char* k : {"Type", "Order"}) EXPECT_EQ(valueOf(doc, "Print", slot + k), "0") << j << k;
    }

    // One Connected key, nine LAN addresses, one USB address and the selection make twelve keys.
    QStringList conKeys = {"Connected"};
    for (int n = 0; n < 9; ++n) conKeys << QStringLiteral("ipAddressLan%1").arg(n);
    conKeys << "ipAddressUsb0" << "ipAddressSelected";
    EXPECT_EQ(keysOf(doc, "connection"), conKeys);
    EXPECT_EQ(valueOf(doc, "connection", "ipAddressLan0"), QString::fromLatin1(ConPresetLan));
    // Only the first LAN entry has a preset. The rest are written empty.
    EXPECT_EQ(valueOf(doc, "connection", "ipAddressLan1"), "");

    EXPECT_EQ(keysOf(doc, "Screen"), QStringList({"ViewDescr", "ColBg", "ColFg", "ColMg", "ColTx", "PalNr"}));
    // The 0xFFFFFF default is written in decimal.
    EXPECT_EQ(valueOf(doc, "Screen", "ColBg"), "16777215");
    EXPECT_EQ(valueOf(doc, "Screen", "ColFg"), "0");
    EXPECT_EQ(keysOf(doc, "Window"), QStringList({"Toolbar", "Statusbar", "AutoTile"}));
    EXPECT_EQ(valueOf(doc, "Window", "Toolbar"), "1");
    EXPECT_EQ(valueOf(doc, "Window", "AutoTile"), "0");

    // Written again over itself, nothing moves.
    const QByteArray first = [&] { QFile f(IniFileName()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // A second read and write of the same file must give the same bytes, so reading then writing
    // changes nothing.
    IniReadAll(&main_);
    main_.setWindowState(Qt::WindowNoState);
    main_.setGeometry(100, 50, 640, 480);
    IniWriteAll(&main_);
    QFile f(IniFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
}

// Section and key names match without regard to case: lumivo, winstate and WINDOW find Lumivo,
// WinState and Window.
TEST_F(Settings, OddValuesAreRepaired) {
    const QByteArray longName(300, 'n');
    put("[lumivo]\r\nwinstate=99999\r\nWinWidth=abc\r\n"
        "[File]\r\nPath=   /data/  \r\nName=" + longName + "\r\nPcPathMl=\r\nPcPathKf=/no/such/folder\r\n"
        "InstrPathMl=\r\nInstrPathSl=  \\Other  \r\n"
        "[Print]\r\nPict0Left=-5\r\nPict0Type=4294967296\r\nBorder=yes\r\n"
        "[Screen]\r\nColBg=16777216\r\nColFg=-1\r\nColMg=&HFF\r\nViewDescr=258\r\nPalNr=1e9\r\n"
        "[WINDOW]\r\nToolbar=2\r\nStatusbar=1\r\nAutoTile=1\r\n");
    EXPECT_EQ(IniReadAll(&main_), 2);                        // out of range: the default
    EXPECT_EQ(main_.width(), 1);                             // no number reads as 0: the narrowest window
    // Path is trimmed to "/data/", and the 300-character name keeps only its first 254 characters.
    EXPECT_EQ(lastFile(), QStringLiteral("/data/") + QString(254 - 0, QLatin1Char('n')).left(254));
    EXPECT_EQ(pcPaths[3], IniAppFolder());                  // empty folder value
    EXPECT_EQ(pcPaths[2], IniAppFolder());                  // folder gone
    // An empty InstrPathMl reads as "\Public", not as the fuller default a missing key gives.
    EXPECT_EQ(instrPaths[3], QStringLiteral("\\Public"));
    // The blanks around the value are dropped.
    EXPECT_EQ(instrPaths[4], QStringLiteral("\\Other"));
    EXPECT_EQ(PrintPages[0].Layout[0].Left, -1.0f);          // below -1 becomes -1
    EXPECT_EQ(PrintPages[0].Layout[0].Type, 0);              // beyond 16 bits: the default
    EXPECT_FALSE(PrintBorder);                               // text is not 1
    EXPECT_EQ(ScreenSettings.ColBg, 0xFFFFFF);               // above 0xFFFFFF: the default
    EXPECT_EQ(ScreenSettings.ColFg, -1);                     // negative values stay
    // "&HFF" is read as hexadecimal, 255.
    EXPECT_EQ(ScreenSettings.ColMg, 255);
    // 258 is 256 + 2, so the low 8 bits give 2.
    EXPECT_EQ(ScreenSettings.ViewDescr, 2);                  // low 8 bits
    EXPECT_EQ(ScreenSettings.PalNr, 0);
    EXPECT_FALSE(ToolbarVisible);                            // only 1 is True
    EXPECT_TRUE(StatusBarVisible);
    EXPECT_TRUE(AutoTileOn);

    IniWriteAll(&main_);
    const QJsonArray doc = readBack(IniFileName());
    EXPECT_EQ(sectionNames(doc).size(), 6);                  // updated in place: no second [Lumivo]
    // The value goes under the key as the file spelled it, "lumivo" and "winstate", and the 99999
    // has been replaced by 2.
    EXPECT_EQ(valueOf(doc, "lumivo", "winstate"), "2");
    EXPECT_EQ(valueOf(doc, "File", "PcPathMl"), IniAppFolder());
    EXPECT_EQ(valueOf(doc, "File", "InstrPathMl"), "\\Public");
    EXPECT_EQ(valueOf(doc, "Screen", "ColBg"), "16777215");
    // Toolbar, which read as False from "2", is now written as 0.
    EXPECT_EQ(valueOf(doc, "WINDOW", "Toolbar"), "0");
}

// Each case's stored twips are divided by 15, and the result is kept within the primary screen.
TEST_F(Settings, MainWindowSizeAndPlaceStayOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* what;
        QByteArray entries;
        QRect want;  // in pixels, 15 twips each
    } cases[] = {
        {"as stored", "WinLeft=1500\r\nWinTop=750\r\nWinWidth=9600\r\nWinHeight=7200\r\n", QRect(100, 50, 640, 480)},
        {"huge size", "WinWidth=300000000\r\nWinHeight=300000000\r\n", QRect(QPoint(0, 0), screen.size())},
        {"huge size placed", "WinLeft=1500\r\nWinTop=750\r\nWinWidth=9000000\r\nWinHeight=9000000\r\n",
         QRect(QPoint(0, 0), screen.size())},
        {"far right and down", "WinLeft=90000000\r\nWinTop=90000000\r\nWinWidth=9600\r\nWinHeight=7200\r\n",
         QRect(screen.width() - 640, screen.height() - 480, 640, 480)},
        {"far left and up", "WinLeft=-90000000\r\nWinTop=-90000000\r\nWinWidth=9600\r\nWinHeight=7200\r\n",
         QRect(0, 0, 640, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is rewritten for each case. WinState=0 makes IniReadAll return 0, so the stored
        // geometry is applied.
        put("[Lumivo]\r\nWinState=0\r\n" + c.entries);
        EXPECT_EQ(IniReadAll(&main_), 0);
        EXPECT_EQ(main_.geometry(), c.want);
        IniWriteAll(&main_);  // what is stored again is the capped place
        // The stored width is the capped one times 15, so 640 pixels are stored as 9600.
        EXPECT_EQ(valueOf(readBack(IniFileName()), "Lumivo", "WinWidth"), QString::number(c.want.width() * 15));
    }
}

TEST_F(Settings, FileTooLargeToReadWholeIsReadAsFarAsItGoesAndKeptAtTheClose) {
    // The entries, then a comment line that takes the file past what is read.
    const QByteArray bytes = "[Lumivo]\r\nWinState=0\r\n[connection]\r\nipAddressLan0=Bench:10.1.2.3:5555\r\n;" +
                             QByteArray(262243 - 64, 'c') + "\r\n";
    put(bytes);
    EXPECT_EQ(IniReadAll(&main_), 0);
    // Entries that come before the read limit are still read.
    EXPECT_EQ(Connections.Lan[0], QStringLiteral("Bench:10.1.2.3:5555"));
    // While the seam is active, the message that would be shown is recorded in messageLog instead.
    seam::activate();
    IniWriteAll(&main_);
    // Exactly one message explains the refused write.
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, QStringLiteral("The settings could not be saved: ") + IniFileName() +
                                              QStringLiteral(" is larger than the 262144 bytes that are read of it."));
    seam::deactivate();
    QFile f(IniFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is left byte for byte as it was, so the part beyond the read limit is not lost.
    EXPECT_TRUE(f.readAll() == bytes);
}

TEST_F(Settings, OutsideValuesCannotAddEntries) {
    // The value tries to start a new section with line breaks, carries a NUL and has blanks at
    // both ends.
    QString value = QStringLiteral("  name\r\n[Evil]\r\nkey=1");
    value.append(QChar(0)).append(QStringLiteral("tail  "));
    ASSERT_TRUE(IniWriteString(IniFileName(), QStringLiteral("connection"), QStringLiteral("ipAddressSelected"), value));
    EXPECT_EQ(value, QStringLiteral("name[Evil]key=1tail"));  // the caller's variable is trimmed too
    const QJsonArray doc = readBack(IniFileName());
    // The line breaks and the NUL are dropped, so no [Evil] section appears.
    EXPECT_EQ(sectionNames(doc), QStringList({"connection"}));
    EXPECT_EQ(keysOf(doc, "connection"), QStringList({"ipAddressSelected"}));
    // The stored text reads back exactly as the trimmed variable.
    EXPECT_EQ(IniReadString(IniFileName(), QStringLiteral("connection"), QStringLiteral("ipAddressSelected"), {}),
              QStringLiteral("name[Evil]key=1tail"));
}

TEST_F(Settings, NumbersAndTextsRoundTrip) {
    const QString f = IniFileName();
    IniWriteSingle(f, "S", "a", 1.5f);
    IniWriteSingle(f, "S", "b", -0.25f);
    // A whole float is written without a fraction, so it reads back as the text "15360".
    IniWriteSingle(f, "S", "c", 15360.0f);
    IniWriteString(f, "S", "t", QStringLiteral("Mess\u00e4ger"));
    // The left of -2 is below -1, so it reads back as -1, as Pict0Left does in the repair test.
    IniWriteFormPosition(f, "S", "Pict1", -2, 10, 20.5f, 30);
    EXPECT_EQ(IniReadSingle(f, "S", "a", 0), 1.5f);
    EXPECT_EQ(IniReadSingle(f, "S", "b", 0), -0.25f);
    EXPECT_EQ(IniReadString(f, "S", "c", {}), QStringLiteral("15360"));
    EXPECT_EQ(IniReadString(f, "S", "t", {}), QStringLiteral("Mess\u00e4ger"));
    float l, t, w, h;
    IniReadFormPosition(f, "S", "Pict1", l, t, w, h);
    EXPECT_EQ(l, -1.0f);
    EXPECT_EQ(w, 20.5f);
    EXPECT_EQ(IniReadInteger(f, "S", "a", 7), 2);   // 1.5 rounds to the even 2
    EXPECT_EQ(IniReadInteger(f, "S", "missing", 7), 7);
    // Kind 7 has no entry and gives the application folder.
    EXPECT_EQ(IniReadModelPcPath(f, 7), IniAppFolder());
    // Kind 0 is refused, so the write returns false.
    EXPECT_FALSE(IniWriteModelPcPath(f, 0, QStringLiteral("x")));
    const QJsonArray doc = readBack(f);
    // The float is written with a point as the decimal sign.
    EXPECT_EQ(valueOf(doc, "S", "b"), "-0.25");
    EXPECT_EQ(valueOf(doc, "S", "t"), QStringLiteral("Mess\u00e4ger"));
}

TEST(SystemSettings, RegionalAndPrinterQueries) {
    struct Case {
        const char* locale;
        int16_t order;
        const char* decimal;
        const char* list;
    } cases[] = {{"en_US", 0, ".", ","}, {"de_DE", 1, ",", ";"}, {"ja_JP", 2, ".", ","}};
    for (const Case& c : cases) {
        const QLocale loc(QLatin1String(c.locale));
        // Overrides the locale the queries use until it is reset with nullptr.
        plat_locale::setLocaleForTest(&loc);
        EXPECT_EQ(IniGetDateOrder(), c.order) << c.locale;
        EXPECT_EQ(IniGetDecimalSeparator(), QLatin1String(c.decimal)) << c.locale;
        EXPECT_EQ(IniGetListSeparator(), QLatin1String(c.list)) << c.locale;
    }
    plat_locale::setLocaleForTest(nullptr);
    const QString printer = QStringLiteral("Office");
    plat_locale::setDefaultPrinterForTest(&printer);
    // A default printer named Office gives "Office,,Office".
    EXPECT_EQ(IniGetDefaultPrinter(), QStringLiteral("Office,,Office"));
    const QString none;
    plat_locale::setDefaultPrinterForTest(&none);
    // An empty printer name gives an empty result, not ",,".
    EXPECT_EQ(IniGetDefaultPrinter(), QString());
    plat_locale::setDefaultPrinterForTest(nullptr);
    // Date values count days from 30 December 1899, as the clock-change test shows, so 2.5 is noon
    // of 1 January 1900 and the short date shows that day.
    EXPECT_EQ(IniFormatShortDate(2.5), QLocale().toString(QDate(1900, 1, 1), QLocale::ShortFormat));
}

// Captions show the long time without a time zone, in the locale's own form.
TEST(SystemSettings, LongTimeHasNoTimeZone) {
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* shown;  // one second past noon of 1 January 1900
    };
    // Keeps the default locale so it can be restored after the loop.
    const QLocale kept;
    for (const Case& c : {Case{QLocale::C, QLocale::AnyTerritory, "12:00:01"},
                          Case{QLocale::English, QLocale::UnitedStates, "12:00:01 PM"},
                          Case{QLocale::German, QLocale::Germany, "12:00:01"},
                          Case{QLocale::Finnish, QLocale::Finland, "12.00.01"}}) {
        // setDefault changes QLocale() for the whole process, so IniFormatLongTime sees each
        // case's locale.
        QLocale::setDefault(QLocale(c.language, c.territory));
        // Blanks of any width count alike.
        const QString shown = IniFormatLongTime(2.5 + 1.0 / 86400).replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(shown, QLatin1String(c.shown)) << QLocale().name().toStdString();
    }
    QLocale::setDefault(kept);
}

// A caption shows the time its date value holds, also on a day the clock changes.
TEST(SystemSettings, CaptionTimeOnClockChangeDay) {
    // TZ is saved with null kept apart from empty, so an unset variable can be unset again.
    const QByteArray keptZone = qgetenv("TZ");
    const QLocale keptLocale;
    // Berlin time puts a clock change inside the tested days.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    QLocale::setDefault(QLocale::c());
    // Noon of 29 March 2026, the morning the clocks went forward, and of the day before.
    for (int day : {28, 29}) {
        // Days since 30 December 1899, plus half a day, give noon.
        const double date = QDate(1899, 12, 30).daysTo(QDate(2026, 3, day)) + 0.5;
        // Noon shows as 12:00:00 on both days, so the hour lost that morning does not shift it.
        EXPECT_EQ(IniFormatLongTime(date), QStringLiteral("12:00:00")) << day;
        EXPECT_EQ(IniFormatShortDate(date), QLocale::c().toString(QDate(2026, 3, day), QLocale::ShortFormat)) << day;
    }
    // A value that rounds to the next midnight shows that midnight.
    EXPECT_EQ(IniFormatLongTime(2.0 - 1e-10), QStringLiteral("00:00:00"));
    // The date moves to 1 January 1900 along with the rounding.
    EXPECT_EQ(IniFormatShortDate(2.0 - 1e-10), QLocale::c().toString(QDate(1900, 1, 1), QLocale::ShortFormat));
    QLocale::setDefault(keptLocale);
    if (keptZone.isNull()) qunsetenv("TZ");
    else qputenv("TZ", keptZone);
    ::tzset();
}

}  // namespace
