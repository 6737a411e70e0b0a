// The memory list editor and its entry dialog, offscreen, driven through the dialog seam.
#include "editors/memory_editor.h"
#include "editors/memory_entry_dialog.h"
#include "instrument/list_names.h"
#include "dynlib/dynlib.h"
#include "help/help.h"
#include "shell/help.h"
#include "offscreen_editor.h"
#include "accessible_walk.h"
#include "entry_spies.h"
#include "help_ids.h"
#include "shell/shell_hooks.h"
#include "text_ids.h"
#include "shell/text_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>

namespace {

using seam::Press;

// Fixture for the memory list editor. SetUp writes a list with every memory used to Full.memlst,
// and the helpers below walk, clamp, edit and sort it in the same way across several tests.
class MemoryEditor : public OffscreenEditor<FmEditorMemory> {
protected:
    MemoryEditor() : OffscreenEditor(filekind::Memory, OpenEditor<filekind::Memory>) {}
    void SetUp() override {
        OffscreenEditor::SetUp();
        // Clear starts from an empty list before every memory is filled.
        MemoryListModel m;
        ASSERT_TRUE(m.Clear());
        m.Name = "Full";
        for (int i = 0; i < MemoryListModel::kMemoryCount; ++i) {
            // Memory i gets number i and frequency 1e9 - i * 1e5 Hz, so memory 0 is at 1000 MHz
            // and memory 1023 is the lowest at 897.7 MHz. Demodulation 1 is shown as FM and is
            // index 1 of the dialog's box.
            MemoryItemType& it = m.Items[size_t(i)];
            it.Used = true;
            it.ItemNumber = int16_t(i);
            it.Frequency = 1e9 - i * 1e5;  // descending, so that sorting by frequency reverses
            it.Demodulation = 1;
            it.Bandwidth = 8;
            it.Description = QString("m%1").arg(i);
        }
        file = dir.filePath("Full.memlst");
        ASSERT_TRUE(m.WriteFile(file));
        // Drops the messages from the write, so each test starts with none.
        takeMessages();
    }
    // Runs the editor on a file; script gets the editor, entry gets each entry dialog.
    void run(const QString& path, std::function<void(FmEditorMemory*)> script,
             std::function<void(fmEditorMemoryListProp*)> entry = {}) {
        // The entry hook is called for each entry dialog the editor opens, while that dialog is
        // still open.
        OffscreenEditor::run(path, script, {on<fmEditorMemoryListProp>(entry)});
    }
    // Returns the cell's text. The inherited cell returns the line edit instead, which is why
    // clampLastMemory names OffscreenEditor::cell.
    static QString cell(FmEditorMemory* ed, int row, int column) { return cellText(ed, row, column); }

