// File kinds, the list-name rules, the editors' start folder and the rename of the list
// inside a list file.
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/settings_file.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "dynlib/dynlib.h"
#include "oleaut/bstr.h"
#include "judge_process.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Converts to std::string so gtest prints readable values on failure.
std::string s(const QString& q) { return q.toStdString(); }

// The texts the ids show, not the ids: an id computed one off would pass in code and test alike.
TEST(FileKinds, InitSetsTheKindsTextsAndAnInvalidKindKeepsThem) {
    // Maps a string id to its text, so the checks compare texts, not ids.
    auto t = [](uint32_t id) { return s(LangGetString(id)); };
    const struct {
        FileKind kind;
        const char *noun, *caption, *nameLabel, *tipEdit, *selectAll;
    } cases[] = {
        {1, "Antenna list", "Antenna list Control", "Antenna List Name", "Edit selected antenna list",
         "Select all antenna lists"},
        {2, "K-factor table", "K-factor table Control", "K-Factor Table Name", "Edit selected K-factor table",
         "Select all K-factor tables"},
        {3, "Memory list", "Memory list Control", "Memory List Name", "Edit selected memory list",
         "Select all memory lists"},
        {4, "Suppress list", "Suppress list Control", "Suppress List Name", "Edit selected suppress list",
         "Select all suppress lists"},
        {6, "Correction set", "Correction set Control", "CorrectionSet Name", "Edit selected correction set",
         "Select all correction sets"},
    };
    // For each kind, KindMask has only bit number kind set; kind 3, for example, gives 8.
    for (const auto& c : cases) {
        ModFileInit(c.kind);
        EXPECT_EQ(ModelInfo.Kind, c.kind);
        EXPECT_EQ(ModelInfo.KindMask, 1 << c.kind);
        EXPECT_EQ(t(ModelInfo.Noun), c.noun);
        EXPECT_EQ(t(ModelInfo.WindowCaption), c.caption);
        EXPECT_EQ(t(ModelInfo.NameLabel), c.nameLabel);
        EXPECT_EQ(t(ModelInfo.TipEdit), c.tipEdit);
        EXPECT_EQ(t(ModelInfo.SelectAll), c.selectAll);
    }
    ModFileInit(3);
    // 9 is not a kind: Kind becomes 7 and KindMask 0, while the texts set by the earlier
    // ModFileInit(3) stay.
    ModFileInit(9);
    EXPECT_EQ(ModelInfo.Kind, 7);
    EXPECT_EQ(ModelInfo.KindMask, 0);
    EXPECT_EQ(t(ModelInfo.Noun), "Memory list");
    // Screen shots have a file window of their own texts.
    ModFileInit(5);
    EXPECT_EQ(ModelInfo.Kind, 5);
    EXPECT_EQ(ModelInfo.KindMask, 1 << 5);
    EXPECT_EQ(t(ModelInfo.WindowCaption), "Screen shot Control");
    EXPECT_EQ(t(ModelInfo.Noun), "Screen shot");
    EXPECT_EQ(t(ModelInfo.TipEdit), "Edit selected screen shot");
    EXPECT_EQ(t(ModelInfo.OnPc), "Screen shots on PC");
    EXPECT_EQ(t(ModelInfo.SelectAll), "Select all screen shots");
}

TEST(FileKinds, ExtensionsAndMatching) {
    // Kinds 5 and 0 have no extension.
    EXPECT_EQ(s(ModGetExtension(1)), ".ANTLST");
    EXPECT_EQ(s(ModGetExtension(6)), ".BIN");
    EXPECT_EQ(s(ModGetExtension(5)), "");
    EXPECT_EQ(s(ModGetExtension(0)), "");
    const struct {
        const char* path;
        int32_t mask;
        bool match;
    } cases[] = {
        {"/x/b.KFCTAB", 4, true},        {"/x/b.KFCTAB", 8, false},        {"/x/b.KFCTAB", 68, true},
        {"noext", 0x7E, false},          {"a.memlst", 8, true},            {"a.MemLst", 8, true},
        {"list.memlst.bak", 8, false},   {"C:\\dir\\s.suplst", 16, true}, {"shot.PNG", 32, true},
        {"shot.PNG", 0x5E, false},       {"dir.memlst/file", 8, false},    {"set.bin", 64, true},
    };
    // The mask is a set of kind bits: 4 is kind 2 and 68 is kinds 2 and 6. 0x5E holds kinds 1-4
    // and 6 but not 5, so PNG fails there. The extension matches in any letter case. Only the
    // suffix of the last path part counts, so "list.memlst.bak" and "dir.memlst/file" fail.
    // Backslash-separated paths are split too.
    for (const auto& c : cases) EXPECT_EQ(ModFileMatchesKinds(c.path, c.mask), c.match) << c.path << " " << c.mask;
    ModFileInit(3);
    // The memory-list kind is not a CSV kind.
    EXPECT_FALSE(ModIsCsvKind());
}

