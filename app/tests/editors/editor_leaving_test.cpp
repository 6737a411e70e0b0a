// Every road out of a typed field, in every editor window, offscreen with real keys, wheel
// turns and clicks: Tab, Shift+Tab, a click on Save, the wheel, the scroll bar, another page,
// a menu and F1 each leave the typed value in the file Save writes, byte for byte the file of
// a value taken by Enter. Beside it a command on the row while help is active, a failed Open
// of a correction set and an antenna list whose CSV header is refused.
#include "editors/antenna_editor.h"
#include "editors/correction_set_editor.h"
#include "editors/kfactor_editor.h"
#include "editors/memory_editor.h"
#include "editors/memory_entry_dialog.h"
#include "editors/memory_list_model.h"
#include "editors/paged_grid.h"
#include "editors/suppress_editor.h"
#include "instrument/list_names.h"
#include "screens/window_table.h"
#include "shell/file_menu.h"
#include "shell/library_bindings.h"
#include "editor_test_support.h"
#include "grid_gestures.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <map>
#include <memory>

namespace {

using seam::Press;

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

// Replaces a line edit's text by typing, as a user who selects it all first.
void typeOver(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
}

QByteArray csv(std::initializer_list<QByteArray> lines) {
    QByteArray out;
    for (const QByteArray& l : lines) out += l + "\r\n";
    return out;
}

enum class Road { Enter, Tab, ShiftTab, SaveClick, Wheel, ScrollBar, PageTab, Menu, F1 };

const std::pair<Road, const char*> kRoads[] = {
    {Road::Tab, "Tab"},         {Road::ShiftTab, "Shift+Tab"}, {Road::SaveClick, "click on Save"},
    {Road::Wheel, "wheel"},     {Road::ScrollBar, "scroll bar"}, {Road::PageTab, "page tab"},
    {Road::Menu, "menu"},       {Road::F1, "F1"},
};

// One editor window: the list it opens, the field typed into and what is typed.
struct LeavingCase {
    const char* name;
    void (*show)(const QString& path);
    const char* window;
    QString (*prepare)(const QString& folder);  // writes the list the editor opens
    QLineEdit* (*field)(QDialog* d);             // the typed field, focused
    const char* typed;
    PagedGrid* (*grid)(QDialog* d);              // the grid that pages
    const char* savedAs;                         // the file Save writes
    QByteArray written;                          // a line the file must hold ("" for a binary file)
};

template <class Form>
Form* as(QDialog* d) {
    return qobject_cast<Form*>(d);
}

QString writeList(const QString& folder, const char* name, const QByteArray& bytes) {
    const QString file = QDir(folder).filePath(QLatin1String(name));
    writeBytes(file, bytes);
    return file;
}

const LeavingCase kCases[] = {
    {"memory", OpenEditor<filekind::Memory>, "FmEditorMemory",
     [](const QString& folder) {
         MemoryListModel m;
         m.Clear();
         m.Name = "Mem";
         m.Items[0].Used = true;
         m.Items[0].Frequency = 100e6;
         const QString file = QDir(folder).filePath("Mem.csv");
         m.WriteFile(file);
         return file;
     },
     [](QDialog* d) {
         PagedGrid* g = as<FmEditorMemory>(d)->grid();
         g->setCellFocus(1, FmEditorMemory::ColFrequency);
         return g->editCell(1, FmEditorMemory::ColFrequency);
     },
     "145.5", [](QDialog* d) { return as<FmEditorMemory>(d)->grid(); }, "Mem.csv", "145500000"},
    {"suppress", OpenEditor<filekind::Suppress>, "FmEditorSuppress",
     [](const QString& folder) {
         return writeList(folder, "Sup.csv",
                          csv({"Suppress List Name,Sup", "Description,HF", "0,On, 10000000, 20000000,a",
                               "1,Off, 30000000, 40000000,b"}));
     },
     [](QDialog* d) {
         PagedGrid* g = as<FmEditorSuppress>(d)->grid();
         g->setCellFocus(0, FmEditorSuppress::ColStop);
         return g->editCell(0, FmEditorSuppress::ColStop);
     },
     "25", [](QDialog* d) { return as<FmEditorSuppress>(d)->grid(); }, "Sup.csv", "\r\n0,On, 10000000, 25000000,a\r\n"},
    {"k-factor", OpenEditor<filekind::Kfactor>, "FmEditorKfactor",
     [](const QString& folder) {
         QByteArray bytes = csv({"K-Factor Table Name,K25", "Description,Test"});
         for (int i = 1; i <= 25; ++i) bytes += QByteArray::number(i) + ", " + QByteArray::number(i * 10) + "000000, 1, 2\r\n";
         return writeList(folder, "K25.csv", bytes);
     },
     [](QDialog* d) {
         // The page's last cell: Tab goes on to the buttons.
         PagedGrid* g = as<FmEditorKfactor>(d)->grid();
         g->setCellFocus(19, FmEditorKfactor::ColActive);
         return g->editCell(19, FmEditorKfactor::ColActive);
     },
     "9", [](QDialog* d) { return as<FmEditorKfactor>(d)->grid(); }, "K25.csv", "\r\n20, 200000000, 1, 9\r\n"},
    {"antenna", OpenEditor<filekind::Antenna>, "FmEditorAntenna",
     [](const QString& folder) {
         QByteArray bytes = csv({"Antenna List Name,Ants", "Description,Roof"});
         for (int i = 1; i <= 30; ++i)
             bytes += QByteArray::number(i) + ",Off,A" + QByteArray::number(i) + ", " + QByteArray::number(i) +
                      "000000, " + QByteArray::number(i) + "500000, 0,00,00,,0, 0,\r\n";
         return writeList(folder, "Ants.csv", bytes);
     },
     [](QDialog* d) {
         // Antenna 3 chosen in the grid, its stop frequency typed into the property panel.
         auto* ed = as<FmEditorAntenna>(d);
         ed->grid()->setCellFocus(2, FmEditorAntenna::ColName);
         click(ed->TbStopFreq);
         return ed->TbStopFreq;
     },
     "2500", [](QDialog* d) { return as<FmEditorAntenna>(d)->grid(); }, "Ants.csv",
     "\r\n3,Off,A3, 3000000, 2500000000, 0,00,00,,0, 0,\r\n"},
    {"correction set", OpenEditor<filekind::CorrectionSet>, "FmEditorCorrectionSet",
     [](const QString& folder) {
         const QString file = QDir(folder).filePath("Sample.bin");
         libs::AnsiText path(file);
         const auto sample = LUMIVO_BIND(Dorvane, AntCorrCreateSampleBin);
         if (sample) sample(path.arg());
         return file;
     },
     [](QDialog* d) {
         // A new k-factor row on the page's last line, left from its last cell.
         auto* ed = as<FmEditorCorrectionSet>(d);
         QApplication::setActiveWindow(d);  // a message box may have taken it
         const int row = 19;
         EXPECT_LT(ed->table(FmEditorCorrectionSet::KFactor).RowCount, row);
         const char* texts[] = {"99999", "1"};
         for (int c = 0; c < 2; ++c) {
             ed->FocusCell(FmEditorCorrectionSet::KFactor, c, row);
             QTest::keyClicks(QApplication::focusWidget(), texts[c]);
         }
         ed->FocusCell(FmEditorCorrectionSet::KFactor, 2, row);
         return qobject_cast<QLineEdit*>(QApplication::focusWidget());
     },
     "2", [](QDialog* d) { return as<FmEditorCorrectionSet>(d)->grid(FmEditorCorrectionSet::KFactor).Grid; },
     "Sample.bin", ""},
};

class EditorLeaving : public EditorTest {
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
        WinInitTable();
        EditorTest::TearDown();
    }