    // Page Down from the first memory to the last.
    static void toLastMemory(FmEditorMemory* ed) {
        ed->grid()->setCellFocus(0, FmEditorMemory::ColFrequency);
        // A page is 20 rows and Page Down stops at the last row, so 60 presses, 1200 rows, are
        // more than enough to reach memory 1023.
        for (int i = 0; i < 60; ++i) key(Qt::Key_PageDown);
    }
    // The last memory's frequency typed beyond the limit, and Up to the one before it.
    static void clampLastMemory(FmEditorMemory* ed) {
        toLastMemory(ed);
        QLineEdit* freq = OffscreenEditor::cell(ed, 1023, FmEditorMemory::ColFrequency);
        freq->selectAll();
        // 200000 MHz is above the frequency limit and is stored clamped to 99999999999 Hz.
        QTest::keyClicks(freq, "200000");
        // Up stores the value and moves to memory 1022, which is where editLastTwo's Edit opens.
        key(Qt::Key_Up);
    }
    // What the entry dialog's tests type: 100,25 MHz in AM, described "edited".
    static void editEntry(fmEditorMemoryListProp* e) {
        e->TbFrequency->selectAll();
        // "100,25" uses a decimal comma and is stored as 100.25 MHz. Index 0 of the modulation box
        // is AM.
        QTest::keyClicks(e->TbFrequency, "100,25");
        e->CbModulation->setCurrentIndex(0);
        e->TbDescription->setText("edited");
        e->BtOk->click();
    }
    // Memory 1023 clamped and memory 1022 edited through the entry dialog (run with editEntry).
    static void editLastTwo(FmEditorMemory* ed) {
        clampLastMemory(ed);
        ed->BtEdit->click();
    }
    // Sort by frequency through the Sort button.
    static void sortByFrequency(FmEditorMemory* ed) {
        // Index 3 sorts by frequency, lowest first. The header test shows that a second header
        // click selects index 4, the reverse order.
        ed->CbSort->setCurrentIndex(3);
        ed->BtSort->click();
    }
};

TEST_F(MemoryEditor, OpensTheListWithItsNameAndItsFirstMemory) {
    run(file, [&](FmEditorMemory* ed) {
        // The caption ends with the file name as given; after a save it shows the name
        // upper-cased.
        EXPECT_TRUE(ed->windowTitle().endsWith("Full.memlst")) << ed->windowTitle().toStdString();
        EXPECT_EQ(ed->TbName->text(), "Full");
        EXPECT_EQ(cell(ed, 0, FmEditorMemory::ColFrequency), "1000.000000");
        EXPECT_FALSE(EditorDataChanged);
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(EditorFilePath.isEmpty());
}

TEST_F(MemoryEditor, PageDownEndsOnTheLastMemory) {
    run(file, [&](FmEditorMemory* ed) {
        toLastMemory(ed);
        PagedGrid* g = ed->grid();
        EXPECT_EQ(g->currentRow(), 1023);
        // 20 rows are shown, so with memory 1023 last, the top row is 1023 - 19 = 1004 and grid
        // row 19 is labelled 1023.
        EXPECT_EQ(g->topRow(), 1004);
        EXPECT_EQ(g->scrollBar()->value(), 1004);
        EXPECT_EQ(g->lineLabel(19)->text(), "1023");
        EXPECT_EQ(cell(ed, 1023, FmEditorMemory::ColDescription), "m1023");
    });
    EXPECT_TRUE(opened);
}

TEST_F(MemoryEditor, ARefusedFrequencyKeepsTheFocusAndAClampedOneIsTaken) {
    run(file, [&](FmEditorMemory* ed) {
        toLastMemory(ed);
        PagedGrid* g = ed->grid();
        // Grid row 19 is the line edit that now shows memory 1023.
        QLineEdit* freq = g->editCell(19, FmEditorMemory::ColFrequency);
        freq->selectAll();
        QTest::keyClicks(freq, "12-");
        // "12-" is not a number, so Up is refused and both the focus and the current row stay.
        key(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), freq);
        EXPECT_EQ(g->currentRow(), 1023);
        freq->selectAll();
        QTest::keyClicks(freq, "200000");
        // The clamped value is taken without a message, so shown below holds only the refusal.
        key(Qt::Key_Up);
        EXPECT_EQ(ed->model().Items[1023].Frequency, 99999999999.0);
        EXPECT_EQ(g->currentRow(), 1022);
        auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0].second, Says("Only numeric input allowed in this field"));
    });
    EXPECT_TRUE(opened);
}

TEST_F(MemoryEditor, TheEntryDialogEditsTheCurrentMemoryAndTheGridShowsIt) {
    run(file, [&](FmEditorMemory* ed) {
        toLastMemory(ed);
        key(Qt::Key_Up);
        // Cleared so that the check at the end proves the dialog's OK set the flag.
        EditorDataChanged = false;
        ed->BtEdit->click();
        // The dialog's 100,25 MHz is stored in Hz.
        EXPECT_EQ(ed->model().Items[1022].Frequency, 100.25e6);
        EXPECT_EQ(ed->model().Items[1022].Demodulation, 0);
        EXPECT_EQ(cell(ed, 1022, FmEditorMemory::ColFrequency), "100.250000");
        EXPECT_EQ(cell(ed, 1022, FmEditorMemory::ColDescription), "edited");
        EXPECT_EQ(cell(ed, 1022, FmEditorMemory::ColDemodulation), "AM");
        EXPECT_TRUE(EditorDataChanged);
    },
        [](fmEditorMemoryListProp* e) {
            EXPECT_EQ(e->windowTitle(), "Edit Memory Item - 1022");
            // The dialog opens on the memory's own settings: Demodulation 1 from SetUp is index 1.
            EXPECT_EQ(e->CbModulation->currentIndex(), 1);
            editEntry(e);
        });
    EXPECT_TRUE(opened);
}