TEST(FileKinds, NumberToText) {
    const bool no = false, yes = true;
    const struct {
        double v;
        const char* text;
    } cases[] = {{100.5, " 100.5"}, {-3.25, "-3.25"}, {0, " 0"}, {2.5, " 2.5"}, {99999999999.0, " 99999999999"},
                   {0.5, " .5"},     {-0.25, "-.25"},   {1e15, " 1E+15"}, {1.5e-5, " 1.5E-05"},
                   {-2e100, "-2E+100"}, {0.0001, " .0001"}, {123456789012345.0, " 123456789012345"}};
    for (const auto& c : cases) EXPECT_EQ(s(ModNumberToText(c.v, no)), c.text);
    // Against Python's "%.15G", the form the files hold, over magnitudes, roundings and signs.
    QStringList values;
    // Sums with rounding error, values at the 15-digit edge, the smallest subnormal and a value
    // near the largest double.
    const double edges[] = {0.1 + 0.2, 1e15 - 1, 999999999999999.5, 0.0001, 0.00009999999999999999, 5e-5,
                            1.0 / 3, 2.0 / 3 * 1e-4, 123456.7890123456, 1e300, 4.9e-324, 1.7976931348623e308};
    // Seventeen significant digits let Python and ModNumberToText read back exactly the same
    // double. Each value is also sent negated.
    for (double v : edges) values << QString::number(v, 'g', 17) << QString::number(-v, 'g', 17);
    // Exponents -12..17 sweep 7.123... across the switch between plain and exponent forms.
    for (int e = -12; e <= 17; ++e) values << QString::number(7.123456789012345 * std::pow(10.0, e), 'g', 17);
    // The script prints "%.15G" of the absolute value, strips a leading "0" before ".", and
    // prefixes "-" or a space. This is the same form the checks above expect.
    const JudgeResult python =
        runJudge("/usr/bin/python3", QStringList{"-c", "import sys\nfor a in sys.argv[1:]:\n v=float(a)\n t='%.15G' % abs(v)\n"
                                                       " t=t[1:] if t.startswith('0.') else t\n print(('-' if v<0 else ' ')+t)"} +
                                         values);
    ASSERT_TRUE(python.finished);
    const QStringList expected = QString::fromLatin1(python.out).split('\n', Qt::SkipEmptyParts);
    // One printed line per value; the count check keeps the index pairing aligned.
    ASSERT_EQ(expected.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(s(ModNumberToText(values[i].toDouble(), no)), s(expected[i])) << s(values[i]);
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With false the text keeps a point and a leading space, even under a German default locale.
    EXPECT_EQ(s(ModNumberToText(2.5, no)), " 2.5");
    // With true the locale's decimal comma is used, with no leading space and, per the 1234,5
    // case, no group separator.
    EXPECT_EQ(s(ModNumberToText(2.5, yes)), "2,5");
    EXPECT_EQ(s(ModNumberToText(1234.5, yes)), "1234,5");
    QLocale::setDefault(saved);
}

TEST(FileKinds, FoldersFromTheSettingsFile) {
    QTemporaryDir dir;
    const QString app = dir.path() + "/";
    IniSetAppFolder(app);
    // Only the "Memory List" subfolder of the app folder exists; the others are absent.
    QDir(app).mkdir("Memory List");
    const QString ini = app + "Lumivo.ini";
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    // InstrPathKf is empty and PcPathSl names a missing folder. Every other key is absent.
    f.write("[File]\nInstrPathKf=\nPcPathSl=/no/such/folder\n");
    f.close();
    ModReadFolders(ini);
    // The empty instrument path for kind 2 reads as "\Public". Kind 3, absent, gets
    // "\Public\Memory List". Kind 3's PC path is the existing subfolder, and kind 4's missing
    // folder falls back to the app folder.
    EXPECT_EQ(s(ModelInfo.InstrPath[2]), "\\Public");
    EXPECT_EQ(s(ModelInfo.InstrPath[3]), "\\Public\\Memory List");
    EXPECT_EQ(s(ModelInfo.PcPath[3]), s(app + "Memory List"));
    EXPECT_EQ(s(ModelInfo.PcPath[4]), s(app));
    ModelInfo.PcPath[1] = app + "Memory List";
    ModelInfo.InstrPath[6] = "\\Public\\Sets";
    // Writes, clears ModelInfo, and reads again, so the values checked afterwards can only come
    // from the file.
    ModWriteFolders(ini);
    ModelInfo = ModelInfoType{};
    ModReadFolders(ini);
    EXPECT_EQ(s(ModelInfo.PcPath[1]), s(app + "Memory List"));
    EXPECT_EQ(s(ModelInfo.InstrPath[6]), "\\Public\\Sets");
    // Clears the app folder so later tests do not use this temporary one.
    IniSetAppFolder(QString());
}

TEST(ListNames, NameRules) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"", false},
        {"abcdefghijklmnopqrstuvwxyz123456", true},
        {"abcdefghijklmnopqrstuvwxyz1234567", false},
        {"Band (VHF) 2", true},
        {"-+_=&~()[]", true},
        {"a.b", false},
        {"a/b", false},
        {"a#b", false},
        {"\xc3\xa9t\xc3\xa9", false},
        {"none", true},
    };
    // Up to 32 characters pass and 33 fail. Letters, digits, space and -+_=&~()[] are allowed. A
    // dot, slashes, "#", non-ASCII letters and the empty text fail. "none" passes this check.
    for (const auto& c : cases) EXPECT_EQ(CgIsValidNameText(QString::fromUtf8(c.text)), c.valid) << c.text;
    // Comma, double quote, semicolon and apostrophe are refused. Colon, tab and the empty text
    // pass.
    EXPECT_FALSE(CgIsFreeOfCsvDelimiters("a,b"));
    EXPECT_FALSE(CgIsFreeOfCsvDelimiters("a\"b"));
    EXPECT_FALSE(CgIsFreeOfCsvDelimiters("a;b"));
    EXPECT_FALSE(CgIsFreeOfCsvDelimiters("a'b"));
    EXPECT_TRUE(CgIsFreeOfCsvDelimiters("a:b\tc"));
    EXPECT_TRUE(CgIsFreeOfCsvDelimiters(""));
}

