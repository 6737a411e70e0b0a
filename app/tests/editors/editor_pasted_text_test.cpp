// What a user pastes into the editors' fields through the clipboard, offscreen with real keys:
// every text field of the five editors and the memory entry dialog takes a hostile text (line
// breaks, tabs, control characters, a NUL, CSV delimiters, characters outside the files' code
// page), the list is saved in each of its file forms, and a fresh editor opened on each file
// shows what the editor showed, or the field or the save said no. A number pasted with
// blanks, tabs or line breaks at its ends is taken as the number, also under German settings.
#include "editors/antenna_editor.h"
#include "editors/correction_set_editor.h"
#include "editors/kfactor_editor.h"
#include "editors/memory_editor.h"
#include "editors/memory_entry_dialog.h"
#include "editors/memory_list_model.h"
#include "editors/suppress_editor.h"
#include "editors/suppress_list_model.h"
#include "editors/antenna_list_model.h"
#include "instrument/list_names.h"
#include "screens/window_table.h"
#include "comma_locale.h"
#include "editor_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cctype>
#include <functional>
#include <memory>
#include <tuple>

namespace {

using seam::Press;

// A field of an editor: where it is, on a list of the kind that the fixture gives.
struct PasteField {
    FileKind kind;
    const char* name;
    std::function<QLineEdit*(ListEditorWindow*)> box;
    bool inEntryDialog = false;  // the memory entry dialog's, opened by Edit on memory 0
};

QLineEdit* gridCell(PagedGrid* grid, int row, int column) {
    grid->setCellFocus(row, column);
    return grid->editCell(row - grid->topRow(), column);
}

template <class Ed> Ed* as(ListEditorWindow* ed) { return static_cast<Ed*>(ed); }

const PasteField kTextFields[] = {
    {filekind::Memory, "memory name", [](ListEditorWindow* ed) { return ed->TbName; }},
    {filekind::Memory, "memory description", [](ListEditorWindow* ed) { return ed->TbDescr; }},
    {filekind::Memory, "memory 0 description cell",
     [](ListEditorWindow* ed) { return gridCell(as<FmEditorMemory>(ed)->grid(), 0, FmEditorMemory::ColDescription); }},
    {filekind::Memory, "entry dialog description", nullptr, true},
    {filekind::Suppress, "suppress name", [](ListEditorWindow* ed) { return ed->TbName; }},
    {filekind::Suppress, "suppress description", [](ListEditorWindow* ed) { return ed->TbDescr; }},
    {filekind::Suppress, "suppress row 0 description cell",
     [](ListEditorWindow* ed) { return gridCell(as<FmEditorSuppress>(ed)->grid(), 0, FmEditorSuppress::ColDescription); }},
    {filekind::Antenna, "antenna list name", [](ListEditorWindow* ed) { return ed->TbName; }},
    {filekind::Antenna, "antenna list description", [](ListEditorWindow* ed) { return ed->TbDescr; }},
    {filekind::Antenna, "antenna 1 name cell",
     [](ListEditorWindow* ed) { return gridCell(as<FmEditorAntenna>(ed)->grid(), 0, FmEditorAntenna::ColName); }},
    {filekind::Antenna, "antenna 1 name property",
     [](ListEditorWindow* ed) {
         as<FmEditorAntenna>(ed)->grid()->setCellFocus(0, FmEditorAntenna::ColName);
         return as<FmEditorAntenna>(ed)->TbAntennaName;
     }},
    {filekind::Kfactor, "k-factor name", [](ListEditorWindow* ed) { return ed->TbName; }},
    {filekind::Kfactor, "k-factor description", [](ListEditorWindow* ed) { return ed->TbDescr; }},
    {filekind::CorrectionSet, "correction set name", [](ListEditorWindow* ed) { return ed->TbName; }},
    {filekind::CorrectionSet, "antenna name", [](ListEditorWindow* ed) { return as<FmEditorCorrectionSet>(ed)->TbAntName; }},
    {filekind::CorrectionSet, "manufacturer name",
     [](ListEditorWindow* ed) { return as<FmEditorCorrectionSet>(ed)->TbManufacturerName; }},
};

// Texts no list file holds as they are, each within the fields' 32 characters.
const QString kHostileTexts[] = {
    QStringLiteral("ab\ncd"),
    QStringLiteral("ef\r\ngh\ti"),
    QString::fromUtf16(u"n\0u\x01l\x7f\x85z", 8),
    QString::fromUtf16(u"\u03a9\u20ac\u00fc\U0001F600x"),
    QStringLiteral("a,b;c\"d'e"),
    QStringLiteral(" Longer than any name the set holds "),
};

bool holdsControl(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)) return true;
    return false;
}