TEST_F(MemoryEditor, SortByFrequencyPutsTheEditedMemoryFirst) {
    run(file, [&](FmEditorMemory* ed) {
        // After editLastTwo, memory 1022 is at 100.25 MHz and memory 1023 is at the clamped limit.
        editLastTwo(ed);
        sortByFrequency(ed);
        EXPECT_EQ(ed->grid()->topRow(), 0);
        // 100.25 MHz is below every other memory, so sorting lowest first moves memory 1022 to
        // index 0.
        EXPECT_EQ(ed->model().Items[0].ItemNumber, 1022);
        EXPECT_EQ(cell(ed, 0, FmEditorMemory::ColFrequency), "100.250000");
        // Checks that the whole list is in ascending frequency order.
        for (int i = 1; i < 1024; ++i)
            ASSERT_LE(ed->model().Items[size_t(i - 1)].Frequency, ed->model().Items[size_t(i)].Frequency) << i;
    },
        editEntry);
    EXPECT_TRUE(opened);
}

TEST_F(MemoryEditor, SaveOverTheOpenedFileAsksAndTheListLibraryReadsTheEditsBack) {
    run(file, [&](FmEditorMemory* ed) {
        editLastTwo(ed);
        sortByFrequency(ed);
        takeMessages();
        seam::scriptFolders({dir.path()});
        // The file exists, so Save asks before overwriting, and Yes writes it.
        seam::scriptMessages({Press::Yes});
        ed->BtSave->click();
        const auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0].second, Says("%s Exists\n\nOverwrite?"));
        EXPECT_FALSE(EditorDataChanged);
        EXPECT_TRUE(ed->windowTitle().endsWith("Full.MEMLST"));
        EXPECT_EQ(ed->model().Items[5].ItemNumber, 5);  // read back in memory-number order
    },
        editEntry);
    EXPECT_TRUE(opened);
    MemoryListModel back;
    // Read back from the file, the memories sit at their numbers' indexes again, so indexes 1022
    // and 1023 hold the edits.
    ASSERT_TRUE(back.ReadMemoryListNKFile(file));
    EXPECT_EQ(back.Items[1022].Frequency, 100.25e6);
    EXPECT_EQ(back.Items[1022].Description, "edited");
    EXPECT_EQ(back.Items[1023].Frequency, 99999999999.0);
}

