// The k-factor table editor, offscreen, driven through the dialog seam: open, edit, refuse,
// sort, save, reopen, and View into the table graph.
#include "editors/kfactor_editor.h"
#include "instrument/list_names.h"
#include "screens/table_graph.h"
#include "screens/window_table.h"
#include "shell/file_menu.h"
#include "offscreen_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using seam::Press;

class KfactorEditor : public OffscreenEditor<FmEditorKfactor> {
protected:
    KfactorEditor() : OffscreenEditor(filekind::Kfactor, OpenEditor<filekind::Kfactor>) {}
    void SetUp() override {
        OffscreenEditor::SetUp();
        // The rows are stored with the higher frequency first, so a sort has to swap them: after
        // View, row 0 holds 20 MHz. In row 1, "11,-1.25" has no space before the minus sign, which
        // is how the CSV writer lays out negative values.
        file = writeFile("ANT1.csv", "K-Factor Table Name,ANT1\r\nDescription,Test\r\n1, 30000000, 11,-1.25\r\n2, 20000000, 10.5, 12\r\n");
    }
    // Runs the editor; viewer gets the table graph's viewer when View opens it.
    void run(const QString& path, std::function<void(FmEditorKfactor*)> script,
             std::function<void(FmDatasetViewer*)> viewer = {}) {
        OffscreenEditor::run(path, script, {graph(viewer)});
    }
    // A third row typed in: beyond the frequency limit, a passive of 150 and an active of -3.5.
    static void fillRow2(FmEditorKfactor* ed) {
        PagedGrid* g = ed->grid();
        // The stored results are these: 200000 MHz becomes the limit of 99999999999 Hz, 150 is
        // clamped to 99.9, and the comma in "-3,5" is taken as a decimal point.
        const std::pair<int, const char*> typed[] = {
            {FmEditorKfactor::ColFrequency, "200000"}, {FmEditorKfactor::ColPassive, "150"}, {FmEditorKfactor::ColActive, "-3,5"}};
        for (auto [column, text] : typed) {
            // Row 2 is the first row after the two read from the file. Each cell is focused first,
            // so the typed keys reach that cell's line edit.
            g->setCellFocus(2, column);
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
        // Up leaves row 2 for row 1, and that stores the active value still being typed; the
        // clamping test checks Entries[2].Active right after the same key.
        key(Qt::Key_Up);
    }
};

TEST_F(KfactorEditor, OpensTheCsvTableWithItsNameAndRows) {
    run(file, [&](FmEditorKfactor* ed) {
        EXPECT_EQ(ed->windowTitle(), "K-Factor Editor");
        EXPECT_EQ(ed->TbName->text(), "ANT1");
        // Index 1 of the extension box is the CSV choice; the Save test switches to index 0 to
        // write a .kfctab file.
        EXPECT_EQ(ed->CbExt->currentIndex(), 1);
        EXPECT_FALSE(EditorDataChanged);
        // Grid lines are labelled from 1, so row 0 shows "1".
        EXPECT_EQ(ed->grid()->lineLabel(0)->text(), "1");
        // Frequencies are shown in MHz with six decimals, so 30000000 Hz reads 30.000000.
        // K-factors get two decimals, so 12 reads 12.00.
        EXPECT_EQ(cell(ed, 0, FmEditorKfactor::ColFrequency)->text(), "30.000000");
        EXPECT_EQ(cell(ed, 1, FmEditorKfactor::ColActive)->text(), "12.00");
    });
    EXPECT_TRUE(opened);
}

// A new row: a refused passive keeps the focus; a k-factor beyond the limit is clamped.
TEST_F(KfactorEditor, ANewRowRefusesAPassiveThatIsNoNumberAndClampsOneBeyondTheLimit) {
    run(file, [&](FmEditorKfactor* ed) {
        PagedGrid* g = ed->grid();
        g->setCellFocus(2, FmEditorKfactor::ColFrequency);
        QTest::keyClicks(QApplication::focusWidget(), "200000");
        // Tab leaves the frequency cell, which stores its text before the passive cell is focused.
        key(Qt::Key_Tab);
        g->setCellFocus(2, FmEditorKfactor::ColPassive);
        QLineEdit* passive = cell(ed, 2, FmEditorKfactor::ColPassive);
        QTest::keyClicks(passive, "1-2");
        // "1-2" is not a number, so Up is refused: the message is shown and the focus stays in the
        // cell.
        key(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), passive);
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Only numeric input allowed in this field")));
        passive->selectAll();
        QTest::keyClicks(passive, "150");
        // Moving to the active cell stores the passive value. 150 is above the upper k-factor
        // limit, so the cell now shows the clamped 99.90.
        g->setCellFocus(2, FmEditorKfactor::ColActive);
        EXPECT_EQ(passive->text(), "99.90");
        QTest::keyClicks(QApplication::focusWidget(), "-3,5");
        key(Qt::Key_Up);
        // 200000 MHz is 2e11 Hz, above the limit, so the stored frequency is the limit itself.
        EXPECT_EQ(ed->table().Entries[2].Frequency, 99999999999.0);
        EXPECT_EQ(ed->table().Entries[2].Active, -3.5);
        // After storing, Up moved from row 2 to row 1.
        EXPECT_EQ(g->currentRow(), 1);
        EXPECT_TRUE(EditorDataChanged);
    });
    EXPECT_TRUE(opened);
}