// Characters Windows-1252 holds.
bool inCodePage(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0xff && !QStringView(u"\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u017d"
                                                 u"\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u017e\u0178")
                                          .contains(c))
            return false;
    return true;
}

class PastedText : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        WinInitTable();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath("fixture")));
    }
    void TearDown() override {
        seam::setDialogResponder({});
        EditorFilePath.clear();
        EditorTest::TearDown();
    }
    // Opens the editor of the kind on path; script runs while it is shown, entry while the
    // memory entry dialog is. A window left open closes without saving.
    void run(FileKind kind, const QString& path, const std::function<void(ListEditorWindow*)>& script,
             const std::function<void(fmEditorMemoryListProp*)>& entry = {}) {
        const auto onEntry = entry ? entry : [](fmEditorMemoryListProp*) {};
        EXPECT_TRUE(RunShownEditor(kind, path, script, onEntry)) << "the editor did not show";
    }

    // A valid list of the kind to start from: one used row where the kind has rows.
    QString fixture(FileKind kind) {
        EdSetEditorKind(kind);
        QDir(dir.filePath("fixture")).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(dir.filePath("fixture")));
        switch (kind) {
        case filekind::Memory: {
            MemoryListModel m;
            EXPECT_TRUE(m.Clear());
            m.Name = "Mem";
            m.Items[0].Used = true;
            m.Items[0].Frequency = 1e8;
            m.Items[0].Bandwidth = 8;
            m.Items[0].Description = "Tower";
            const QString f = dir.filePath("fixture/Mem.memlst");
            EXPECT_TRUE(m.WriteFile(f));
            return f;
        }
        case filekind::Suppress: {
            SuppressListModel m;
            m.Name = "Sup";
            m.Items[0].Used = -1;
            m.Items[0].StartFrequency = 1e8;
            m.Items[0].StopFrequency = 2e8;
            m.Items[0].Description = "Taxi";
            const QString f = dir.filePath("fixture/Sup.suplst");
            EXPECT_TRUE(m.WriteSuppressListFile(f));
            return f;
        }
        case filekind::Antenna: {
            AntennaListModel m;
            m.Name = "Roof";
            m.Antennas[0].Used = true;
            m.Antennas[0].Name = "Ant 1";
            m.Antennas[0].StartFrequency = 1e6;
            m.Antennas[0].StopFrequency = 2e6;
            const QString f = dir.filePath("fixture/Roof.antlst");
            EXPECT_TRUE(m.WriteAntennaNKFile(f));
            return f;
        }
        case filekind::Kfactor:
            return writeBytes(dir.filePath("fixture/ANT1.csv"),
                              "K-Factor Table Name,ANT1\r\nDescription,Test\r\n1, 20000000, 11,-1.25\r\n2, 30000000, 10.5, 12\r\n");
        default: return QString();  // a new correction set
        }
    }

    QTemporaryDir dir;
};