TEST(ListNames, CheckListNameShowsTheKindsNoun) {
    seam::activate();
    ModFileInit(3);
    const struct {
        const char* name;
        bool ok;
        // "none" in any letter case gets the "chosen" message, while invalid text gets the plain
        // one. Both carry the noun of kind 3.
        const char* message;
    } cases[] = {{"NONE", false, "The chosen Memory list name is invalid"},
                 {"None", false, "The chosen Memory list name is invalid"},
                 {"none1", true, nullptr},
                 {"", false, "The Memory list name is invalid"},
                 {"a*b", false, "The Memory list name is invalid"}};
    for (const auto& c : cases) {
        // Clearing the log per case makes the count of one refer to that case alone.
        seam::messageLog().clear();
        EXPECT_EQ(CgCheckListName(c.name), c.ok) << c.name;
        if (c.message) {
            ASSERT_EQ(seam::messageLog().size(), 1u);
            EXPECT_EQ(s(seam::messageLog()[0].text), c.message);
        } else {
            EXPECT_TRUE(seam::messageLog().empty());
        }
    }
    seam::deactivate();
}

TEST(ListNames, DefaultDirectoryOfTheEditors) {
    QTemporaryDir dir;
    ModFileInit(2);
    ModelInfo.PcPath[2] = dir.path();
    // Creates an empty file; the temporary QFile closes it at once.
    QFile(dir.filePath("t.kfctab")).open(QIODevice::WriteOnly);
    EditorFilePath.clear();
    // Empty EditorFilePath gives the kind's PC folder. A file path gives its folder. A folder path
    // gives that folder itself.
    EXPECT_EQ(s(CgGetDefaultDirectory()), s(dir.path()));
    EditorFilePath = dir.filePath("t.kfctab");
    EXPECT_EQ(s(CgGetDefaultDirectory()), s(dir.path()));
    QDir(dir.path()).mkdir("sub");
    EditorFilePath = dir.filePath("sub");
    EXPECT_EQ(s(CgGetDefaultDirectory()), s(dir.filePath("sub")));
    ModelInfo.PcPath[2] = "/no/such/folder";
    EditorFilePath = dir.filePath("t.kfctab");
    // With the kind's PC folder missing, the result is the current directory even though the
    // editor's file exists.
    EXPECT_EQ(s(CgGetDefaultDirectory()), s(QDir::currentPath()));
    EditorFilePath.clear();
}