    // Opens the editor on path; script runs while it is shown; closed without saving after.
    // Windows the script opened (help, a stand-in for it) are closed with it.
    bool run(const LeavingCase& c, const QString& path, const std::function<void(QDialog*)>& script) {
        bool opened = false;
        // Each ride starts with no answers left over from the one before.
        seam::deactivate();
        seam::activate();
        const QWidgetList before = QApplication::topLevelWidgets();
        seam::setDialogResponder([&](QDialog* d) {
            // The memory entry dialog that Edit opens: what it shows, then cancelled.
            if (auto* entry = qobject_cast<fmEditorMemoryListProp*>(d)) {
                entryFrequency = entry->TbFrequency->text();
                DlgUnload(entry, 1);
                return;
            }
            if (d->objectName() != QLatin1String(c.window)) return;
            QApplication::setActiveWindow(d);
            opened = true;
            script(d);
            if (d->isVisible()) {
                takeMessages();
                seam::scriptMessages({Press::No});
                d->findChild<QPushButton*>(QStringLiteral("BtClose"))->click();
            }
        });
        c.show(path);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible()) w->close();
        return opened;
    }

    // Types into the case's field, leaves it by the road, pages away and back where the road
    // allows, and saves with a click into folder; the messages shown on the way.
    // A command given, it acts after the road and before Save.
    std::vector<int> travel(const LeavingCase& c, Road road, QDialog* d, const QString& folder,
                            const std::function<void(QDialog*, QLineEdit*)>& command = {}) {
        QLineEdit* field = c.field(d);
        EXPECT_EQ(QApplication::focusWidget(), field);
        typeOver(field, c.typed);
        PagedGrid* g = c.grid(d);
        bool pages = true;
        std::unique_ptr<QWidget> other;
        switch (road) {
        case Road::Enter:
            QTest::keyClick(field, Qt::Key_Return);
            pages = false;
            break;
        case Road::Tab: QTest::keyClick(field, Qt::Key_Tab); break;
        case Road::ShiftTab: QTest::keyClick(field, Qt::Key_Tab, Qt::ShiftModifier); break;
        case Road::SaveClick: pages = false; break;
        case Road::Wheel: break;
        case Road::ScrollBar:
            clickTrack(g->scrollBar(), true);
            clickTrack(g->scrollBar(), false);
            pages = false;
            break;
        case Road::PageTab: {
            QTabBar* tabs = d->findChild<QTabWidget*>()->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
            break;
        }
        case Road::Menu: {
            QMenu menu(d);
            menu.addAction(QStringLiteral("Paste"));
            menu.popup(field->mapToGlobal(field->rect().center()));
            QTest::keyClick(&menu, Qt::Key_Escape);
            break;
        }
        case Road::F1:
            // Help takes the activation (a stand-in where no help window opens); the click
            // on Save then reaches an inactive editor.
            QTest::keyClick(field, Qt::Key_F1);
            other = std::make_unique<QWidget>();
            other->show();
            QApplication::setActiveWindow(other.get());
            takeMessages();
            pages = false;
            break;
        }
        if (pages) {
            turnWheel(g, -1);
            turnWheel(g, 1);
        }
        if (command) command(d, field);
        std::vector<int> shown = messageIds();
        seam::scriptFolders({folder});
        auto* save = d->findChild<QPushButton*>(QStringLiteral("BtSave"));
        click(save);
        for (int id : messageIds()) shown.push_back(id);
        if (other) other->close();
        QApplication::setActiveWindow(d);
        return shown;
    }

    QTemporaryDir dir;
    QString entryFrequency;  // shown by the last memory entry dialog
};