TEST_F(MemoryEditor, CloseAfterAnEditAsksCancelKeepsTheEditorAndNoClosesWithoutWriting) {
    const QByteArray saved = bytesOf(file);
    run(file, [&](FmEditorMemory* ed) {
        ed->grid()->setCellFocus(3, FmEditorMemory::ColFrequency);
        // Deleting memory 3 sets the changed flag, so Close asks whether to save.
        ed->BtDel->click();
        EXPECT_FALSE(ed->model().Items[3].Used);
        EXPECT_TRUE(EditorDataChanged);
        // Cancel on that question keeps the editor open.
        seam::scriptMessages({Press::Cancel});
        ed->BtClose->click();
        EXPECT_TRUE(ed->isVisible());
        // No closes without writing, so the file keeps the bytes it had before the run.
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
        EXPECT_FALSE(ed->isVisible());
        const auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_THAT(shown[0].second, Says("Data has changed. Save to file?"));
        EXPECT_THAT(shown[1].second, Says("Data has changed. Save to file?"));
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(bytesOf(file), saved);
}

// A frequency typed into memory 2, then Tab on to Edit and Space, keyboard only: the entry
// dialog edits memory 2, as Tab leaves the grid from the row typed in, which stays current.
TEST_F(MemoryEditor, TabFromARowLeavesTheGridWithThatRowCurrent) {
    QString title, frequency;
    run(file, [&](FmEditorMemory* ed) {
        ed->grid()->setCellFocus(2, FmEditorMemory::ColFrequency);
        // The typed frequency is not stored yet. Leaving the cell by Tab stores it, as the
        // dialog's 145.000000 shows.
        QTest::keyClicks(QApplication::focusWidget(), "145");
        int presses = 0;
        // Tab is pressed until Edit holds the focus, giving up after 80 presses.
        for (; presses < 80 && QApplication::focusWidget() != ed->BtEdit; ++presses) key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ed->BtEdit);
        // More than 8 presses would mean that Tab walked from cell to cell through the grid
        // instead of leaving it.
        EXPECT_LE(presses, 8) << "Tab walked the grid's rows";
        EXPECT_EQ(ed->grid()->currentRow(), 2);
        // Space presses the focused Edit button, which opens the entry dialog on the current
        // memory 2.
        key(Qt::Key_Space);
        EXPECT_TRUE(messageIds().empty());
    },
        [&](fmEditorMemoryListProp* e) {
            title = e->windowTitle();
            frequency = e->TbFrequency->text();
            e->BtCancel->click();
        });
    EXPECT_TRUE(opened);
    EXPECT_EQ(title, "Edit Memory Item - 2");
    EXPECT_EQ(frequency, "145.000000");
}

TEST_F(MemoryEditor, AFailedSaveKeepsTheChangedFlag) {
    run(file, [&](FmEditorMemory* ed) {
        ed->grid()->setCellFocus(0, FmEditorMemory::ColDescription);
        ed->BtDel->click();
        ASSERT_TRUE(EditorDataChanged);
        const QString target = dir.filePath("Full.memlst");
        // A read-only target makes the save fail with one message, and the changed flag is kept.
        QFile::setPermissions(target, QFileDevice::ReadOwner);
        seam::scriptFolders({dir.path()});
        ed->BtSave->click();
        EXPECT_TRUE(EditorDataChanged);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        seam::scriptFolders({""});  // the folder dialog cancelled
        ed->BtSave->click();
        EXPECT_TRUE(EditorDataChanged);
        auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0].second, Says("%s is read only"));
        // Closing with Yes and a refused save keeps the editor open.
        ed->TbName->setText("none");
        // Yes answers the save question and Ok the refusal of the name "none"; the refused save
        // keeps the editor open.
        seam::scriptMessages({Press::Yes, Press::Ok});
        ed->BtClose->click();
        EXPECT_TRUE(ed->isVisible());
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);
}

TEST_F(MemoryEditor, EntryDialogRulesAndCancel) {
    run(file, [&](FmEditorMemory* ed) {
        ed->grid()->setCellFocus(2, FmEditorMemory::ColFrequency);
        // A copy of memory 2, to compare with after all of the dialog's OK presses have been
        // refused.
        const MemoryItemType before = ed->model().Items[2];
        ed->BtEdit->click();
        // Every OK in the first dialog was refused and Cancel closed it, so memory 2 is unchanged
        // and the flag stays clear.
        EXPECT_EQ(ed->model().Items[2], before);
        EXPECT_FALSE(EditorDataChanged);
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Invalid combination of Bandwidth and demodulation"), Says("Invalid combination of automatic frequency control and demodulation"), Says("Invalid combination of frequency span and step"), Says("Only numeric input allowed in this field")));
        ed->BtEdit->click();  // Delete empties the memory but keeps its number
        EXPECT_FALSE(ed->model().Items[2].Used);
        EXPECT_EQ(ed->model().Items[2].ItemNumber, 2);
        EXPECT_EQ(ed->model().Items[2].Frequency, 0);
        EXPECT_TRUE(EditorDataChanged);
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
    },
        [&, n = 0](fmEditorMemoryListProp* e) mutable {
            if (n++ == 1) {
                e->BtDelete->click();
                return;
            }
            e->TbFrequency->setText("433.5");
            e->CbModulation->setCurrentIndex(2);  // USB with 15 kHz
            // Each OK in this dialog is refused with its own message, in the order the script
            // checks, and the dialog stays open for the next try.
            e->BtOk->click();
            e->CbModulation->setCurrentIndex(3);  // LSB with 2.4 kHz and AFC on
            e->CbBandwidth->setCurrentIndex(4);
            e->CbAFCStatus->setCurrentIndex(1);
            e->BtOk->click();
            e->CbAFCStatus->setCurrentIndex(0);
            e->CbFrequencySpan->setCurrentIndex(0);  // 1 kHz span with a 200 Hz step
            e->CbDFStep->setCurrentIndex(12);
            e->BtOk->click();
            // A squelch value of "x" is refused with the numeric-input message when OK is pressed.
            e->TbSquelchVal->setFocus();
            e->TbSquelchVal->setText("x");
            e->BtOk->click();
            EXPECT_TRUE(e->isVisible());
            e->BtCancel->click();  // works while a field holds a refused text
        });
}

