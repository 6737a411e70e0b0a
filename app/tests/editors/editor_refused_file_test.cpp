// A list file that cannot be read whole, opened with Open in the real editors offscreen: for
// every kind with a CSV form, a CSV file bad at its header, at its first, a middle or its last
// data line, a list file cut short, and another kind's list file (under this kind's extension)
// and CSV file are refused with a message that names the file (and the data line where there
// is one), and the editor keeps the list it showed, its name, caption and changed mark, with and
// without unsaved changes; so does the correction set editor for a set cut short.
// Handed over from outside (File > Open, the command line, a file window's Edit), a refused
// file opens no editor, and its message names it.
#include "editors/antenna_list_model.h"
#include "editors/kfactor_table_model.h"
#include "editors/memory_list_model.h"
#include "editors/suppress_list_model.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "screens/window_table.h"
#include "shell/file_menu.h"
#include "shell/library_bindings.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "editors/csv_recognition.h"
#include "editors/editor_entries.h"
#include "editor_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using seam::Press;

class RefusedFile : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        WinInitTable();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        seam::setDialogResponder({});
        FileSetDialogAnswer({});
        EditorFilePath.clear();
        EditorTest::TearDown();
    }
    void run(FileKind kind, const QString& path, const std::function<void(ListEditorWindow*)>& script) {
        EXPECT_TRUE(RunShownEditor(kind, path, script)) << "the editor did not show";
    }
    QTemporaryDir dir;
};

// The list a kind's good files hold, written as a list file and a CSV file; how many data
// lines the CSV file has.
struct GoodList {
    QString listFile, csvFile;
    int dataLines = 0;
};

GoodList writeGood(FileKind kind, const QDir& dir) {
    EdSetEditorKind(kind);
    GoodList g;
    switch (kind) {
    case filekind::Memory: {
        MemoryListModel m;
        EXPECT_TRUE(m.Clear());
        m.Name = "Walk mem";
        // The library's list keeps its description through a clear: the fixture names its own.
        m.Description = "Three walks";
        for (int i : {0, 1, 2}) {
            m.Items[size_t(i)].Used = true;
            m.Items[size_t(i)].Frequency = 1e8 + i * 1e6;
            m.Items[size_t(i)].Bandwidth = 8;
            m.Items[size_t(i)].Description = QStringLiteral("m%1").arg(i);
        }
        g.listFile = dir.filePath("Walk mem.memlst");
        g.csvFile = dir.filePath("Walk mem.csv");
        EXPECT_TRUE(m.WriteFile(g.listFile));
        EXPECT_TRUE(m.WriteFile(g.csvFile));
        g.dataLines = MemoryListModel::kMemoryCount;
        break;
    }
    case filekind::Suppress: {
        SuppressListModel m;
        m.Name = "Sup";
        for (int i : {0, 4, 9}) {
            m.Items[size_t(i)].Used = -1;
            m.Items[size_t(i)].StartFrequency = 1e6 * (i + 1);
            m.Items[size_t(i)].StopFrequency = 2e6 * (i + 1);
            m.Items[size_t(i)].Description = QStringLiteral("s%1").arg(i);
        }
        g.listFile = dir.filePath("Sup.suplst");
        g.csvFile = dir.filePath("Sup.csv");
        EXPECT_TRUE(m.WriteSuppressListFile(g.listFile));
        EXPECT_TRUE(m.WriteSuppressListFile(g.csvFile));
        g.dataLines = 3;
        break;
    }
    case filekind::Antenna: {
        AntennaListModel m;
        m.Name = "Roof";
        for (int n : {1, 2, 40}) {
            AntennaItemType& a = m.Antennas[size_t(n - 1)];
            a.Used = true;
            a.Name = QStringLiteral("Ant %1").arg(n);
            a.StartFrequency = 1e6 * n;
            a.StopFrequency = 2e6 * n;
        }
        g.listFile = dir.filePath("Roof.antlst");
        g.csvFile = dir.filePath("Roof.csv");
        EXPECT_TRUE(m.WriteAntennaNKFile(g.listFile));
        EXPECT_TRUE(m.WriteAntennaCSVFile(g.csvFile));
        g.dataLines = 3;
        break;
    }
    default: {
        KFactorTableModel t;
        for (int i : {0, 1, 2}) t.Entries[size_t(i)] = KFactorEntryType{true, 1e7 * (i + 1), 1.5 * i, -2.0 * i};
        g.listFile = dir.filePath("ANT1.kfctab");
        g.csvFile = dir.filePath("ANT1.csv");
        EXPECT_TRUE(t.WriteFile(g.listFile, "ANT1", "Test"));
        EXPECT_TRUE(t.WriteFile(g.csvFile, "ANT1", "Test"));
        g.dataLines = 3;
        break;
    }
    }
    return g;
}