// The roads × editors table: each road's file equals, byte for byte, the file saved after
// Enter took the value, and that file holds the typed value.
TEST_F(EditorLeaving, ATypedValueReachesTheFileWhicheverWayItsFieldIsLeft) {
    for (const LeavingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString list = c.prepare(dir.path());
        ASSERT_TRUE(QFile::exists(list));
        const QByteArray original = bytesOf(list);
        std::map<Road, QByteArray> saved;
        auto ride = [&](Road road, const char* roadName) {
            SCOPED_TRACE(roadName);
            const QString folder = dir.filePath(QStringLiteral("%1-%2").arg(c.name).arg(int(road)));
            ASSERT_TRUE(QDir().mkpath(folder));
            EXPECT_TRUE(run(c, list, [&](QDialog* d) {
                const std::vector<int> shown = travel(c, road, d, folder);
                EXPECT_TRUE(shown.empty()) << shown.size() << " messages, the first " << (shown.empty() ? 0 : shown[0]);
                EXPECT_FALSE(EditorDataChanged);
            }));
            saved[road] = bytesOf(QDir(folder).filePath(QLatin1String(c.savedAs)));
        };
        ride(Road::Enter, "Enter");
        const QByteArray& want = saved[Road::Enter];
        ASSERT_FALSE(want.isEmpty());
        EXPECT_NE(want, original);
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(want.contains(c.written)) << want.toStdString();
        }
        for (auto [road, roadName] : kRoads) {
            if (road == Road::PageTab && QLatin1String(c.window) != QLatin1String("FmEditorCorrectionSet")) continue;
            ride(road, roadName);
            EXPECT_EQ(saved[road], want) << roadName;
        }
    }
}