// The list library's name of a memory or suppress list file, read back through its exports.
QString listNameInFile(const char* prefix, const QString& path) {
    using ErrFn = void (*)(int16_t*);
    using TextFn = void (*)(int16_t*, const char**);
    using NameFn = BSTR (*)(int16_t*);
    // p must outlive cp, since the library receives a pointer to cp.
    const std::string p = path.toStdString();
    const char* cp = p.c_str();
    int16_t err = 0;
    // Clear runs first so a name from an earlier load cannot be returned. Each export reports
    // through err.
    dynlib::bind<ErrFn>("libDorvane.so", (std::string(prefix) + "Clear").c_str())(&err);
    dynlib::bind<TextFn>("libDorvane.so", (std::string(prefix) + "LoadFile").c_str())(&err, &cp);
    // Returns a marker holding the error code, so a failed load shows in the test's comparison.
    if (err) return QString("<load failed %1>").arg(err);
    BSTR name = dynlib::bind<NameFn>("libDorvane.so", (std::string(prefix) + "GetName").c_str())(&err);
    const std::u16string_view v = oleaut::utf16View(name);
    const QString out = QString::fromUtf16(v.data(), qsizetype(v.size()));
    // The string is copied into out before the BSTR is freed.
    oleaut::freeString(name);
    return out;
}

void writeList(const char* prefix, const QString& path, const char* name) {
    using ErrFn = void (*)(int16_t*);
    using TextFn = void (*)(int16_t*, const char**);
    const std::string p = path.toStdString();
    const char* cp = p.c_str();
    const char* cn = name;
    int16_t err = 0;
    // Clears the library's list, names it, and saves it. Only the err left after SaveFile is
    // asserted.
    dynlib::bind<ErrFn>("libDorvane.so", (std::string(prefix) + "Clear").c_str())(&err);
    dynlib::bind<TextFn>("libDorvane.so", (std::string(prefix) + "SetName").c_str())(&err, &cn);
    dynlib::bind<TextFn>("libDorvane.so", (std::string(prefix) + "SaveFile").c_str())(&err, &cp);
    ASSERT_EQ(err, 0);
}

TEST(ListNames, RenameListInFileWritesTheNewNameInside) {
    QTemporaryDir dir;
    const QString memory = dir.filePath("new.memlst");
    writeList("MemoryList", memory, "Old");
    ModFileInit(3);
    // The file is new.memlst, and the name stored inside changes from Old to new.
    CgRenameListInFile(memory, "new");
    EXPECT_EQ(s(listNameInFile("MemoryList", memory)), "new");

    const QString suppress = dir.filePath("S2.suplst");
    // Suppress lists go through the other prefix of the same library.
    writeList("SuppressList", suppress, "First");
    ModFileInit(4);
    CgRenameListInFile(suppress, "S2");
    EXPECT_EQ(s(listNameInFile("SuppressList", suppress)), "S2");

    // A correction set keeps its content; a file that does not load is left alone.
    const QString set = dir.filePath("c.bin");
    QFile f(set);
    f.open(QIODevice::WriteOnly);
    f.write("not touched");
    f.close();
    // Kind 6 leaves the bytes alone. Kind 3 fails to load this file and leaves it too; the content
    // check covers both calls.
    ModFileInit(6);
    CgRenameListInFile(set, "c");
    ModFileInit(3);
    CgRenameListInFile(set, "c");
    QFile g(set);
    g.open(QIODevice::ReadOnly);
    EXPECT_EQ(g.readAll(), QByteArray("not touched"));
}

}  // namespace