// What the editor shows: its caption, changed mark and the text of every box and cell.
QString shownState(ListEditorWindow* ed) {
    QStringList parts{ed->windowTitle(), EditorDataChanged ? "changed" : "unchanged"};
    for (QLineEdit* box : ed->findChildren<QLineEdit*>()) parts << box->objectName() + "=" + box->text();
    return parts.join('\n');
}

// Each kind's good list file and CSV file, written in a folder of its own, for the other kinds
// to be handed: a list file under the other kind's extension.
std::vector<std::pair<FileKind, GoodList>> writeEveryKind(const std::pair<FileKind, const char*> (&kinds)[4], const QDir& dir) {
    std::vector<std::pair<FileKind, GoodList>> all;
    for (const auto& [kind, name] : kinds) {
        const QDir folder(dir.filePath(QStringLiteral("every-%1").arg(name)));
        EXPECT_TRUE(QDir().mkpath(folder.path()));
        all.emplace_back(kind, writeGood(kind, folder));
    }
    return all;
}

// Another kind's list file under the extension of this one.
QString renamedAs(const GoodList& other, const QString& suffix, const QDir& folder) {
    const QString file = folder.filePath("other kind " + QFileInfo(other.listFile).completeBaseName() + suffix);
    writeBytes(file, bytesOf(other.listFile));
    return file;
}