// A command on the row takes what the focused cell shows, also while help is the active
// window and the click reaches an inactive editor: Edit hands the typed frequency to the
// entry dialog, a double click does the same, Sort sorts it in; Save then writes the file of
// a value taken by Enter.
TEST_F(EditorLeaving, ACommandOnTheRowWhileHelpIsActiveTakesTheTypedValue) {
    struct Command {
        int editor;  // in kCases
        const char* name;
        const char* button;  // nullptr: a double click on the typed cell
        bool entryDialog;
    };
    const Command commands[] = {
        {0, "memory Edit", "BtEdit", true},     {0, "memory double click", nullptr, true},
        {0, "memory Sort", "BtSort", false},    {1, "suppress Sort", "BtSort", false},
        {2, "k-factor Sort", "BtSort", false},  {4, "correction set Sort", "KT_BtSort", false},
    };
    std::map<int, QByteArray> reference;
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const LeavingCase& c = kCases[size_t(command.editor)];
        const QString list = c.prepare(dir.path());
        auto save = [&](const QString& folderName, Road road, const std::function<void(QDialog*, QLineEdit*)>& act) {
            const QString folder = dir.filePath(folderName);
            EXPECT_TRUE(QDir().mkpath(folder));
            EXPECT_TRUE(run(c, list, [&](QDialog* d) {
                const std::vector<int> shown = travel(c, road, d, folder, act);
                EXPECT_TRUE(shown.empty()) << shown.size() << " messages, the first " << (shown.empty() ? 0 : shown[0]);
            }));
            return bytesOf(QDir(folder).filePath(QLatin1String(c.savedAs)));
        };
        if (!reference.count(command.editor))
            reference[command.editor] = save(QStringLiteral("reference-%1").arg(command.editor), Road::Enter, {});
        entryFrequency.clear();
        const QByteArray saved = save(QString::fromLatin1(command.name), Road::F1, [&](QDialog* d, QLineEdit* field) {
            if (command.button) {
                click(d->findChild<QPushButton*>(QLatin1String(command.button)));
            } else {
                QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
            }
        });
        if (command.entryDialog) {
            EXPECT_EQ(entryFrequency, "145.500000");
        }
        ASSERT_FALSE(reference[command.editor].isEmpty());
        EXPECT_EQ(saved, reference[command.editor]);
    }
}

// A set that cannot be opened keeps the shown set's caption, name and changes: Close asks,
// and Save writes the edited set byte for byte as without the failed Open.
TEST_F(EditorLeaving, AFailedCorrectionSetOpenKeepsWhatIsShown) {
    const LeavingCase& c = kCases[4];
    const QString sample = c.prepare(dir.path());
    const QString broken = dir.filePath("Broken.bin");
    writeBytes(broken, "Memory List Name,ANT1\r\n1, 3, 1, 1\r\n");
    std::map<bool, QByteArray> saved;
    for (bool failedOpen : {false, true}) {
        SCOPED_TRACE(failedOpen ? "with a failed Open" : "without");
        const QString folder = dir.filePath(failedOpen ? "failed" : "plain");
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(run(c, QString(), [&](QDialog* d) {
            auto* ed = as<FmEditorCorrectionSet>(d);
            QString chosen = sample;
            FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return chosen; });
            click(ed->BtOpen);
            const QString caption = ed->windowTitle();
            EXPECT_TRUE(caption.endsWith(" - Sample.bin")) << caption.toStdString();
            chosen = broken;
            if (failedOpen) {
                // Unchanged: only the message.
                click(ed->BtOpen);
                EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Undefined Error in reading file %s.")));
                EXPECT_EQ(ed->windowTitle(), caption);
                EXPECT_FALSE(EditorDataChanged);
            }
            QLineEdit* field = c.field(d);
            typeOver(field, c.typed);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(EditorDataChanged);
            if (failedOpen) {
                // Changed: the question, No, the message; the set, its name and its changes stay.
                seam::scriptMessages({Press::No});
                click(ed->BtOpen);
                EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?"), Says("Undefined Error in reading file %s.")));
                EXPECT_EQ(ed->windowTitle(), caption);
                EXPECT_EQ(ed->TbFileName->text(), "Sample");
                EXPECT_TRUE(EditorDataChanged);
                // Close asks; Cancel keeps the window.
                seam::scriptMessages({Press::Cancel});
                click(ed->BtClose);
                EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
                ASSERT_TRUE(ed->isVisible());
            }
            QApplication::setActiveWindow(d);
            seam::scriptFolders({folder});
            click(ed->BtSave);
            EXPECT_TRUE(messageIds().empty());
        }));
        saved[failedOpen] = bytesOf(QDir(folder).filePath("Sample.bin"));
    }
    ASSERT_FALSE(saved[false].isEmpty());
    EXPECT_NE(saved[false], bytesOf(sample));
    // The whole file, the module block with its product date and checksum included.
    EXPECT_EQ(saved[true], saved[false]);
}