// Pastes text into the field: the whole text replaced, as Ctrl+A, Ctrl+V.
void paste(QLineEdit* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Each text field of the five editors and the memory entry dialog, a test of its own.
class PastedTextField : public PastedText, public ::testing::WithParamInterface<PasteField> {};

TEST_P(PastedTextField, KeepsOnlyWhatItsFilesHoldAndEveryFileReadsBack) {
    const PasteField& field = GetParam();
    int written = 0;
    for (const QString& hostile : kHostileTexts) {
        SCOPED_TRACE(std::string(field.name) + " <- " + hostile.toUtf8().toPercentEncoding().toStdString());
        const QString start = fixture(field.kind);
        takeMessages();
        QString shown;
        bool said = false, fieldSaid = false;
        QStringList files;
        // Which field of a fresh editor on a saved file to read.
        auto fieldOf = [&](ListEditorWindow* ed) -> QLineEdit* { return field.box ? field.box(ed) : nullptr; };
        run(field.kind, start, [&](ListEditorWindow* ed) {
            if (field.kind == filekind::CorrectionSet) {
                // A set saves with a name and an antenna name.
                auto* set = as<FmEditorCorrectionSet>(ed);
                if (field.box(ed) != ed->TbName) ed->TbName->setText("CsHostile");
                if (field.box(ed) != set->TbAntName) set->TbAntName->setText("Loop");
            }
            if (field.inEntryDialog) {
                as<FmEditorMemory>(ed)->grid()->setCellFocus(0, FmEditorMemory::ColFrequency);
                seam::scriptMessages({});
                ed->findChild<QPushButton*>(QStringLiteral("BtEdit"))->click();
            } else {
                QLineEdit* box = field.box(ed);
                paste(box, hostile);
                shown = box->text();
                QTest::keyClick(box, Qt::Key_Tab);
            }
            if (!takeMessages().empty()) fieldSaid = true;
            said = fieldSaid;
            const int forms = ed->CbExt->count();
            for (int form = 0; form < forms; ++form) {
                ed->CbExt->setCurrentIndex(form);
                const QString folder = dir.filePath(QStringLiteral("saved%1").arg(form));
                QDir(folder).removeRecursively();
                ASSERT_TRUE(QDir().mkpath(folder));
                seam::scriptFolders({folder});
                ed->BtSave->click();
                if (!takeMessages().empty()) said = true;
                // A save refused before it asked leaves the folder unasked.
                seam::scriptFolders({QStringLiteral("end of the unasked")});
                for (QString unasked; seam::takeFolder(unasked) && unasked != QLatin1String("end of the unasked");) {}
                const QStringList made = QDir(folder).entryList(QDir::Files);
                EXPECT_LE(made.size(), 1);
                if (!made.isEmpty()) files << QDir(folder).filePath(made.front());
            }
            // What the editor shows once saved (a name loses the blanks at its ends).
            if (!field.inEntryDialog) {
                shown = field.box(ed)->text();
            }
        }, [&](fmEditorMemoryListProp* entry) {
            paste(entry->TbDescription, hostile);
            shown = entry->TbDescription->text();
            QTest::keyClick(entry->TbDescription, Qt::Key_Tab);
            if (!takeMessages().empty()) fieldSaid = true;
            entry->BtOk->click();
            if (entry->isVisible()) {
                fieldSaid = true;
                entry->BtCancel->click();
            }
        });
        EXPECT_FALSE(holdsControl(shown)) << shown.toStdString();
        EXPECT_TRUE(inCodePage(shown)) << shown.toStdString();
        // A field kept the text, or the field or the save said why not.
        EXPECT_TRUE(!files.isEmpty() || said);
        for (const QString& file : files) {
            SCOPED_TRACE(file.toStdString());
            QString back;
            bool read = false;
            run(field.kind, file, [&](ListEditorWindow* ed) {
                read = true;
                if (field.inEntryDialog) {
                    as<FmEditorMemory>(ed)->grid()->setCellFocus(0, FmEditorMemory::ColFrequency);
                    ed->findChild<QPushButton*>(QStringLiteral("BtEdit"))->click();
                } else {
                    back = fieldOf(ed)->text();
                }
            }, [&](fmEditorMemoryListProp* entry) { back = entry->TbDescription->text(); });
            EXPECT_TRUE(read);
            // A text the field refused is not the list's: the file holds the list's own.
            if (!fieldSaid) {
                EXPECT_EQ(back, shown);
            }
            EXPECT_TRUE(takeMessages().empty());
            ++written;
        }
    }
    // The field's files were written and read back: the table tried that outcome.
    EXPECT_GT(written, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryTextField, PastedTextField, ::testing::ValuesIn(kTextFields),
                         [](const ::testing::TestParamInfo<PasteField>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// A number copied from a spreadsheet cell or a line of text, pasted into every kind of number
// field: the blanks, tabs and line breaks at its ends go, the field takes the number on
// leaving without a word, and the list file saved opens again with it.
TEST_F(PastedText, ANumberPastedWithBlanksAndLineBreaksAtItsEndsIsTaken) {
    const PasteField numberFields[] = {
        {filekind::Memory, "memory 0 frequency cell",
         [](ListEditorWindow* ed) { return gridCell(as<FmEditorMemory>(ed)->grid(), 0, FmEditorMemory::ColFrequency); }},
        {filekind::Memory, "entry dialog frequency", nullptr, true},
        {filekind::Suppress, "suppress row 0 stop cell",
         [](ListEditorWindow* ed) { return gridCell(as<FmEditorSuppress>(ed)->grid(), 0, FmEditorSuppress::ColStop); }},
        {filekind::Antenna, "antenna 1 stop",
         [](ListEditorWindow* ed) {
             as<FmEditorAntenna>(ed)->grid()->setCellFocus(0, FmEditorAntenna::ColName);
             return as<FmEditorAntenna>(ed)->TbStopFreq;
         }},
        {filekind::Antenna, "antenna 1 offset",
         [](ListEditorWindow* ed) {
             as<FmEditorAntenna>(ed)->grid()->setCellFocus(0, FmEditorAntenna::ColName);
             return as<FmEditorAntenna>(ed)->TbFreqOffset;
         }},
        {filekind::Kfactor, "k-factor row 1 passive dB cell",
         [](ListEditorWindow* ed) { return gridCell(as<FmEditorKfactor>(ed)->grid(), 0, FmEditorKfactor::ColPassive); }},
        {filekind::CorrectionSet, "correction set k-factor row 1 passive dB cell",
         [](ListEditorWindow* ed) {
             PagedGrid* g = as<FmEditorCorrectionSet>(ed)->grid(FmEditorCorrectionSet::KFactor).Grid;
             // A set keeps whole rows, two at least: the other cells are typed first.
             for (auto [row, column, text] : {std::tuple{0, 1, "300"}, {0, 3, "1"}, {1, 1, "400"}, {1, 2, "2"}, {1, 3, "1"}})
                 QTest::keyClicks(gridCell(g, row, column), QString::fromLatin1(text));
             return gridCell(g, 0, 2);
         }},
    };
    for (const bool german : {false, true}) {
        std::unique_ptr<CommaLocale> comma;
        if (german) {
            comma = std::make_unique<CommaLocale>();
            ASSERT_TRUE(comma->inForce());
        }
        for (const PasteField& field : numberFields) {
            // A frequency in MHz, a correction in dB within its limits.
            QString number = QString::fromLatin1(QByteArrayView(field.name).contains("dB") ? "12.5" : "433.5");
            if (german) number.replace(QLatin1Char('.'), QLatin1Char(','));
            for (const QString& pasted : {number + "\n", "\t" + number + "\r\n", " " + number + " \t\r\n"}) {
                SCOPED_TRACE(std::string(german ? "de_DE " : "") + field.name + " <- " +
                             pasted.toUtf8().toPercentEncoding().toStdString());
                const QString start = fixture(field.kind);
                takeMessages();
                QString taken, back;
                const QString folder = dir.filePath(QStringLiteral("numbers"));
                QDir(folder).removeRecursively();
                ASSERT_TRUE(QDir().mkpath(folder));
                auto enter = [&](QLineEdit* box) {
                    paste(box, pasted);
                    EXPECT_EQ(box->text().trimmed(), number);
                    QTest::keyClick(box, Qt::Key_Tab);
                    EXPECT_TRUE(takeMessages().empty());
                    taken = box->text();
                };
                run(field.kind, start, [&](ListEditorWindow* ed) {
                    if (field.kind == filekind::CorrectionSet) {
                        ed->TbName->setText("CsNumber");
                        as<FmEditorCorrectionSet>(ed)->TbAntName->setText("Loop");
                    }
                    if (field.inEntryDialog) {
                        as<FmEditorMemory>(ed)->grid()->setCellFocus(0, FmEditorMemory::ColDescription);
                        ed->findChild<QPushButton*>(QStringLiteral("BtEdit"))->click();
                    } else {
                        enter(field.box(ed));
                    }
                    ed->CbExt->setCurrentIndex(0);
                    seam::scriptFolders({folder});
                    ed->BtSave->click();
                    EXPECT_THAT(messageTexts(), ::testing::IsEmpty());
                }, [&](fmEditorMemoryListProp* entry) {
                    enter(entry->TbFrequency);
                    entry->BtOk->click();
                });
                EXPECT_TRUE(taken.contains(number)) << taken.toStdString();
                const QStringList made = QDir(folder).entryList(QDir::Files);
                ASSERT_EQ(made.size(), 1);
                run(field.kind, QDir(folder).filePath(made.front()), [&](ListEditorWindow* ed) {
                    if (field.inEntryDialog) {
                        as<FmEditorMemory>(ed)->grid()->setCellFocus(0, FmEditorMemory::ColDescription);
                        ed->findChild<QPushButton*>(QStringLiteral("BtEdit"))->click();
                    } else {
                        back = field.box(ed)->text();
                    }
                }, [&](fmEditorMemoryListProp* entry) { back = entry->TbFrequency->text(); });
                EXPECT_EQ(back, taken);
            }
        }
    }
}

}  // namespace