TEST_F(RefusedFile, ARefusedFileNamesItsLineAndLeavesTheEditorAsItWas) {
    const std::pair<FileKind, const char*> kinds[] = {
        {filekind::Memory, "memory"}, {filekind::Suppress, "suppress"}, {filekind::Antenna, "antenna"}, {filekind::Kfactor, "k-factor"}};
    const auto every = writeEveryKind(kinds, QDir(dir.path()));
    int refusals = 0;
    for (const auto& [kind, name] : kinds) {
        const QDir good(dir.filePath(name));
        ASSERT_TRUE(QDir().mkpath(good.path()));
        const GoodList list = writeGood(kind, good);
        takeMessages();
        QFile csv(list.csvFile);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');  // the last one empty
        QFile binary(list.listFile);
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
        const QByteArray listBytes = binary.readAll();
        const int first = int(lines.size()) - 1 - list.dataLines;  // index of data line 1

        struct Bad {
            const char* what;
            QString file;
            int line;  // the data line the message names; 0: no line
            // The library's reason the message gives after its class, where it gives one: any
            // of these texts.
            std::vector<const char*> reasons = {};
        };
        std::vector<Bad> bads;
        for (const auto& [what, dataLine] : {std::pair{"first", 1}, {"middle", (list.dataLines + 1) / 2}, {"last", list.dataLines}}) {
            // The line cut after its third field, as a row cut short.
            QList<QByteArray> cut = lines;
            cut[first + dataLine - 1] = cut[first + dataLine - 1].split(',').mid(0, 3).join(',') + "\r";
            const QString file = good.filePath(QStringLiteral("cut-%1.csv").arg(what));
            writeBytes(file, cut.join('\n'));
            bads.push_back({what, file, dataLine});
            // A number that is no number in the line's last number field.
            QList<QByteArray> word = lines;
            QList<QByteArray> fields = word[first + dataLine - 1].split(',');
            for (qsizetype i = fields.size() - 1; i >= 0; --i) {
                bool isNumber = false;
                fields[i].trimmed().toDouble(&isNumber);
                if (isNumber) {
                    fields[i] = fields[i].endsWith('\r') ? "1O\r" : "1O";
                    break;
                }
            }
            word[first + dataLine - 1] = fields.join(',');
            const QString wordFile = good.filePath(QStringLiteral("word-%1.csv").arg(what));
            writeBytes(wordFile, word.join('\n'));
            bads.push_back({"a letter in a number", wordFile, dataLine});
        }
        const QString shortCsv = good.filePath("short.csv");
        writeBytes(shortCsv, lines.mid(0, first + list.dataLines - 1).join('\n') + "\n");
        if (list.dataLines > 3) bads.push_back({"CSV cut short", shortCsv, 0});
        // Cut inside its last line: the line is cut short.
        const QByteArray whole = lines.join('\n');
        const QString cutInside = good.filePath("cut-inside.csv");
        writeBytes(cutInside, whole.left(whole.size() - 6));
        bads.push_back({"CSV cut inside its last line", cutInside, list.dataLines});
        // Refused at its header: no data line to name.
        const QList<std::pair<const char*, QByteArray>> heads = {
            {"CSV cut inside its first line", whole.left(11)},
            {"CSV cut inside its second line", whole.left(lines[0].size() + 5)},
            {"CSV whose first line has a wrong label", "Wrong" + whole.mid(whole.indexOf(','))},
            {"0-byte CSV", QByteArray()},
            {"CSV with LF line ends", QByteArray(whole).replace("\r\n", "\n")},
            {"garbage named .csv", QByteArray("\x01\x02garbage\xff\r\n\r\n\r\n")},
        };
        for (const auto& [what, bytes] : heads) {
            const QString file = good.filePath(QStringLiteral("head-%1.csv").arg(bads.size()));
            writeBytes(file, bytes);
            bads.push_back({what, file, 0});
        }
        const QString suffix = QFileInfo(list.listFile).suffix().prepend('.');
        for (const auto& [what, size] : {std::pair{"list file cut inside its header", qsizetype(11)},
                                         {"list file cut short", listBytes.size() / 2},
                                         {"list file missing its last byte", listBytes.size() - 1}}) {
            const QString file = good.filePath(QStringLiteral("short-%1").arg(size) + suffix);
            writeBytes(file, listBytes.left(size));
            bads.push_back({what, file, 0, {"Error reading from stream"}});
        }
        for (const auto& [other, otherList] : every) {
            if (other == kind) continue;
            // A kind that keeps its rows under the same member id meets them as values of another type.
            bads.push_back({"another kind's list file", renamedAs(otherList, suffix, good), 0,
                            {"File holds a list of another kind", "Unexpected type found in the source"}});
            bads.push_back({"another kind's CSV", otherList.csvFile, 0});
        }

        for (const bool changed : {false, true}) {
            for (const Bad& bad : bads) {
                SCOPED_TRACE(std::string(name) + ", " + bad.what + (changed ? ", with a change" : "") + ": " +
                             QFileInfo(bad.file).fileName().toStdString());
                run(kind, list.listFile, [&](ListEditorWindow* ed) {
                    if (changed) {
                        ed->TbDescr->setFocus();
                        QTest::keyClicks(ed->TbDescr, "x");
                        ASSERT_TRUE(EditorDataChanged);
                    }
                    const QString before = shownState(ed);
                    takeMessages();
                    // The question to save comes first for a changed list: No goes on to the file.
                    seam::scriptMessages({Press::No});
                    FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return bad.file; });
                    ed->BtOpen->click();
                    auto shown = messageTexts();
                    if (changed) {
                        ASSERT_FALSE(shown.empty());
                        EXPECT_THAT(shown.front(), Says("Data has changed. Save to file?"));
                        shown.erase(shown.begin());
                    }
                    ASSERT_EQ(shown.size(), 1u);
                    EXPECT_TRUE(shown[0].contains(QFileInfo(bad.file).fileName())) << shown[0].toStdString();
                    if (!bad.reasons.empty()) {
                        EXPECT_TRUE(std::any_of(bad.reasons.begin(), bad.reasons.end(),
                                                [&](const char* reason) { return shown[0].contains(reason); }))
                            << shown[0].toStdString();
                    }
                    if (bad.line > 0) {
                        EXPECT_THAT(shown[0], Says("Error in reading data line %s"));
                        EXPECT_TRUE(shown[0].contains(QStringLiteral("line %1").arg(bad.line)) &&
                                    !shown[0].contains(QStringLiteral("line %1").arg(bad.line) + "0"))
                            << shown[0].toStdString();
                    }
                    EXPECT_EQ(shownState(ed), before);
                    ++refusals;
                });
            }
        }
    }
    EXPECT_GT(refusals, 0);
}