// An antenna list handed over with a refused CSV header: the message, an empty list of the
// CSV type, and Close asks, as the changed file type counts as a change.
// Every field of numbers of the five editors, typed into with a stray letter among the
// digits: the letter is refused as it is typed, the digits stay, and no complaint comes when
// the field is left, so no key is lost to one.
TEST_F(EditorLeaving, NumberFieldsRefuseWhatNoNumberCanHoldAsItIsTyped) {
    using CorrSet = FmEditorCorrectionSet;
    auto gridCells = [](PagedGrid* g, const std::vector<int>& columns) {
        std::vector<QWidget*> cells;
        for (int c : columns) cells.push_back(g->editCell(0, c) ? static_cast<QWidget*>(g->editCell(0, c)) : g->memoCell(0, c));
        return cells;
    };
    const std::map<std::string, std::function<std::vector<QWidget*>(QDialog*)>> fields = {
        {"FmEditorMemory", [&](QDialog* d) { return gridCells(as<FmEditorMemory>(d)->grid(), {FmEditorMemory::ColFrequency}); }},
        {"FmEditorSuppress",
         [&](QDialog* d) {
             return gridCells(as<FmEditorSuppress>(d)->grid(), {FmEditorSuppress::ColStart, FmEditorSuppress::ColStop});
         }},
        {"FmEditorKfactor",
         [&](QDialog* d) {
             return gridCells(as<FmEditorKfactor>(d)->grid(),
                              {FmEditorKfactor::ColFrequency, FmEditorKfactor::ColPassive, FmEditorKfactor::ColActive});
         }},
        {"FmEditorAntenna",
         [](QDialog* d) {
             auto* ed = as<FmEditorAntenna>(d);
             return std::vector<QWidget*>{ed->TbStartFreq, ed->TbStopFreq, ed->TbFreqOffset, ed->TbAntennaCode,
                                          ed->TbNorthOffset};
         }},
        {"FmEditorCorrectionSet",
         [&](QDialog* d) {
             auto* ed = as<CorrSet>(d);
             std::vector<QWidget*> all{ed->TbAntCode, ed->TbStartFreq, ed->TbStopFreq};
             const std::pair<int, std::vector<int>> tables[] = {
                 {CorrSet::KFactor, {1, 2, 3}}, {CorrSet::OmniPhase, {1, 2}}, {CorrSet::Azimuth, {1, 2}}};
             for (const auto& [g, columns] : tables)
                 for (QWidget* w : gridCells(ed->grid(g).Grid, columns)) all.push_back(w);
             return all;
         }},
    };
    for (const LeavingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        int typedInto = 0;
        EXPECT_TRUE(run(c, QString(), [&](QDialog* d) {
            for (QWidget* field : fields.at(c.window)(d)) {
                SCOPED_TRACE(field->objectName().toStdString());
                // The tab that holds the field, as a click on it would show it.
                if (auto* tabs = d->findChild<QTabWidget*>())
                    for (int t = 0; t < tabs->count(); ++t)
                        if (tabs->widget(t)->isAncestorOf(field)) tabs->setCurrentIndex(t);
                field->setFocus(Qt::MouseFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), field);
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                auto* memo = qobject_cast<QPlainTextEdit*>(field);
                // A list of numbers takes the separator between them too.
                QTest::keyClicks(field, memo ? "4x|2" : "4x2");
                EXPECT_EQ(memo ? memo->toPlainText() : qobject_cast<QLineEdit*>(field)->text(), memo ? "4|2" : "42");
                QTest::keyClick(field, Qt::Key_Tab);
                EXPECT_NE(QApplication::focusWidget(), field);
                ++typedInto;
            }
            EXPECT_TRUE(messageIds().empty());
        }));
        EXPECT_GT(typedInto, 0);
    }
}

TEST_F(EditorLeaving, AnAntennaListWithARefusedCsvHeaderOpensNoEditor) {
    const LeavingCase& c = kCases[3];
    const QByteArray bytes = csv({"Antenna Name,Ants", "Description,Roof", "1,Off,A1, 1000000, 1500000, 0,00,00,,0, 0,"});
    const QString list = writeList(dir.path(), "Refused.csv", bytes);
    EXPECT_FALSE(run(c, list, [&](QDialog*) {}));
    const auto shown = messageTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], Says("No Name found in file"));
    EXPECT_TRUE(shown[0].contains("Refused.csv")) << shown[0].toStdString();
    // The file handed over is left as it was.
    EXPECT_EQ(bytesOf(list), bytes);
}

}  // namespace