TEST_F(MemoryEditor, TypingIntoAnUnusedRowUsesItWithItsOldSettings) {
    run(file, [&](FmEditorMemory* ed) {
        PagedGrid* g = ed->grid();
        // Deleting memory 0 empties its row and disables Delete.
        g->setCellFocus(0, FmEditorMemory::ColDescription);
        ed->BtDel->click();
        EXPECT_FALSE(ed->model().Items[0].Used);
        // An unused row shows no demodulation.
        EXPECT_EQ(cell(ed, 0, FmEditorMemory::ColDemodulation), "");
        EXPECT_FALSE(ed->BtDel->isEnabled());
        // The editor is made active again before the row's cell is focused.
        QApplication::setActiveWindow(ed);
        g->setCellFocus(0, FmEditorMemory::ColFrequency);
        // Typing a single digit marks the row used again. It then shows its old FM setting and
        // description m0, which the deletion hid but kept.
        QTest::keyClicks(QApplication::focusWidget(), "7");
        EXPECT_TRUE(ed->model().Items[0].Used);
        EXPECT_EQ(cell(ed, 0, FmEditorMemory::ColDemodulation), "FM");
        EXPECT_EQ(cell(ed, 0, FmEditorMemory::ColDescription), "m0");
        // The text stays as typed until the cell is left; Down stores it as 7 MHz and reformats it
        // to 7.000000.
        EXPECT_EQ(cell(ed, 0, FmEditorMemory::ColFrequency), "7");
        EXPECT_TRUE(ed->BtDel->isEnabled());
        key(Qt::Key_Down);
        EXPECT_EQ(ed->model().Items[0].Frequency, 7e6);
        EXPECT_EQ(cell(ed, 0, FmEditorMemory::ColFrequency), "7.000000");
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);
}

TEST_F(MemoryEditor, HeaderSortsWithoutTheNameCheckAndTogglesTheOrder) {
    run(file, [&](FmEditorMemory* ed) {
        ed->TbName->setText("none");  // refused by Save and Sort, not by a header
        // A header click sorts by that column without checking the name. CbSort becomes 3, lowest
        // frequency first, so memory 1023 at 897.7 MHz leads.
        QTest::mouseClick(ed->grid()->header(FmEditorMemory::ColFrequency), Qt::LeftButton);
        EXPECT_EQ(ed->CbSort->currentIndex(), 3);
        EXPECT_EQ(ed->model().Items[0].ItemNumber, 1023);
        EXPECT_TRUE(EditorDataChanged);
        // A second click on the same header reverses the order: CbSort becomes 4, and memory 0 at
        // 1000 MHz leads.
        QTest::mouseClick(ed->grid()->header(FmEditorMemory::ColFrequency), Qt::LeftButton);
        EXPECT_EQ(ed->CbSort->currentIndex(), 4);
        EXPECT_EQ(ed->model().Items[0].ItemNumber, 0);
        // The Sort button does check the name, and refuses "none".
        ed->BtSort->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("The chosen %s name is invalid")));
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);
}

TEST_F(MemoryEditor, EveryHelpIdHasAPage) {
    std::vector<int> ids;
    // Collects the help id of every child that has one, and the window's own.
    auto collect = [&](QWidget* w) {
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->property("helpContextId").isValid()) ids.push_back(c->property("helpContextId").toInt());
        ids.push_back(w->property("helpContextId").toInt());
    };
    run(file, [&](FmEditorMemory* ed) {
        collect(ed);
        ed->BtEdit->click();
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
    },
        [&](fmEditorMemoryListProp* e) {
            collect(e);
            e->BtCancel->click();
        });
    ids.push_back(11995);  // the Help buttons' topic
    help::setHelpFile(QString::fromStdString(dynlib::programFolder()) + "/" + kHelpFileName);
    // More than 20 ids guards against a walk that found next to nothing.
    ASSERT_GT(ids.size(), 20u);
    for (int id : ids) {
        const QString page = help::topicPath(id);
        // Each id must map to a page that exists as a file in the help folder.
        EXPECT_TRUE(!page.isEmpty() && QFileInfo(help::helpFolder() + "/" + page).isFile()) << id;
    }
    // Resets the help file so that later tests run without one.
    help::setHelpFile({});
}