// The example correction set of 764 bytes, as the library writes it.
QString writeSampleSet(const QString& file) {
    libs::AnsiText path(file);
    const auto sample = LUMIVO_BIND(Dorvane, AntCorrCreateSampleBin);
    EXPECT_TRUE(sample);
    if (sample) {
        EXPECT_EQ(sample(path.arg()), 0);
    }
    return file;
}

// A correction set file cut short anywhere is refused with a message naming it, and the set
// shown stays, with its caption and changed mark: inside the module block, at the end of the
// identification block, inside the first, a middle and the last block, without its end
// block and without only its last byte.
TEST_F(RefusedFile, ACorrectionSetCutShortIsRefusedAndTheShownSetStays) {
    const QString good = writeSampleSet(dir.filePath("Mast.bin"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 764);
    int refusals = 0;
    for (const bool changed : {false, true}) {
        for (const qsizetype size : {qsizetype(20), qsizetype(136), qsizetype(200), bytes.size() / 2, qsizetype(520),
                                     bytes.size() - 4, bytes.size() - 1}) {
            const QString cut = writeBytes(dir.filePath(QStringLiteral("Cut%1.bin").arg(size)), bytes.left(size));
            SCOPED_TRACE(QStringLiteral("%1 of %2 bytes%3").arg(size).arg(bytes.size()).arg(changed ? ", with a change" : "").toStdString());
            run(filekind::CorrectionSet, good, [&](ListEditorWindow* ed) {
                EXPECT_FALSE(ed->TbName->text().isEmpty());
                if (changed) {
                    ed->TbName->setFocus();
                    QTest::keyClicks(ed->TbName, "x");
                    ASSERT_TRUE(EditorDataChanged);
                }
                const QString before = shownState(ed);
                takeMessages();
                seam::scriptMessages({Press::No});
                FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return cut; });
                ed->BtOpen->click();
                auto shown = messageTexts();
                if (changed) {
                    ASSERT_FALSE(shown.empty());
                    EXPECT_THAT(shown.front(), Says("Data has changed. Save to file?"));
                    shown.erase(shown.begin());
                }
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_THAT(shown[0], Says("Undefined Error in reading file %s."));
                EXPECT_TRUE(shown[0].contains(QFileInfo(cut).fileName())) << shown[0].toStdString();
                EXPECT_EQ(shownState(ed), before);
                ++refusals;
            });
        }
    }
    EXPECT_EQ(refusals, 14);
}

// A file handed to the program from outside, with no editor open: File > Open in the main
// window, the command line, and Edit in an instrument file window on a file downloaded to the
// PC. A refused file opens no editor and gets one message that says what is wrong and names
// the file; the kind's good files open their editor without a message.
class RefusedFromOutside : public RefusedFile {
protected:
    void SetUp() override {
        RefusedFile::SetUp();
        RegisterFileWindows(&modEntryPoints());
        for (FileKind k : kKinds) RegisterEditor(k, edListEditor(k));
        RegisterEditors(&csvEntryPoints());
        window = std::make_unique<MfMain>();
        MnInit();
        window->MDIForm_Init();
        MenusDisabled = false;
    }
    void TearDown() override {
        for (FileKind k : kKinds) RegisterEditor(k, nullptr);
        RegisterEditors(nullptr);
        RegisterFileWindows(nullptr);
        window.reset();
        RefusedFile::TearDown();
    }
    static constexpr FileKind kKinds[] = {filekind::Memory, filekind::Suppress, filekind::Antenna, filekind::Kfactor,
                                          filekind::CorrectionSet};
    std::unique_ptr<MfMain> window;
};