// Page Down from grid row 10 lands on table row 30, the last row shown.
TEST_F(KfactorEditor, PageDownFromTheTenthGridRowLandsOnTheLastRowShown) {
    run(file, [&](FmEditorKfactor* ed) {
        PagedGrid* g = ed->grid();
        g->setCellFocus(10, FmEditorKfactor::ColPassive);
        // The grid shows 20 rows, so Page Down moves from row 10 to row 30 and scrolls until row
        // 30 is the last row shown. The top row and the scroll bar value both become 30 - 19 = 11.
        key(Qt::Key_PageDown);
        EXPECT_EQ(g->currentRow(), 30);
        EXPECT_EQ(g->scrollBar()->value(), 11);
    });
    EXPECT_TRUE(opened);
}

TEST_F(KfactorEditor, ViewSortsThroughTheLibraryAndShowsTheGraph) {
    bool viewed = false;
    run(
        file,
        [&](FmEditorKfactor* ed) {
            fillRow2(ed);
            // Drops the messages left from typing, so the check below sees only what View shows.
            takeMessages();
            // View sorts the table and opens the graph; the viewer callback runs while the graph
            // is open, before click returns.
            ed->BtView->click();
            EXPECT_TRUE(viewed);
            // After the sort, row 0 is 20 MHz, row 1 is the 30 MHz row with passive 11, and row 2
            // is the clamped limit row.
            EXPECT_EQ(ed->table().Entries[0].Frequency, 20e6);
            EXPECT_EQ(ed->table().Entries[1].Passive, 11);
            // The sort goes through the list library, which keeps k-factors in single precision.
            // So 99.9 comes back as double(99.9f), while 11 is exact in both precisions.
            EXPECT_EQ(ed->table().Entries[2].Passive, double(99.9f));
            EXPECT_EQ(cell(ed, 0, FmEditorKfactor::ColFrequency)->text(), "20.000000");
            EXPECT_TRUE(messageIds().empty());
            // No answers the "Data has changed" question that Close asks, so the editor closes
            // without writing.
            seam::scriptMessages({Press::No});
            ed->BtClose->click();
        },
        [&](FmDatasetViewer* v) {
            viewed = true;
            EXPECT_EQ(v->windowTitle(), "K-Factor Editor");
            // The graph shows two series over the sorted frequency range, from 20 MHz up to the
            // limit of 99999999999 Hz.
            EXPECT_EQ(GraphTraceSet.SeriesCount, 2);
            EXPECT_EQ(GraphTraceSet.XFirst, 20e6);
            EXPECT_EQ(GraphTraceSet.XLast, 99999999999.0);
            EXPECT_EQ(WinCountKind(WindowSweep), 1);
        });
    EXPECT_TRUE(opened);
    // Once the editor has closed, the sweep window it opened is gone and window index 0 is active
    // again.
    EXPECT_EQ(WinCountKind(WindowSweep), 0);
    EXPECT_EQ(WinActiveIndex(), 0);
}

// A failed write keeps the changed flag; a written one clears it, and the list file written
// last opens again with the new row.
TEST_F(KfactorEditor, SaveKeepsTheChangedFlagUntilItWritesAndTheTableFileReopens) {
    run(file, [&](FmEditorKfactor* ed) {
        fillRow2(ed);
        takeMessages();
        seam::scriptFolders({dir.path()});
        // ANT1.csv already exists in dir from SetUp, so Save asks before overwriting. No writes
        // nothing, and the changed flag stays set.
        seam::scriptMessages({Press::No});
        ed->BtSave->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("%s Exists\n\nOverwrite?")));
        EXPECT_TRUE(EditorDataChanged);
        seam::scriptFolders({dir.path()});
        seam::scriptMessages({Press::Yes});
        ed->BtSave->click();
        EXPECT_FALSE(EditorDataChanged);
        // A save that writes puts the file name, upper-cased, into the caption.
        EXPECT_EQ(ed->windowTitle(), "K-Factor Editor - ANT1.CSV");
        ed->CbExt->setCurrentIndex(0);
        seam::scriptFolders({dir.path()});
        // No answer is scripted here because ANT1.kfctab does not exist yet, so this Save asks
        // nothing.
        ed->BtSave->click();
        EXPECT_TRUE(QFile::exists(dir.filePath("ANT1.kfctab")));
        // messageTexts takes the messages it returns. The one overwrite question left is therefore
        // the Yes-answered one from the second save; the .kfctab save added none.
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("%s Exists\n\nOverwrite?")));
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);
    // NewKFactorFile names the list file written last.
    EXPECT_EQ(NewKFactorFile, "ANT1.kfctab");

    run(dir.filePath("ANT1.kfctab"), [&](FmEditorKfactor* ed) {
        EXPECT_EQ(ed->CbExt->currentIndex(), 0);
        EXPECT_EQ(ed->TbDescr->text(), "Test");
        // The clamped frequency reads back from the list file as 99999999999 Hz, shown in MHz as
        // 99999.999999.
        EXPECT_EQ(cell(ed, 2, FmEditorKfactor::ColFrequency)->text(), "99999.999999");
        EXPECT_EQ(cell(ed, 2, FmEditorKfactor::ColActive)->text(), "-3.50");
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);
}