// F1 shows the grid's topic from any of its cells and headers, the name box's own from it.
TEST_F(MemoryEditor, F1InTheGridShowsTheGridsTopic) {
    HelpSpy help;
    run(file, [&](FmEditorMemory* ed) {
        PagedGrid* g = ed->grid();
        const struct {
            QWidget* control;
            int id;
        } cases[] = {{g->editCell(3, FmEditorMemory::ColFrequency), hlp::MemoryEditorGrid},
                     {g->editCell(19, FmEditorMemory::ColDescription), hlp::MemoryEditorGrid},
                     {g->checkCell(0, FmEditorMemory::ColStatus), hlp::MemoryEditorGrid},
                     {g->editCell(5, FmEditorMemory::ColNumber), hlp::MemoryEditorGrid},
                     {g->header(FmEditorMemory::ColDemodulation), hlp::MemoryEditorGrid},
                     {g->lineLabel(7), hlp::MemoryEditorGrid},
                     {ed->TbName, 10764}};  // the name box's own topic
        for (const auto& c : cases) {
            SCOPED_TRACE(c.control->objectName().toStdString());
            c.control->setFocusPolicy(Qt::StrongFocus);  // the shown-only cells and labels too
            c.control->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), c.control);
            // Reset before each case, so that the id checked is the one this case showed.
            help.shown = 0;
            // Help for the focused control must succeed and show the expected id.
            EXPECT_TRUE(ShellHelpForFocus(ed));
            EXPECT_EQ(help.shown, c.id);
        }
        // Cleared so that Close asks nothing.
        EditorDataChanged = false;
        ed->BtClose->click();
    });
}

// A CSV file that ends early is refused whole: the editor does not open on a part of a list.
TEST_F(MemoryEditor, AShortCsvFileIsRefusedWhole) {
    MemoryListModel m;
    ASSERT_TRUE(m.Clear());
    m.Name = "Short";
    // Three memories with numbers out of order, written through the list's own CsvBytes.
    const int16_t numbers[] = {100, 5, 7};
    for (int i = 0; i < 3; ++i) {
        MemoryItemType& it = m.Items[size_t(i)];
        it.Used = true;
        it.ItemNumber = numbers[i];
        it.Frequency = 1e8 + i * 1e6;
        it.Bandwidth = 8;
    }
    const QList<QByteArray> lines = m.CsvBytes().split('\n');
    const QString csv = dir.filePath("Short.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the first five lines are written, far short of a full list.
    for (int i = 0; i < 5; ++i) f.write(lines[i] + '\n');
    f.close();
    takeMessages();
    // The editor refuses to open on the file.
    runRefused(csv);
    EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Less then 1000 lines read in memory list")));
}

TEST_F(MemoryEditor, AFileThatCannotBeOpenedClosesTheEditor) {
    // A missing file shows one message and leaves no editor file path set.
    runRefused(dir.filePath("missing.memlst"));
    auto shown = takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].second, Says("File does not exist"));
    EXPECT_TRUE(EditorFilePath.isEmpty());
}

}  // namespace

namespace {

// A screen reader reads each field of the entry dialog by its label, a choice by what it
// chooses rather than by the value it holds.
TEST_F(MemoryEditor, EntryDialogFieldsAreNamedByTheirLabels) {
    bool walked = false;
    run(file, [&](FmEditorMemory* ed) {
        ed->BtEdit->click();
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
    },
        [&](fmEditorMemoryListProp* e) {
            walked = true;
            // No control of the dialog may lack an accessible name; a failure prints the unnamed
            // ones.
            EXPECT_TRUE(a11y::unnamedControls(e).empty()) << ::testing::PrintToString(a11y::unnamedControls(e));
            const std::pair<QWidget*, const char*> labelled[] = {
                {e->TbFrequency, "Frequency"}, {e->CbModulation, "Demodulation"},
                {e->TbDescription, "Description"}, {e->CbDFBw, "DF BW"}};
            // A choice box is named after its label, not after its current text.
            for (auto [w, label] : labelled) EXPECT_EQ(a11y::nameOf(w).toStdString(), label) << w->objectName().toStdString();
            e->BtCancel->click();
        });
    EXPECT_TRUE(walked);
}

}  // namespace