TEST_F(RefusedFromOutside, ARefusedFileOpensNothingAndItsMessageNamesIt) {
    struct File {
        FileKind kind;
        const char* what;
        QString path;
        bool good;
    };
    std::vector<File> files;
    const std::pair<FileKind, const char*> kinds[] = {
        {filekind::Memory, "memory"}, {filekind::Suppress, "suppress"}, {filekind::Antenna, "antenna"}, {filekind::Kfactor, "k-factor"}};
    const auto every = writeEveryKind(kinds, QDir(dir.path()));
    for (const auto& [kind, name] : kinds) {
        const QDir folder(dir.filePath(name));
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        const GoodList list = writeGood(kind, folder);
        files.push_back({kind, "good list file", list.listFile, true});
        files.push_back({kind, "good CSV", list.csvFile, true});
        QFile csv(list.csvFile);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QByteArray whole = csv.readAll();
        QFile binary(list.listFile);
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
        const QByteArray listBytes = binary.readAll();
        const QByteArray firstLine = whole.left(whole.indexOf("\r\n"));
        const std::pair<const char*, QByteArray> bads[] = {
            {"CSV cut inside its first line", whole.left(11)},
            {"CSV cut inside its second line", whole.left(firstLine.size() + 6)},
            {"CSV whose first line has a wrong label", "Wrong" + whole.mid(whole.indexOf(','))},
            {"0-byte CSV", QByteArray()},
            {"CSV with LF line ends", QByteArray(whole).replace("\r\n", "\n")},
            {"garbage named .csv", QByteArray("\x01\x02garbage\xff\r\n\r\n\r\n")},
            {"CSV cut inside its last line", whole.left(whole.size() - 6)},
        };
        int n = 0;
        for (const auto& [what, bytes] : bads)
            files.push_back({kind, what, writeBytes(folder.filePath(QStringLiteral("Bad %1.csv").arg(++n)), bytes), false});
        const QString suffix = QFileInfo(list.listFile).suffix().prepend('.');
        for (const auto& [what, size] : {std::pair{"list file cut inside its header", qsizetype(11)},
                                         {"list file cut short", listBytes.size() / 2},
                                         {"list file missing its last byte", listBytes.size() - 1}})
            files.push_back({kind, what, writeBytes(folder.filePath(QStringLiteral("Bad %1").arg(++n) + suffix), listBytes.left(size)), false});
        for (const auto& [other, otherList] : every)
            if (other != kind) files.push_back({kind, "another kind's list file", renamedAs(otherList, suffix, folder), false});
    }
    const QString set = writeSampleSet(dir.filePath("Mast.bin"));
    files.push_back({filekind::CorrectionSet, "good correction set", set, true});
    QFile setFile(set);
    ASSERT_TRUE(setFile.open(QIODevice::ReadOnly));
    const QByteArray setBytes = setFile.readAll();
    for (const qsizetype size : {setBytes.size() / 2, setBytes.size() - 1})
        files.push_back({filekind::CorrectionSet, "correction set cut short",
                         writeBytes(dir.filePath(QStringLiteral("Cut%1.bin").arg(size)), setBytes.left(size)), false});

    const std::pair<const char*, std::function<void(const File&)>> roads[] = {
        {"File > Open",
         [&](const File& f) {
             FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return f.path; });
             window->action("MnFileOpen")->trigger();
         }},
        {"the command line",
         [&](const File& f) {
             QString commandLine = f.path;
             PrjOpenCommandLineFile(commandLine);
         }},
        {"Edit in the instrument file window",
         [&](const File& f) {
             EdSetEditorKind(f.kind);
             CgOpenEditor(f.path, nullptr);
         }},
    };
    int checked = 0;
    for (const auto& [road, open] : roads) {
        for (const File& f : files) {
            const QString name = QFileInfo(f.path).fileName();
            SCOPED_TRACE(std::string(road) + ", " + f.what + ": " + name.toStdString());
            bool shown = false;
            seam::setDialogResponder([&](QDialog* d) {
                auto* ed = qobject_cast<ListEditorWindow*>(d);
                if (!ed) return;
                shown = true;
                // A file read whole opens as it is: nothing to save.
                EXPECT_FALSE(EditorDataChanged);
                seam::scriptMessages({Press::No});
                ed->BtClose->click();
            });
            takeMessages();
            open(f);
            seam::setDialogResponder({});
            const auto messages = messageTexts();
            EXPECT_TRUE(EditorFilePath.isEmpty());
            if (f.good) {
                EXPECT_TRUE(shown);
                EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
            } else {
                EXPECT_FALSE(shown);
                // One message: what is wrong first, then the file's name.
                EXPECT_EQ(messages.size(), 1u);
                for (const QString& m : messages) {
                    EXPECT_TRUE(m.contains(name)) << m.toStdString();
                    EXPECT_FALSE(m.startsWith(name) || m.startsWith("Could not open file")) << m.toStdString();
                }
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3 * int(files.size()));
}

}  // namespace