TEST_F(KfactorEditor, ChecksBeforeSortNameRowsAndEqualFrequencies) {
    // An empty path opens the editor with an empty table and no file name in the caption.
    run(QString(), [&](FmEditorKfactor* ed) {
        EXPECT_EQ(ed->windowTitle(), "K-Factor Editor");
        ed->TbName->setText("none");
        // "none" is refused as a name, and the refusal puts the focus in the name box.
        ed->BtSort->click();
        EXPECT_EQ(ed->focusWidget(), ed->TbName);
        // The editor is made the active window again before the next steps set focus inside it.
        QApplication::setActiveWindow(ed);
        ed->TbName->setText("T");
        PagedGrid* g = ed->grid();
        const std::pair<int, const char*> first[] = {
            {FmEditorKfactor::ColFrequency, "100"}, {FmEditorKfactor::ColPassive, "1"}, {FmEditorKfactor::ColActive, "2"}};
        for (auto [column, text] : first) {
            g->setCellFocus(0, column);
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
        g->setCellFocus(1, FmEditorKfactor::ColFrequency);
        // Only row 0 holds values, one row fewer than a sort needs. The refusal puts the focus in
        // row 0's passive cell.
        ed->BtSort->click();
        EXPECT_EQ(ed->focusWidget(), cell(ed, 0, FmEditorKfactor::ColPassive));
        QApplication::setActiveWindow(ed);
        g->setCellFocus(1, FmEditorKfactor::ColFrequency);
        // "100,0" is 100 with a decimal comma, the same frequency as row 0, so the next Sort
        // refuses the lines with equal frequency.
        QTest::keyClicks(QApplication::focusWidget(), "100,0");
        g->setCellFocus(1, FmEditorKfactor::ColPassive);
        QTest::keyClicks(QApplication::focusWidget(), "3");
        g->setCellFocus(1, FmEditorKfactor::ColActive);
        QTest::keyClicks(QApplication::focusWidget(), "4");
        // Focusing row 2 stores row 1's active value before Sort is pressed.
        g->setCellFocus(2, FmEditorKfactor::ColFrequency);
        ed->BtSort->click();
        QApplication::setActiveWindow(ed);
        // A deleted row no longer counts as a duplicate; one row left is too few.
        g->setCellFocus(1, FmEditorKfactor::ColFrequency);
        ed->BtDelete->click();
        EXPECT_FALSE(ed->table().Entries[1].Used);
        // With row 1 deleted, only row 0 is left. The sort asks for two values again and no longer
        // finds equal frequencies.
        ed->BtSort->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("The chosen %s name is invalid"), Says("You must enter at least 2 valid values"), Says("Lines with equal frequency"), Says("You must enter at least 2 valid values")));
        seam::scriptMessages({Press::No});
        ed->BtClose->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
    });
    EXPECT_TRUE(opened);
    // Nothing was saved, so no list file name is set.
    EXPECT_EQ(NewKFactorFile, "");

    // A refused header leaves an empty grid and no file name in the caption.
    writeFile("ANT1.csv", "Memory List Name,ANT1\r\nDescription,Test\r\n1, 3, 1, 1\r\n");
    run(QString(), [&](FmEditorKfactor* ed) {
        // The Open button's file dialog is answered with that file.
        FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return file; });
        ed->BtOpen->click();
        EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("No Name found in file")));
        EXPECT_EQ(ed->windowTitle(), "K-Factor Editor");
        EXPECT_EQ(cell(ed, 0, FmEditorKfactor::ColFrequency)->text(), "");
        ed->BtClose->click();
    });
    EXPECT_TRUE(opened);
}

}  // namespace
